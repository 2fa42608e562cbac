// Encoding altimeter artwork: the unlit and lit faces with their ticks and numerals where the
// pointer points for each value, the pointer, the three drum strips with their mask windows, and
// the striped power flag. Each drum cell is centred where the gauge's drum positions put the
// window for that cell.

#include <cmath>
#include <string>

#include "art.h"

namespace {

using art::Colour;

constexpr double kCx = 153.5, kCy = 153.5;  // the pointer's pivot, pixel centre
constexpr int kFace = 311;

// The pointer's calibration: points on the face for 0, 100, ... 900 and 999 ft.
struct DialPoint {
  int x, y;
  double feet;
};
constexpr DialPoint kDial[] = {{153, 48, 0},    {220, 62, 100},  {263, 119, 200}, {264, 190, 300},
                               {223, 248, 400}, {157, 272, 500}, {90, 250, 600},  {46, 193, 700},
                               {46, 122, 800},  {87, 64, 900},   {148, 41, 999}};

double point_direction(const DialPoint& p) { return art::direction(153, 153, p.x, p.y); }

// The pointer's direction for a value, interpolated between the points as the host turns it.
double dial_direction(double feet) {
  constexpr int n = sizeof kDial / sizeof kDial[0];
  if (feet >= 999) {
    // Past the last point the dial closes the circle back to 0 at the top.
    double a = point_direction(kDial[n - 1]), b = point_direction(kDial[0]) + 360;
    return a + (feet - 999) * (b - a);
  }
  for (int i = 0; i + 1 < n; ++i) {
    if (feet <= kDial[i + 1].feet) {
      double a = point_direction(kDial[i]), b = point_direction(kDial[i + 1]);
      double t = (feet - kDial[i].feet) / (kDial[i + 1].feet - kDial[i].feet);
      return a + t * std::remainder(b - a, 360.0);
    }
  }
  return point_direction(kDial[0]);
}

struct Palette {
  Colour plate, bezel, face, marking, label, window;
  bool shaded;  // the lit face: its centre in the glow of the lamps
};

constexpr Palette kUnlit = {{34, 34, 36}, {62, 62, 66}, {14, 14, 15}, {240, 240, 240}, {225, 225, 225}, {4, 4, 4}, false};
constexpr Palette kLit = {{30, 26, 22}, {58, 50, 42}, {22, 17, 13}, {255, 214, 150}, {235, 196, 140}, {6, 5, 4}, true};

void knob(cairo_t* cr, const Palette& p) {
  const double x = 270, y = 270;
  art::knurled_rim(cr, x, y, 21, 4, 40, 1.3, Colour{p.bezel.r * 0.6, p.bezel.g * 0.6, p.bezel.b * 0.6}, p.bezel);
  art::disc(cr, x, y, 14, Colour{p.plate.r + 14, p.plate.g + 14, p.plate.b + 14});
  art::line(cr, x, y - 12, x, y - 6, 2, p.label);
}

void face(cairo_t* cr, const Palette& p) {
  art::fill_all(cr, p.plate);
  art::disc(cr, kCx, kCy, 152, p.bezel);
  cairo_arc(cr, kCx, kCy, 146, 0, 2 * M_PI);
  if (p.shaded) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(kCx, kCy, 10, kCx, kCy, 146);
    art::add_stop(glow, 0, Colour{58, 44, 30});
    art::add_stop(glow, 1, p.face);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  } else {
    art::set_colour(cr, p.face);
    cairo_fill(cr);
  }

  // Ticks every 20 ft, longer every 100, middling at each 50; the pointer's tip reaches them.
  for (int feet = 0; feet < 1000; feet += 20) {
    double d = dial_direction(feet);
    if (feet % 100 == 0) art::radial_line(cr, kCx, kCy, d, 104, 126, 3, p.marking);
    else if (feet % 50 == 0) art::radial_line(cr, kCx, kCy, d, 110, 126, 2, p.marking);
    else art::radial_line(cr, kCx, kCy, d, 116, 126, 1.4, p.marking);
  }
  for (int n = 0; n <= 9; ++n) {
    double x, y;
    art::polar(kCx, kCy, dial_direction(n * 100), 136, x, y);
    art::text_centred(cr, x, y, std::to_string(n), 18, p.marking, art::Face::sans_bold);
  }

  // The counter window, recessed, with the comma between the thousands and the hundreds.
  cairo_rectangle(cr, 97.5, 72.5, 116, 60);
  art::fill_and_outline(cr, p.window, p.bezel, 2);
  art::disc(cr, 148.5, 113, 2.2, p.marking);
  cairo_move_to(cr, 150.4, 113.5);
  cairo_curve_to(cr, 150.4, 117, 148.5, 119, 146.5, 120);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);

  art::text_centred(cr, kCx, 58, "ALT", 11, p.label, art::Face::sans_bold);
  art::text_centred(cr, kCx, 165, "1000 FT", 7, p.label, art::Face::condensed);
  art::text_centred(cr, kCx, 174, "PER REV", 7, p.label, art::Face::condensed);

  // The setting readouts sit in two small windows, with MB and HG under them.
  for (double x : {110.0, 202.0}) {
    cairo_rectangle(cr, x - 28.5, 200.5, 57, 25);
    art::fill_and_outline(cr, p.window, p.bezel, 1);
  }
  art::text_centred(cr, 110, 236, "MB", 9, p.label, art::Face::sans_bold);
  art::text_centred(cr, 202, 236, "HG", 9, p.label, art::Face::sans_bold);

  knob(cr, p);
}

void pointer(art::Artwork& art) {
  cairo_t* cr = art.bitmap(4176, 115, 11);
  // Grey shaft with a lighter edge, then the orange tip; the hub over the pivot at (5, 5).
  cairo_move_to(cr, 5, 3.5);
  cairo_line_to(cr, 70, 3.8);
  cairo_line_to(cr, 70, 7.2);
  cairo_line_to(cr, 5, 7.5);
  cairo_close_path(cr);
  art::fill_and_outline(cr, Colour{96, 96, 102}, Colour{170, 170, 176}, 0.8);
  cairo_move_to(cr, 70, 3.2);
  cairo_line_to(cr, 106, 3.8);
  cairo_line_to(cr, 114, 5.5);
  cairo_line_to(cr, 106, 7.2);
  cairo_line_to(cr, 70, 7.8);
  cairo_close_path(cr);
  art::set_colour(cr, Colour{255, 128, 16});
  cairo_fill(cr);
  cairo_arc(cr, 5.5, 5.5, 4.5, 0, 2 * M_PI);
  art::set_colour(cr, Colour{60, 60, 64});
  cairo_fill_preserve(cr);
  art::set_colour(cr, Colour{150, 150, 156});
  cairo_stroke(cr);
}

constexpr Colour kDrum{26, 26, 26};
constexpr Colour kDigit{245, 245, 245};

cairo_t* strip(art::Artwork& art, uint32_t id, int w, int h) {
  cairo_t* cr = art.bitmap(id, w, h);
  art::fill_all(cr, kDrum);
  return cr;
}

// The hundreds strip: 100, 000, 900 ... 100, 000, 900 from the top in 30-pixel cells, each
// centred where the drum position puts its window's middle (drum position + 27.5).
void hundreds_strip(art::Artwork& art) {
  cairo_t* cr = strip(art, 4352, 55, 380);
  const char* labels[] = {"100", "000", "900", "800", "700", "600", "500",
                          "400", "300", "200", "100", "000", "900"};
  for (int i = 0; i < 13; ++i) art::text_centred(cr, 27.5, 10.5 + 30 * i, labels[i], 21, kDigit, art::Face::condensed);
}

// The thousands strip: 1, 0, 9 ... 1, 0, 9 from the top in 35-pixel cells; digit t fills the
// window at position 372 - 35t.
void thousands_strip(art::Artwork& art) {
  cairo_t* cr = strip(art, 4608, 20, 423);
  const char* labels[] = {"1", "0", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0", "9"};
  for (int i = 0; i < 13; ++i) art::text_centred(cr, 10, 4.5 + 35 * i, labels[i], 24, kDigit, art::Face::condensed);
}

// The ten-thousands strip: 5 at 1 down to 1 at 141, the hatched cell (below ten thousand) at 176
// and the minus sign at 210.
void ten_thousands_strip(art::Artwork& art) {
  cairo_t* cr = strip(art, 4864, 20, 245);
  for (int t = 5; t >= 1; --t)
    art::text_centred(cr, 10, 35 * (5 - t) + 1 + 17.5, std::to_string(t), 24, kDigit, art::Face::condensed);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 176, 20, 34);
  cairo_clip(cr);
  for (int k = -4; k < 10; ++k) art::line(cr, 5.0 * k - 2, 214, 5.0 * k + 38, 172, 2.2, kDigit);
  cairo_restore(cr);
  cairo_rectangle(cr, 3, 226, 14, 4);
  art::set_colour(cr, kDigit);
  cairo_fill(cr);
}

void mask(art::Artwork& art, uint32_t id, int w, int h) {
  cairo_t* cr = art.bitmap(id, w, h);
  art::fill_all(cr, art::kWindow);
}

void power_flag(art::Artwork& art) {
  cairo_t* cr = art.bitmap(5125, 113, 34, art::Depth::rgb24);
  art::fill_all(cr, Colour{200, 200, 200});
  for (int k = -4; k < 20; ++k) {
    double x = 12.0 * k;
    cairo_move_to(cr, x, 34);
    cairo_line_to(cr, x + 6, 34);
    cairo_line_to(cr, x + 40, 0);
    cairo_line_to(cr, x + 34, 0);
    cairo_close_path(cr);
  }
  art::set_colour(cr, Colour{210, 30, 30});
  cairo_fill(cr);
  art.bitmap(5128, 1, 1, art::Depth::rgb24);  // no flag: nothing drawn
}

}  // namespace

ZT84_ARTWORK(encaltimeter) {
  art.set_depth(art::Depth::palette8);  // every bitmap but the power flag's two
  face(art.bitmap(4096, kFace, kFace), kUnlit);
  face(art.bitmap(8192, kFace, kFace), kLit);
  art.bitmap(8195, 1, 1);  // the unlit face shows
  pointer(art);
  hundreds_strip(art);
  mask(art, 4355, 55, 55);
  thousands_strip(art);
  mask(art, 4611, 20, 35);
  ten_thousands_strip(art);
  mask(art, 4867, 20, 35);
  power_flag(art);
}
