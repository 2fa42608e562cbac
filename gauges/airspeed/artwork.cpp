// Airspeed indicator artwork: the day and lit dials with the index knob in the case's lower-left
// corner, the black pixel that lets the day dial show, and the three needles. Every mark stands
// where the airspeed needle points for its speed, by the dial's calibration.

#include <cmath>
#include <string>

#include "art.h"
#include "calibration.h"

namespace {

using art::Colour;

// The pivot pixel's centre; the dial is drawn about it.
constexpr double kCx = airspeed::kPivotX + 0.5;
constexpr double kCy = airspeed::kPivotY + 0.5;
constexpr int kSize = 204;

constexpr double kGreenFrom = 75, kGreenTo = 230;  // normal operating range
constexpr double kRedFrom = 230, kRedTo = 250;     // the maximum operating speed

double row_direction(const airspeed::DialRow& r) {
  return art::direction(airspeed::kPivotX, airspeed::kPivotY, r.speed_x, r.speed_y);
}

// The needle direction for a speed, interpolated between the calibrated points as the host does.
double dial_direction(double knots) {
  const auto& rows = airspeed::kDialRows;
  if (knots <= rows[0].knots) return row_direction(rows[0]);
  for (int i = 0; i + 1 < airspeed::kRows; ++i) {
    if (knots <= rows[i + 1].knots) {
      double a = row_direction(rows[i]), b = row_direction(rows[i + 1]);
      double t = (knots - rows[i].knots) / (rows[i + 1].knots - rows[i].knots);
      return a + t * std::remainder(b - a, 360.0);
    }
  }
  return row_direction(rows[airspeed::kRows - 1]);
}

// An arc band along the calibrated scale between two speeds, from radius r0 to r1.
void scale_band(cairo_t* cr, double from, double to, double r0, double r1, Colour c) {
  cairo_new_path(cr);
  constexpr int kSteps = 48;
  for (int i = 0; i <= kSteps; ++i) {
    double x, y;
    art::polar(kCx, kCy, dial_direction(from + (to - from) * i / kSteps), r1, x, y);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  for (int i = kSteps; i >= 0; --i) {
    double x, y;
    art::polar(kCx, kCy, dial_direction(from + (to - from) * i / kSteps), r0, x, y);
    cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  art::set_colour(cr, c);
  cairo_fill(cr);
}

struct DialColours {
  Colour marking, face, bezel, case_body, green, red, knob, knob_edge;
};

// The index knob in the case corner under its two click halves (1..41, 164..192): knurled rim,
// cap and a pointer line.
void knob(cairo_t* cr, const DialColours& c) {
  constexpr double kX = 21, kY = 178, kR = 13;
  art::knurled_rim(cr, kX, kY, kR, 2.5, 36, 1.2, c.knob_edge, c.knob);
  art::disc(cr, kX, kY, kR - 3.5, c.knob);
  art::radial_line(cr, kX, kY, -90, 0, kR - 4.5, 2, c.marking);
}

void dial(art::Artwork& art, uint32_t id, const DialColours& c) {
  cairo_t* cr = art.bitmap(id, kSize, kSize);
  // The square case with rounded corners, the bezel and the face.
  constexpr double kCorner = 16;
  art::rounded_rectangle(cr, 0, 0, kSize, kSize, kCorner);
  art::set_colour(cr, c.case_body);
  cairo_fill(cr);
  art::bezel(cr, kCx, kCy, 100.5, 97, c.bezel, c.face);

  // Coloured arcs at the rim, under the graduations.
  scale_band(cr, kGreenFrom, kGreenTo, 90, 96, c.green);
  scale_band(cr, kRedFrom, kRedTo, 88, 96, c.red);

  // Graduations: every 5 kt from 50 to 200 kt, every 10 kt beyond; long marks every 50 kt.
  for (int v = 50; v <= 350; v += v < 200 ? 5 : 10) {
    double d = dial_direction(v);
    bool major = v % 50 == 0, medium = v % 10 == 0;
    double inner = major ? 82 : (medium ? 87 : 91);
    art::radial_line(cr, kCx, kCy, d, inner, 96, major ? 2.6 : (medium ? 1.6 : 1.1), c.marking);
  }
  // A zero mark at the top, where the needle rests.
  art::radial_line(cr, kCx, kCy, dial_direction(0), 87, 96, 2.2, c.marking);

  // Figures inside the long marks, the wider ones further in; the tens below 100 kt, where the
  // scale is most open.
  for (int v = 50; v <= 350; v += 50) {
    double x, y;
    art::polar(kCx, kCy, dial_direction(v), v < 100 ? 70 : 64, x, y);
    art::text_centred(cr, x, y, std::to_string(v), v < 100 ? 13 : 12.5, c.marking, art::Face::sans_bold);
  }
  for (int v : {60, 70, 80, 90}) {
    double x, y;
    art::polar(kCx, kCy, dial_direction(v), 74, x, y);
    art::text_centred(cr, x, y, std::to_string(v), 8, c.marking, art::Face::condensed);
  }

  art::text_centred(cr, kCx, kCy - 33, "AIRSPEED", 9, c.marking, art::Face::condensed);
  art::text_centred(cr, kCx, kCy + 30, "KNOTS", 9, c.marking, art::Face::condensed);

  knob(cr, c);
}

// The airspeed needle: white, tapered, with a hub at the pivot (9, 8).
void airspeed_needle(art::Artwork& art, uint32_t id) {
  cairo_t* cr = art.bitmap(id, 96, 19);
  art::needle_shape(cr, 9.5, 8.5, 85.5, 4.2, 7.5, Colour{245, 245, 245}, Colour{110, 110, 110});
  art::disc(cr, 9.5, 8.5, 3, Colour{70, 70, 70});
}

// The maximum-speed needle: a thin bar of red and white stripes from the hub to the rim.
void maximum_speed_needle(art::Artwork& art, uint32_t id) {
  cairo_t* cr = art.bitmap(id, 100, 19);
  constexpr double kFrom = 9.5 + 14, kTo = 9.5 + 88, kHalf = 2.6, kY = 8.5;
  cairo_rectangle(cr, kFrom, kY - kHalf, kTo - kFrom, 2 * kHalf);
  cairo_clip(cr);
  art::fill_all(cr, art::kWhite);
  art::set_colour(cr, Colour{215, 20, 20});
  for (double x = kFrom - 8; x < kTo; x += 8) {
    cairo_move_to(cr, x, kY + kHalf);
    cairo_line_to(cr, x + 4, kY + kHalf);
    cairo_line_to(cr, x + 4 + 2 * kHalf, kY - kHalf);
    cairo_line_to(cr, x + 2 * kHalf, kY - kHalf);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_reset_clip(cr);
}

// The speed index: a red marker at the rim, at the right end of the bitmap.
void index_needle(art::Artwork& art, uint32_t id) {
  cairo_t* cr = art.bitmap(id, 92, 19);
  art::polygon(cr, {{80, 9.5}, {91.5, 3}, {91.5, 16}});
  art::fill_and_outline(cr, Colour{230, 30, 30}, Colour{120, 10, 10}, 0.8);
}

}  // namespace

ZT84_ARTWORK(airspeed) {
  dial(art, 0x1000,
       DialColours{art::kWhite, Colour{20, 20, 22}, Colour{62, 62, 64}, Colour{36, 36, 38}, Colour{30, 170, 60},
                   Colour{215, 30, 30}, Colour{84, 84, 88}, Colour{28, 28, 30}});
  dial(art, 0x1010,
       DialColours{Colour{255, 226, 170}, Colour{26, 22, 18}, Colour{66, 58, 48}, Colour{40, 35, 30},
                   Colour{60, 150, 70}, Colour{190, 50, 40}, Colour{84, 76, 66}, Colour{34, 30, 26}});
  art.bitmap(0x1013, 1, 1);  // black: the day dial shows through
  airspeed_needle(art, 0x1100);
  maximum_speed_needle(art, 0x1200);
  index_needle(art, 0x1300);
}
