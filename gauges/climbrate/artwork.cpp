// Vertical speed indicator artwork: day and lit dials, the black lighting image and two needles.
// Every mark stands where the needle points for its value, by the dial's calibration.

#include <cmath>
#include <string>

#include "art.h"
#include "calibration.h"

namespace {

using art::Colour;

constexpr double kCx = climbrate::kPivotX;
constexpr double kCy = climbrate::kPivotY;

double point_direction(const climbrate::DialPoint& p) { return art::direction(kCx, kCy, p.x, p.y); }

// The needle direction for a value, interpolated between the calibrated points as the host does.
double dial_direction(double fpm) {
  const auto& pts = climbrate::kDialPoints;
  constexpr int n = sizeof pts / sizeof pts[0];
  if (fpm <= pts[0].feet_per_minute) return point_direction(pts[0]);
  for (int i = 0; i + 1 < n; ++i) {
    if (fpm <= pts[i + 1].feet_per_minute) {
      double a = point_direction(pts[i]), b = point_direction(pts[i + 1]);
      double turn = std::remainder(b - a, 360.0);
      double t = (fpm - pts[i].feet_per_minute) / (pts[i + 1].feet_per_minute - pts[i].feet_per_minute);
      return a + t * turn;
    }
  }
  return point_direction(pts[n - 1]);
}

void dial(art::Artwork& art, uint32_t id, Colour marking, Colour face, Colour bezel) {
  cairo_t* cr = art.bitmap(id, 147, 147);
  // Bezel and face; the corners stay pure black so the panel shows through.
  cairo_arc(cr, kCx + 0.5, kCy + 0.5, 72.5, 0, 2 * M_PI);
  art::set_colour(cr, bezel);
  cairo_fill(cr);
  cairo_arc(cr, kCx + 0.5, kCy + 0.5, 68, 0, 2 * M_PI);
  art::set_colour(cr, face);
  cairo_fill(cr);

  // Graduations: every 100 ft/min to 1000, every 500 beyond; long marks at the figures.
  for (int sign : {1, -1}) {
    for (int v = 0; v <= 4000; v += (v < 1000 ? 100 : 500)) {
      if (v == 0 && sign < 0) continue;
      double d = dial_direction(sign * v);
      bool major = v % 1000 == 0 || v == 500;
      art::radial_line(cr, kCx + 0.5, kCy + 0.5, d, major ? 54 : 59, 66, major ? 2.6 : 1.4, marking);
    }
  }
  const struct {
    int value;
    const char* text;
  } figures[] = {{0, "0"}, {500, ".5"}, {1000, "1"}, {2000, "2"}, {3000, "3"}, {4000, "4"}};
  for (int sign : {1, -1}) {
    for (const auto& f : figures) {
      if (f.value == 0 && sign < 0) continue;
      double x, y;
      double d = dial_direction(sign * f.value);
      double r = f.value == 4000 ? 43 : 45;
      art::polar(kCx + 0.5, kCy + 0.5, d, r, x, y);
      art::text_centred(cr, x, y, f.text, f.value == 500 ? 10 : 14, marking, art::Face::sans_bold);
    }
  }
  art::text_centred(cr, 47, 57, "UP", 8, marking, art::Face::sans_bold);
  art::text_centred(cr, 47, 88, "DOWN", 8, marking, art::Face::sans_bold);
  art::text_centred(cr, 90, 52, "VERTICAL", 6.5, marking, art::Face::condensed);
  art::text_centred(cr, 90, 60, "SPEED", 6.5, marking, art::Face::condensed);
  art::text_centred(cr, 91, 85, "1000 FT", 6, marking, art::Face::condensed);
  art::text_centred(cr, 91, 92, "PER MIN", 6, marking, art::Face::condensed);
}

void needle(art::Artwork& art, uint32_t id, Colour body, Colour outline) {
  cairo_t* cr = art.bitmap(id, 60, 13);
  art::needle_shape(cr, 6.5, 6.5, 52.5, 3.2, 5.5, body, outline);
  // Centre cap over the hub.
  cairo_arc(cr, 6.5, 6.5, 2.2, 0, 2 * M_PI);
  art::set_colour(cr, Colour{70, 70, 70});
  cairo_fill(cr);
}

}  // namespace

ZT84_ARTWORK(climbrate) {
  dial(art, 0x1000, art::kWhite, Colour{22, 22, 24}, Colour{60, 60, 62});
  art.bitmap(0x1100, 147, 147);  // all black: the day dial shows through
  dial(art, 0x1103, Colour{255, 236, 190}, Colour{30, 24, 18}, Colour{70, 62, 52});
  needle(art, 0x1200, Colour{245, 245, 245}, Colour{120, 120, 120});
  needle(art, 0x1250, Colour{255, 226, 170}, Colour{150, 120, 80});
}
