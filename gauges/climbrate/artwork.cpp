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
  art::bezel(cr, kCx + 0.5, kCy + 0.5, 72.5, 68, bezel, face);

  // Graduations: every 100 ft/min to 1000, every 500 beyond; long marks at the figures.
  for (int sign : {1, -1}) {
    for (int v = 0; v <= 4000; v += (v < 1000 ? 100 : 500)) {
      if (v == 0 && sign < 0) continue;
      double d = dial_direction(sign * v);
      bool major = v % 1000 == 0 || v == 500;
      art::radial_line(cr, kCx + 0.5, kCy + 0.5, d, major ? 54 : 59, 66, major ? 2.6 : 1.4, marking);
    }
  }
  // Figures in thousands inside the marks, up and down alike; the two 4000 marks lie 16 degrees
  // apart at the right, so one "4" between them serves both, as on any such dial.
  const struct {
    int value;
    const char* text;
    double size;
  } figures[] = {{500, ".5", 10}, {1000, "1", 13}, {2000, "2", 13}, {3000, "3", 13}};
  constexpr double kFigureRadius = 44;
  for (int sign : {1, -1}) {
    for (const auto& f : figures) {
      double x, y;
      art::polar(kCx + 0.5, kCy + 0.5, dial_direction(sign * f.value), kFigureRadius, x, y);
      art::text_centred(cr, x, y, f.text, f.size, marking, art::Face::sans_bold);
    }
  }
  double x, y;
  art::polar(kCx + 0.5, kCy + 0.5, dial_direction(0), kFigureRadius, x, y);
  art::text_centred(cr, x, y, "0", 13, marking, art::Face::sans_bold);
  double four = dial_direction(4000) + std::remainder(dial_direction(-4000) - dial_direction(4000), 360.0) / 2;
  art::polar(kCx + 0.5, kCy + 0.5, four, kFigureRadius, x, y);
  art::text_centred(cr, x, y, "4", 13, marking, art::Face::sans_bold);

  // UP above the needle's rest at 0, DOWN below it, each with its arrow; the legends on the right.
  art::text_centred(cr, 52, 60, "UP", 7.5, marking, art::Face::sans_bold);
  art::text_centred(cr, 52, 85, "DOWN", 7.5, marking, art::Face::sans_bold);
  auto arrow = [&](double ax, double ay, double dir) {
    cairo_move_to(cr, ax - 3, ay);
    cairo_line_to(cr, ax + 3, ay);
    cairo_line_to(cr, ax, ay + 4 * dir);
    cairo_close_path(cr);
    art::set_colour(cr, marking);
    cairo_fill(cr);
  };
  arrow(52, 54, -1);
  arrow(52, 91, 1);
  art::text_centred(cr, 88, 56, "VERTICAL", 6.5, marking, art::Face::condensed);
  art::text_centred(cr, 88, 64, "SPEED", 6.5, marking, art::Face::condensed);
  art::text_centred(cr, 88, 82, "1000 FT", 6, marking, art::Face::condensed);
  art::text_centred(cr, 88, 89, "PER MIN", 6, marking, art::Face::condensed);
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
