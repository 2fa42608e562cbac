#pragma once

// The host's rules for turning element values into what is drawn.

#include <cstdint>
#include <vector>

#include "zt84/records.h"

namespace panelhost {

// An angle brought into [0, 360); non-finite angles read as 0.
double normalize_degrees(double degrees);

// The direction, in degrees clockwise from +x on the background (y grows downward), of a
// calibrated needle at value: linear interpolation between the directions from the pivot to the
// two rows that bracket the value, along the shorter arc; the end rows beyond the table's ends.
// Tables may run in increasing or decreasing value order. A non-finite value reads as 0.
double calibrated_angle(const zt::NonlinearityRow* rows, uint32_t count, zt::Point pivot, double value);

// A needle's turn from `previous` toward `target` limited to `limit` degrees along the shorter arc
// (limit <= 0: no limit).
double rate_limited(double previous, double target, int32_t limit);

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct AreaLayout {
  const zt::MouseArea* row;
  int depth;  // the nesting depth of the parent that holds a child, or of a parent itself
  Box box;
};

// Lays out a mouse area list on a gauge of the given size: parent boxes relative to their
// enclosing parent (a 0 x 0 box covers the enclosing area), child boxes relative to their parent.
// Throws std::runtime_error on a list that is not well formed.
std::vector<AreaLayout> layout_areas(const zt::MouseArea* list, zt::Point size);

// The child that takes a mouse event at a point: the innermost child under it (the first listed
// among equally deep ones), or null.
const AreaLayout* child_at(const std::vector<AreaLayout>& layout, int x, int y);

}  // namespace panelhost
