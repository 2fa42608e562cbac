#pragma once

// Mouse area lists laid out on a gauge, and the area that takes an event at a point.

#include <vector>

#include "zt84/records.h"

namespace panelhost {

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
