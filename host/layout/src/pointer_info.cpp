/*
 * Works out what the mouse shows over a point of a panel window: a cursor shape from the area
 * chosen by child_at, and a help text from the innermost parent area with a help id that holds the
 * point. Each value-returning overload wraps one that fills a caller's object, so a kept object's
 * string room is used again. A help id with no text gets a hex label instead.
 */
#include "panelhost/pointer_info.h"

#include <cstdio>

#include "zt84/help.h"

namespace panelhost::panel {

std::string help_text(uint32_t help_id) {
  std::string text;
  help_text(help_id, text);
  return text;
}

void help_text(uint32_t help_id, std::string& into) {
  if (const char* text = zt::help_text(help_id)) {
    into.assign(text);
    return;
  }
  char t[32];
  // The fallback label for an id without text, e.g. id 0x1A gives "help 0x1A".
  std::snprintf(t, sizeof t, "help 0x%X", help_id);
  into.assign(t);
}

Cursor cursor_kind(int32_t cursor) {
  switch (cursor) {
    case zt::kCursorIncrease: return Cursor::up_down;
    case zt::kCursorDecrease: return Cursor::left_right;
    case zt::kCursorHand: return Cursor::hand;  // switches, push areas and levers
    default: return Cursor::arrow;
  }
}

PointerInfo pointer_info(Panel& panel, PanelWindow& window, double x, double y) {
  PointerInfo info;
  pointer_info(panel, window, x, y, info);
  return info;
}

void pointer_info(Panel& panel, PanelWindow& window, double x, double y, PointerInfo& info) {
  info.cursor = Cursor::arrow;
  info.help.clear();
  PlacedGauge* g = panel.gauge_at(window, x, y);
  // With no gauge, or one whose areas are not registered, the arrow and empty help set above
  // stand.
  if (g == nullptr || !g->gauge->areas_registered) return;
  // Areas are compared in the gauge's own coordinates, not the window's.
  auto [gx, gy] = g->to_gauge(x, y);
  if (const AreaLayout* child = child_at(g->gauge->regions, gx, gy)) info.cursor = cursor_kind(child->row->cursor);
  // The help text: the innermost parent with a help id that holds the point.
  const AreaLayout* best = nullptr;
  // ">=" means that among parents of equal depth, the later one in regions wins.
  for (const AreaLayout& a : g->gauge->regions)
    if (a.row->area_type == zt::kAreaParent && a.row->help_id != 0 && a.box.contains(gx, gy) &&
        (best == nullptr || a.depth >= best->depth))
      best = &a;
  if (best != nullptr) help_text(best->row->help_id, info.help);
}

}  // namespace panelhost::panel
