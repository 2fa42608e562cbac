/*
 * Provides the panel's angle arithmetic and lays out its mouse areas. Angles are kept in [0, 360).
 * calibrated_angle maps a value through a table of rows, each pairing a value with a point, by
 * interpolating the directions from a pivot to neighbouring points along the shorter arc.
 * rate_limited caps how far an angle may move in one step. layout_areas turns a flat mouse-area
 * list into absolute boxes with nesting depths, using a stack of open parent boxes, and child_at
 * searches that result for the deepest child under a point.
 */
#include "panelhost/motion.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace panelhost {

double normalize_degrees(double degrees) {
  // Non-finite input (nan, inf) gives 0 instead of spreading nan into every later angle.
  if (!std::isfinite(degrees)) return 0.0;
  double d = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its dividend, so -90 stays -90 here and becomes 270.
  if (d < 0) d += 360.0;
  // A tiny negative remainder such as -1e-20 plus 360 rounds to exactly 360.0, which would break
  // the [0, 360) range.
  if (d >= 360.0) d = 0.0;
  return d;
}

namespace {

double direction(zt::Point pivot, zt::Point point) {
  // The coordinate is converted first, so the difference is taken in double and not in the point's
  // integer type.
  double dx = static_cast<double>(point.x) - pivot.x;
  double dy = static_cast<double>(point.y) - pivot.y;
  // Measured from the +x axis toward +y: pivot (0,0) and point (0,10) give 90.
  return normalize_degrees(std::atan2(dy, dx) * 180.0 / M_PI);
}

// The signed turn from a to b along the shorter arc, in (-180, 180].
double shorter_turn(double from, double to) {
  // fmod leaves (-360, 360), which is then folded: from 350 to 10 gives -340 and then 20; from 10
  // to 350 gives 340 and then -20; -180 becomes 180.
  double d = std::fmod(to - from, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

}  // namespace

double calibrated_angle(const zt::NonlinearityRow* rows, uint32_t count, zt::Point pivot, double value) {
  if (rows == nullptr || count == 0) return 0.0;
  if (!std::isfinite(value)) value = 0.0;
  if (count == 1) return direction(pivot, rows[0].point);
  // The table may run either way, and the first and last rows decide which; equal ends count as
  // increasing.
  bool increasing = rows[count - 1].row_value >= rows[0].row_value;
  auto before = [&](double a, double b) { return increasing ? a < b : a > b; };
  // Values at or before the first row, or at or past the last, take that end row's direction
  // without interpolating.
  if (!before(rows[0].row_value, value)) return direction(pivot, rows[0].point);
  if (!before(value, rows[count - 1].row_value)) return direction(pivot, rows[count - 1].point);
  for (uint32_t i = 0; i + 1 < count; ++i) {
    double a = rows[i].row_value;
    double b = rows[i + 1].row_value;
    // The first segment whose far end is not before the value holds it, because the checks above
    // put the value strictly after the first row.
    if (!before(b, value)) {
      double from = direction(pivot, rows[i].point);
      double to = direction(pivot, rows[i + 1].point);
      // Equal neighbouring values give t = 0 instead of dividing by zero. Example: a=0, b=10,
      // value 2.5 gives t=0.25; from 350 to 10 turns 20, so the result is 355.
      double t = b == a ? 0.0 : (value - a) / (b - a);
      return normalize_degrees(from + t * shorter_turn(from, to));
    }
  }
  return direction(pivot, rows[count - 1].point);
}

double rate_limited(double previous, double target, int32_t limit) {
  target = normalize_degrees(target);
  // A limit of zero or less means no limit.
  if (limit <= 0) return target;
  double turn = shorter_turn(previous, target);
  // Example: previous 350, target 30, limit 10: the turn of 40 is held to 10, and 360 normalizes
  // to 0.
  if (turn > limit) turn = limit;
  if (turn < -limit) turn = -limit;
  return normalize_degrees(previous + turn);
}

// Rows are read in order until the end-of-list row. kMaxRows stops a list that has no terminator,
// and kMaxDepth bounds the nesting. Any malformed list throws runtime_error.
std::vector<AreaLayout> layout_areas(const zt::MouseArea* list, zt::Point size) {
  constexpr int kMaxRows = 4096;
  constexpr int kMaxDepth = 64;
  std::vector<AreaLayout> out;
  if (list == nullptr) return out;
  // The bottom box is the whole area at the origin; it is never popped, because closing a parent
  // needs two entries.
  std::vector<Box> open{Box{0, 0, size.x, size.y}};
  for (int i = 0;; ++i) {
    if (i >= kMaxRows) throw std::runtime_error("mouse area list has no end-of-list row");
    const zt::MouseArea& row = list[i];
    // enclosing refers into open, so it must not be read after the push_back in the parent case.
    const Box& enclosing = open.back();
    switch (row.area_type) {
      case zt::kAreaEndOfList:
        if (open.size() != 1) throw std::runtime_error("mouse area list ends inside an open parent");
        return out;
      case zt::kAreaParent: {
        if (static_cast<int>(open.size()) > kMaxDepth) throw std::runtime_error("mouse areas nest too deeply");
        // A parent with zero width and height takes the enclosing box whole. Otherwise it is
        // offset from the enclosing origin: enclosing (10,20) and row (5,5,30,40) give
        // (15,25,30,40).
        Box box = (row.box[2] == 0 && row.box[3] == 0)
                      ? enclosing
                      : Box{enclosing.x + row.box[0], enclosing.y + row.box[1], row.box[2], row.box[3]};
        out.push_back({&row, static_cast<int>(open.size()), box});
        open.push_back(box);
        break;
      }
      case zt::kAreaChild:
        if (open.size() < 2) throw std::runtime_error("mouse area child row " + std::to_string(i) + " lies outside every parent");
        if (row.event_id != 0 && row.mouse_callback != nullptr)
          throw std::runtime_error("mouse area child row " + std::to_string(i) + " has both a key event and a callback");
        // A child's depth is the number of parents open, so a child nested one parent deeper
        // outranks its outer siblings in child_at.
        out.push_back({&row, static_cast<int>(open.size()) - 1,
                       Box{enclosing.x + row.box[0], enclosing.y + row.box[1], row.box[2], row.box[3]}});
        break;
      case zt::kAreaEndOfParent:
        if (open.size() < 2) throw std::runtime_error("mouse area row " + std::to_string(i) + " closes a parent that is not open");
        open.pop_back();
        break;
      default:
        throw std::runtime_error("mouse area row " + std::to_string(i) + " has unknown type " + std::to_string(row.area_type));
    }
  }
}

// Only child rows count. Among equal depths the earliest row in list order wins, since a later one
// must be strictly deeper.
const AreaLayout* child_at(const std::vector<AreaLayout>& layout, int x, int y) {
  const AreaLayout* best = nullptr;
  for (const AreaLayout& area : layout) {
    if (area.row->area_type != zt::kAreaChild || !area.box.contains(x, y)) continue;
    if (best == nullptr || area.depth > best->depth) best = &area;
  }
  return best;
}

}  // namespace panelhost
