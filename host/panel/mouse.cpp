// Mouse areas that a gauge registers, and mouse events sent to them.

#include "panel/call_scope.h"

namespace panelhost {

void Host::register_areas(Gauge& g, zt::MouseArea* areas) {
  if (g.area_size == nullptr || areas != g.areas) {
    if (g.error.empty()) g.error = "register_mouse_areas was called without install_mouse_areas for its list";
    return;
  }
  try {
    g.regions = layout_areas(areas, *g.area_size);
    g.areas_registered = true;
  } catch (const std::exception& e) {
    if (g.error.empty()) g.error = e.what();
  }
}

void Host::register_header_areas(Gauge& g) {
  if (g.header->mouse_areas == nullptr) return;
  try {
    g.regions = layout_areas(g.header->mouse_areas, zt::Point{g.width(), g.height()});
    g.areas_registered = true;
  } catch (const std::exception& e) {
    if (g.error.empty()) g.error = std::string("the mouse areas of its header: ") + e.what();
  }
}

bool Host::mouse(Gauge& g, int x, int y, uint32_t event) {
  if (!g.installed || !g.areas_registered) return false;
  const AreaLayout* child = child_at(g.regions, x, y);
  if (child == nullptr || (child->row->mouse_flags & event) == 0) return false;
  if (child->row->event_id != 0) {
    g.events.emplace_back(child->row->event_id, 0);
  } else if (child->row->mouse_callback != nullptr) {
    zt::Point point{x - child->box.x, y - child->box.y};
    CallScope scope(*this, &g);
    child->row->mouse_callback(&point, event);
  }
  return true;
}

}  // namespace panelhost
