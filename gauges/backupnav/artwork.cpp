// Stand-by VOR indicator artwork: the face (which is also the card's mask) and the card in day and
// lit colours, the to/from and glide-slope windows, the two needles and the lighting switch's
// black pixel.
//
// The face is drawn about its centre pixel (127, 127). Being the card's mask, its (1, 1, 1) window
// shows the card and everything else on it that is not black is drawn over the card: the bezel,
// the lubber marks, the dotted cross, the glide-slope scale, the labels and the course knob. The
// dots and marks stand where the needles point for their values, by the calibration tables.

#include <cmath>
#include <string>

#include "art.h"
#include "layout.h"

namespace {

using art::Colour;
namespace bn = backupnav;

constexpr double kC = bn::kCentre + 0.5;  // the face centre in cairo coordinates
// The card's turning point in its own texture: the host turns a texture about its middle pixel.
constexpr double kCardC = bn::kSize / 2 + 0.5;

constexpr double kWindowRadius = 122;  // the card shows inside this circle
constexpr double kBezelRadius = 126.5;
constexpr double kCardInner = 92;      // the card is a ring from here to the window's edge

struct Palette {
  Colour marking, card, case_body, bezel, lubber, knob, knob_edge, hub;
};

constexpr Palette kDay{{245, 245, 245}, {16, 16, 18}, {38, 38, 40},  {62, 62, 64},
                       {255, 200, 0},   {84, 84, 88}, {26, 26, 28},  {70, 70, 72}};
constexpr Palette kLit{{255, 226, 170}, {20, 17, 14}, {40, 35, 30},  {64, 57, 48},
                       {255, 170, 40},  {84, 76, 66}, {32, 28, 24},  {72, 64, 56}};

// ---- the needles' calibration -------------------------------------------------------------------

template <std::size_t N>
double row_direction(const bn::Row (&rows)[N], std::size_t i, double px, double py) {
  return art::direction(px, py, rows[i].x, rows[i].y);
}

// The direction of a calibrated needle at a value within its table, interpolated as the host does;
// the rows may run in either value order.
template <std::size_t N>
double needle_direction(const bn::Row (&rows)[N], double px, double py, double value) {
  for (std::size_t i = 0; i + 1 < N; ++i) {
    double a = rows[i].value, b = rows[i + 1].value;
    if ((value - a) * (value - b) <= 0) {
      double from = row_direction(rows, i, px, py), to = row_direction(rows, i + 1, px, py);
      return from + (value - a) / (b - a) * std::remainder(to - from, 360.0);
    }
  }
  return row_direction(rows, N - 1, px, py);
}

double deviation_direction(double v) {
  return needle_direction(bn::kDeviationRows, bn::kDeviationPivotX, bn::kDeviationPivotY, v);
}
double glide_slope_direction(double v) {
  return needle_direction(bn::kGlideSlopeRows, bn::kGlideSlopePivotX, bn::kGlideSlopePivotY, v);
}

// Pivot pixel centres in cairo coordinates.
constexpr double kDevX = bn::kDeviationPivotX + 0.5, kDevY = bn::kDeviationPivotY + 0.5;
constexpr double kGsX = bn::kGlideSlopePivotX + 0.5, kGsY = bn::kGlideSlopePivotY + 0.5;

// Where the two needles cross at 0: the centre of the dotted cross.
double cross_y() {
  double d = glide_slope_direction(0) * M_PI / 180;
  return kGsY + (kC - kGsX) * std::tan(d);
}

void triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, Colour c) {
  art::polygon(cr, {{x0, y0}, {x1, y1}, {x2, y2}});
  art::set_colour(cr, c);
  cairo_fill(cr);
}

// ---- face ---------------------------------------------------------------------------------------

// The dotted cross: five dots each side for the deviation needle where it crosses the centre row,
// two each side for the glide-slope needle where it crosses the centre column, and a small ring.
void dotted_cross(cairo_t* cr, const Palette& p) {
  const double cy = cross_y();
  for (int k = 1; k <= 5; ++k) {
    for (double v : {127.0 * k / 5, -128.0 * k / 5}) {
      double d = deviation_direction(v) * M_PI / 180;
      double t = (cy - kDevY) / std::sin(d);
      art::disc(cr, kDevX + t * std::cos(d), cy, 1.9, p.marking);
    }
  }
  for (int k = 1; k <= 2; ++k) {
    for (double v : {60.0 * k, -60.0 * k}) {
      double d = glide_slope_direction(v) * M_PI / 180;
      art::disc(cr, kC, kGsY + (kC - kGsX) * std::tan(d), 1.9, p.marking);
    }
  }
  cairo_new_path(cr);
  cairo_arc(cr, kC, cy, 4.5, 0, 2 * M_PI);
  art::set_colour(cr, p.marking);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
}

// The glide-slope scale at the right, beyond the needle's tip: a bar at 0, ticks at 60 and 120.
void glide_slope_scale(cairo_t* cr, const Palette& p) {
  for (double v : {-120.0, -60.0, 0.0, 60.0, 120.0}) {
    double from = bn::kGlideSlopeLength + 3, to = from + (v == 0 ? 9 : 6);
    art::radial_line(cr, kGsX, kGsY, glide_slope_direction(v), from, to, v == 0 ? 2.4 : 1.8, p.marking);
  }
}

// A window's frame, just outside the icon that shows in it.
void window_frame(cairo_t* cr, int x, int y, int w, int h, const Palette& p) {
  art::frame(cr, x - 1, y - 1, w + 2, h + 2, 2, p.bezel);
}

// The course knob, drawn inside the face's lower-left corner over its click halves.
void knob(cairo_t* cr, const Palette& p) {
  constexpr double kX = bn::kKnobLeft + bn::kKnobHalfWidth, kY = 241, kR = 14;
  art::disc(cr, kX, kY, kR, p.knob_edge);
  for (int i = 0; i < 40; ++i) art::radial_line(cr, kX, kY, i * 9.0, kR - 2.5, kR, 1.2, p.knob);
  art::disc(cr, kX, kY, kR - 3.5, p.knob);
  art::text_centred(cr, kX, kY, "OBS", 6.5, p.marking, art::Face::condensed);
}

void face(art::Artwork& art, uint32_t id, const Palette& p) {
  cairo_t* cr = art.bitmap(id, bn::kSize, bn::kSize);
  // The square case with rounded corners and the round bezel.
  constexpr double kCorner = 20;
  constexpr double kS = bn::kSize;
  art::rounded_rectangle(cr, 0, 0, kS, kS, kCorner);
  art::set_colour(cr, p.case_body);
  cairo_fill(cr);
  art::disc(cr, kC, kC, kBezelRadius, p.bezel);

  // The window through which the card shows.
  cairo_save(cr);
  art::crisp(cr);
  cairo_new_path(cr);
  cairo_arc(cr, kC, kC, kWindowRadius, 0, 2 * M_PI);
  art::set_colour(cr, art::kWindow);
  cairo_fill(cr);
  cairo_restore(cr);

  // Lubber marks at the top and bottom of the card.
  triangle(cr, kC, kC - kWindowRadius + 13, kC - 6, kC - kWindowRadius + 0.5, kC + 6, kC - kWindowRadius + 0.5,
           p.lubber);
  triangle(cr, kC, kC + kWindowRadius - 13, kC - 6, kC + kWindowRadius - 0.5, kC + 6, kC + kWindowRadius - 0.5,
           p.lubber);

  dotted_cross(cr, p);
  glide_slope_scale(cr, p);
  window_frame(cr, bn::kToFromX, bn::kToFromY, bn::kToFromWidth, bn::kToFromHeight, p);
  window_frame(cr, bn::kGlideSlopeX, bn::kGlideSlopeY, bn::kGlideSlopeWidth, bn::kGlideSlopeHeight, p);
  art::text_centred(cr, bn::kGlideSlopeX + bn::kGlideSlopeWidth / 2.0, bn::kGlideSlopeY - 8, "GS", 9, p.marking,
                    art::Face::sans_bold);
  art::text_centred(cr, bn::kToFromX - 17, bn::kToFromY + bn::kToFromHeight / 2.0, "NAV", 9, p.marking,
                    art::Face::sans_bold);

  // Hubs over the needles' pivots.
  art::disc(cr, kDevX, kDevY, 3.5, p.hub);
  art::disc(cr, kGsX, kGsY, 3.5, p.hub);

  knob(cr, p);
}

// ---- card ---------------------------------------------------------------------------------------

// The compass card: graduations every 5 degrees, figures every 30 with the cardinal letters, each
// figure upright when it stands at the top.
void compass_card(art::Artwork& art, uint32_t id, const Palette& p) {
  cairo_t* cr = art.bitmap(id, bn::kSize, bn::kSize);
  cairo_new_path(cr);
  cairo_arc(cr, kCardC, kCardC, kWindowRadius + 2, 0, 2 * M_PI);
  cairo_arc_negative(cr, kCardC, kCardC, kCardInner, 2 * M_PI, 0);
  art::set_colour(cr, p.card);
  cairo_fill(cr);
  for (int deg = 0; deg < 360; deg += 5) {
    bool ten = deg % 10 == 0;
    art::radial_line(cr, kCardC, kCardC, deg - 90, ten ? 108 : 114, kWindowRadius, ten ? 2.0 : 1.3, p.marking);
  }
  static const char* const figures[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
  for (int i = 0; i < 12; ++i) {
    cairo_save(cr);
    cairo_translate(cr, kCardC, kCardC);
    cairo_rotate(cr, i * 30 * M_PI / 180);
    art::text_centred(cr, 0, -99, figures[i], i % 3 == 0 ? 13 : 12, p.marking, art::Face::sans_bold);
    cairo_restore(cr);
  }
}

// ---- windows and needles ------------------------------------------------------------------------

// Red and white stripes across a whole image: the warning flag.
void striped_flag(art::Artwork& art, uint32_t id, int w, int h) {
  cairo_t* cr = art.bitmap(id, w, h);
  art::fill_all(cr, art::kWhite);
  art::set_colour(cr, Colour{220, 25, 25});
  for (double x = -h; x < w; x += 8) {
    cairo_move_to(cr, x, h);
    cairo_line_to(cr, x + 4, h);
    cairo_line_to(cr, x + 4 + h, 0);
    cairo_line_to(cr, x + h, 0);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
}

constexpr Colour kWindowDark{34, 34, 36};
constexpr Colour kWindowText{20, 20, 20};

// To or from: the white half (upper for to, lower for from) with its word.
void to_from_image(art::Artwork& art, uint32_t id, bool to) {
  constexpr int w = bn::kToFromWidth, h = bn::kToFromHeight;
  cairo_t* cr = art.bitmap(id, w, h);
  art::fill_all(cr, kWindowDark);
  double top = to ? 0 : h / 2.0;
  cairo_rectangle(cr, 0, top, w, h / 2.0);
  art::set_colour(cr, art::kWhite);
  cairo_fill(cr);
  art::text_centred(cr, w / 2.0, top + h / 4.0, to ? "TO" : "FR", 7.5, kWindowText, art::Face::sans_bold);
}

void glide_slope_image(art::Artwork& art, uint32_t id) {
  cairo_t* cr = art.bitmap(id, bn::kGlideSlopeWidth, bn::kGlideSlopeHeight);
  art::fill_all(cr, art::kWhite);
  art::text_centred(cr, bn::kGlideSlopeWidth / 2.0, bn::kGlideSlopeHeight / 2.0, "GS", 10, kWindowText,
                    art::Face::sans_bold);
}

// A needle: a white line 3 pixels wide along the bitmap, soft at its edges.
void line_needle(art::Artwork& art, uint32_t id, int length) {
  cairo_t* cr = art.bitmap(id, length, 3);
  art::fill_all(cr, Colour{205, 205, 205});
  cairo_rectangle(cr, 0, 1, length, 1);
  art::set_colour(cr, Colour{252, 252, 252});
  cairo_fill(cr);
}

}  // namespace

ZT84_ARTWORK(backupnav) {
  face(art, 0x1103, kDay);
  face(art, 0x1403, kLit);
  compass_card(art, 0x1100, kDay);
  compass_card(art, 0x1400, kLit);
  art.bitmap(0x1405, 1, 1);  // the lighting switch's black pixel

  striped_flag(art, 0x1220, bn::kToFromWidth, bn::kToFromHeight);
  to_from_image(art, 0x1223, true);
  to_from_image(art, 0x1226, false);
  striped_flag(art, 0x1300, bn::kGlideSlopeWidth, bn::kGlideSlopeHeight);
  glide_slope_image(art, 0x1303);

  line_needle(art, 0x1170, bn::kDeviationLength);
  line_needle(art, 0x1150, bn::kGlideSlopeLength);
}
