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

bool Host::mouse(Gauge& g, int x, int y, uint32_t event) {
  if (!g.installed || !g.areas_registered) return false;
  const AreaLayout* child = child_at(g.regions, x, y);
  if (child == nullptr || (child->row->mouse_flags & event) == 0) return false;
  if (child->row->event_id != 0) {
    key_event(g, child->row->event_id, 0);
  } else if (child->row->mouse_callback != nullptr) {
    zt::Point point{x - child->box.x, y - child->box.y};
    CallScope scope(*this, &g);
    child->row->mouse_callback(&point, event);
  }
  return true;
}

// A key event from a gauge: kept for the dump, and passed to the simulator stand-in when one
// listens.
void Host::key_event(Gauge& gauge, uint32_t event, uint32_t value) {
  gauge.events.emplace_back(event, value);
  if (key_listener_) key_listener_(event, value);
}

}  // namespace panelhost
