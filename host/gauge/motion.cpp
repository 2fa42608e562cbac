/*
 * Turns element values into needle directions, kept in [0, 360) degrees clockwise:
 * calibrated_angle interpolates between table rows along the shorter arc, and rate_limited caps
 * one step's turn.
 */
#include "panelhost/motion.h"

#include <cmath>

namespace panelhost {

double normalize_degrees(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  // A tiny negative remainder plus 360 can round to exactly 360, which folds to 0.
  if (d >= 360.0) d = 0.0;
  return d;
}

namespace {

double direction(zt::Point pivot, zt::Point point) {
  double dx = static_cast<double>(point.x) - pivot.x;
  double dy = static_cast<double>(point.y) - pivot.y;
  return normalize_degrees(std::atan2(dy, dx) * 180.0 / M_PI);
}

// The signed turn from a to b along the shorter arc, in (-180, 180].
double shorter_turn(double from, double to) {
  double d = std::fmod(to - from, 360.0);
  // From 350 to 10, fmod gives -340, folded to +20.
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

}  // namespace

double calibrated_angle(const zt::NonlinearityRow* rows, uint32_t count, zt::Point pivot, double value) {
  if (rows == nullptr || count == 0) return 0.0;
  if (!std::isfinite(value)) value = 0.0;
  if (count == 1) return direction(pivot, rows[0].point);
  bool increasing = rows[count - 1].row_value >= rows[0].row_value;
  auto before = [&](double a, double b) { return increasing ? a < b : a > b; };
  if (!before(rows[0].row_value, value)) return direction(pivot, rows[0].point);
  if (!before(value, rows[count - 1].row_value)) return direction(pivot, rows[count - 1].point);
  for (uint32_t i = 0; i + 1 < count; ++i) {
    double a = rows[i].row_value;
    double b = rows[i + 1].row_value;
    if (!before(b, value)) {
      double from = direction(pivot, rows[i].point);
      double to = direction(pivot, rows[i + 1].point);
      // Rows 0 and 100 pointing at 350 and 10 degrees: value 50 gives t = 0.5, and 350 + 0.5 × 20
      // = 360 normalizes to 0.
      double t = b == a ? 0.0 : (value - a) / (b - a);
      return normalize_degrees(from + t * shorter_turn(from, to));
    }
  }
  return direction(pivot, rows[count - 1].point);
}

double rate_limited(double previous, double target, int32_t limit) {
  target = normalize_degrees(target);
  if (limit <= 0) return target;
  double turn = shorter_turn(previous, target);
  // Previous 350, target 20, limit 10: the turn of +30 is cut to +10, giving 0.
  if (turn > limit) turn = limit;
  if (turn < -limit) turn = -limit;
  return normalize_degrees(previous + turn);
}

}  // namespace panelhost
