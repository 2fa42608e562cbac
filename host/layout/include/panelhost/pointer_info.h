#pragma once

// What a panel shows about the point under the mouse, for any front end (the live window, the
// browser): the cursor of the mouse area there and the help text of the area that holds it.

#include <cstdint>
#include <string>

#include "panelhost/panel.h"

namespace panelhost::panel {

// The simulator's cursor kinds that the gauges name in their mouse areas.
enum class Cursor { arrow, up_down, left_right, hand };

struct PointerInfo {
  Cursor cursor = Cursor::arrow;
  std::string help;  // empty where no area with a help id is under the point
  bool operator==(const PointerInfo&) const = default;
};

// The cursor and help text at a point of a window (window units).
PointerInfo pointer_info(Panel& panel, PanelWindow& window, double x, double y);
// The same into a kept one, whose text's room is used again: no allocation once it is large
// enough (a live frame's).
void pointer_info(Panel& panel, PanelWindow& window, double x, double y, PointerInfo& into);

// The host's help text for a help id ("help 0xAB99" for an id it does not know).
std::string help_text(uint32_t help_id);
void help_text(uint32_t help_id, std::string& into);

// A mouse area's cursor number as a cursor kind.
Cursor cursor_kind(int32_t cursor);

}  // namespace panelhost::panel
