/*
 * Turns a gauge's flat mouse-area list into boxes on the gauge, and finds the child under a point.
 * layout_areas walks the rows with a stack of open parent boxes that starts with the whole gauge.
 * Each row is placed relative to the innermost open parent. The stack must be back to the gauge
 * box by the end-of-list row. child_at searches the finished list.
 */
#include "panelhost/mouse_areas.h"
#include "zt84/limits.h"

#include <stdexcept>
#include <string>

namespace panelhost {

std::vector<AreaLayout> layout_areas(const zt::MouseArea* list, zt::Point size) {
  std::vector<AreaLayout> out;
  if (list == nullptr) return out;
  // The root box is never popped, so open.size() - 1 is the number of parents now open.
  std::vector<Box> open{Box{0, 0, size.x, size.y}};
  for (int i = 0;; ++i) {
    // A list with no end-of-list row within kAreaRows rows is refused rather than read past.
    if (i >= static_cast<int>(zt::limit::kAreaRows)) throw std::runtime_error("mouse area list has no end-of-list row");
    const zt::MouseArea& row = list[i];
    const Box& enclosing = open.back();
    switch (row.area_type) {
      case zt::kAreaEndOfList:
        if (open.size() != 1) throw std::runtime_error("mouse area list ends inside an open parent");
        return out;
      case zt::kAreaParent: {
        if (static_cast<int>(open.size()) > zt::limit::kAreaDepth) throw std::runtime_error("mouse areas nest too deeply");
        // A parent's depth is the stack size before its push, so a top-level parent has depth 1.
        // Example: enclosing box at (0,0) and row box {10,20,50,30} give (10,20,50,30).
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
        // A child takes its parent's depth. A child {5,5,10,10} inside that parent lands at
        // (15,25,10,10) with depth 1.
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

const AreaLayout* child_at(const std::vector<AreaLayout>& layout, int x, int y) {
  const AreaLayout* best = nullptr;
  for (const AreaLayout& area : layout) {
    if (area.row->area_type != zt::kAreaChild || !area.box.contains(x, y)) continue;
    // The strict > keeps the first-listed child among equally deep ones.
    if (best == nullptr || area.depth > best->depth) best = &area;
  }
  return best;
}

}  // namespace panelhost
