// Mouse areas that a gauge registers, and mouse events sent to them.
//
// A press goes to the innermost child under the point and makes it the area of the drag: the
// repeats, moves and release that follow go to that area, with the point relative to its box and
// not clamped to it (a lever reaches the end of its slot by a drag past its box), until the release
// or the next press. There is one mouse: while an area of one gauge holds the drag, events for the
// other gauges reach nothing. Events with no drag go to the child under the point.

#include <algorithm>
#include <cstdint>

#include "call_scope.h"
#include "zt84/limits.h"

namespace panelhost {

namespace {

// Why a mouse area list cannot be read: a row outside the module (through its end-of-list row),
// a child's callback outside its code; empty when it can.
std::string unreadable_areas(const ModuleImage& image, const zt::MouseArea* list) {
  for (std::size_t i = 0; i < zt::limit::kAreaRows; ++i) {
    const zt::MouseArea* row = list + i;
    if (!image.holds(row, sizeof *row)) return "mouse area row " + std::to_string(i) + " does not lie within the module";
    if (row->area_type == zt::kAreaEndOfList) break;
    if (row->area_type == zt::kAreaChild && row->mouse_callback != nullptr &&
        !image.runs(reinterpret_cast<const void*>(row->mouse_callback)))
      return "mouse area row " + std::to_string(i) + " names a callback outside the module's code";
  }
  return {};
}

}  // namespace

void Host::register_areas(Gauge& g, zt::MouseArea* areas) {
  if (g.area_size == nullptr || areas != g.areas) {
    if (g.error.empty()) g.error = "register_mouse_areas was called without install_mouse_areas for its list";
    return;
  }
  if (std::string why = unreadable_areas(g.image, areas); !why.empty()) {
    if (g.error.empty()) g.error = why;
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
  if (std::string why = unreadable_areas(g.image, g.header->mouse_areas); !why.empty()) {
    if (g.error.empty()) g.error = "the mouse areas of its header: " + why;
    return;
  }
  try {
    g.regions = layout_areas(g.header->mouse_areas, zt::Point{g.width(), g.height()});
    g.areas_registered = true;
  } catch (const std::exception& e) {
    if (g.error.empty()) g.error = std::string("the mouse areas of its header: ") + e.what();
  }
}

namespace {

const AreaLayout* registered_child(const Gauge& g, int x, int y) {
  if (!g.installed || !g.areas_registered) return nullptr;
  return child_at(g.regions, x, y);
}

// The area of a row among the gauge's registered areas; null once they were unregistered.
const AreaLayout* registered_area(const Gauge& g, const zt::MouseArea* row) {
  if (!g.installed || !g.areas_registered) return nullptr;
  for (const AreaLayout& a : g.regions)
    if (a.row == row) return &a;
  return nullptr;
}

}  // namespace

const AreaLayout* Host::mouse_target(Gauge& g, int x, int y, uint32_t event) {
  if ((event & zt::kMousePress) != 0) {
    const AreaLayout* pressed = registered_child(g, x, y);
    capture_ = pressed != nullptr ? MouseCapture{&g, pressed->row} : MouseCapture{};
    return pressed;
  }
  if (capture_.gauge == nullptr) return registered_child(g, x, y);
  if (capture_.gauge != &g) return nullptr;
  const AreaLayout* held = registered_area(g, capture_.row);
  if (held == nullptr) capture_ = {};
  return held;
}

bool Host::mouse(Gauge& g, int x, int y, uint32_t event) {
  const AreaLayout* area = mouse_target(g, x, y, event);
  if ((event & zt::kMouseRelease) != 0) capture_ = {};
  if (area == nullptr || (area->row->mouse_flags & event) == 0) return false;
  if (area->row->event_id != 0) {
    key_event(g, area->row->event_id, 0);
  } else if (area->row->mouse_callback != nullptr) {
    // Relative to the box, held to the numbers a point can have (a drag far past the window).
    auto relative = [](int p, int origin) {
      return static_cast<int32_t>(std::clamp<int64_t>(int64_t{p} - origin, INT32_MIN, INT32_MAX));
    };
    zt::Point point{relative(x, area->box.x), relative(y, area->box.y)};
    CallScope scope(*this, &g);
    area->row->mouse_callback(&point, event);
  }
  return true;
}

// A key event from a gauge: kept for the dump (the latest ones), and passed to the simulator stand-in when one
// listens.
void Host::key_event(Gauge& gauge, uint32_t event, uint32_t value) {
  gauge.record_event(event, value);
  if (key_listener_) key_listener_(event, value);
}

void Host::end_mouse_capture(const Gauge& g) {
  if (capture_.gauge == &g) capture_ = {};
}

}  // namespace panelhost
