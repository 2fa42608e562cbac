#include "panelhost/pointer_info.h"

#include <cstdio>
#include <map>

namespace panelhost::panel {
namespace {

// The help texts of the help ids the gauges carry.
const std::map<uint32_t, const char*> kHelpTexts = {
    {0xAB02, "Airspeed index knob"},       {0xAB07, "Altimeter"},
    {0xAB08, "Barometric setting knob"},   {0xAB0D, "Attitude indicator"},
    {0xAB0F, "AVIONIC 1 / GEN 2 TIE switch"}, {0xAB13, "Battery switch"},
    {0xAB23, "Inter-turbine temperature"}, {0xAB24, "Flaps"},
    {0xAB25, "Flap lever"},                {0xAB26, "Fuel quantity"},
    {0xAB2F, "Gas-generator speed (NG)"},  {0xAB36, "Horizontal situation indicator"},
    {0xAB5A, "Radio magnetic indicator"},  {0xAB6A, "Condition lever"},
    {0xAB6C, "Power control lever"},       {0xAB70, "Torque"},
    {0xAB72, "Stand-by VOR course knob"},  {0xAB76, "Vertical speed"},
    {0xAB7F, "Generator switch"},
};

}  // namespace

std::string help_text(uint32_t help_id) {
  std::string text;
  help_text(help_id, text);
  return text;
}

void help_text(uint32_t help_id, std::string& into) {
  auto it = kHelpTexts.find(help_id);
  if (it != kHelpTexts.end()) {
    into.assign(it->second);
    return;
  }
  char t[32];
  std::snprintf(t, sizeof t, "help 0x%X", help_id);
  into.assign(t);
}

Cursor cursor_kind(int32_t cursor) {
  switch (cursor) {
    case 1: return Cursor::up_down;     // increase
    case 2: return Cursor::left_right;  // decrease
    case 5: return Cursor::hand;        // switches, push areas and levers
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
  if (g == nullptr || !g->gauge->areas_registered) return;
  auto [gx, gy] = g->to_gauge(x, y);
  if (const AreaLayout* child = child_at(g->gauge->regions, gx, gy)) info.cursor = cursor_kind(child->row->cursor);
  // The help text: the innermost parent with a help id that holds the point.
  const AreaLayout* best = nullptr;
  for (const AreaLayout& a : g->gauge->regions)
    if (a.row->area_type == zt::kAreaParent && a.row->help_id != 0 && a.box.contains(gx, gy) &&
        (best == nullptr || a.depth >= best->depth))
      best = &a;
  if (best != nullptr) help_text(best->row->help_id, info.help);
}

}  // namespace panelhost::panel
