// Center pedestal: the console between the seats with the power control, condition and flap
// levers. Each handle follows its simulator lever; dragging in a lever's slot sets the lever by a
// key event whose value comes from the pointer's height in the slot. While the bus is powered the
// panel or flood lights lay a lit pedestal over the unlit one.

#include <algorithm>

#include "layout.h"
#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;
using namespace pedestal;

constexpr uint32_t kFuelValveOpen = 16383;

ModuleVariable fuel_valve = variable(token::fuel_valve);

// ---- callbacks ----------------------------------------------------------------------------------

// Grey lighting (image 1) wins over red (2); unpowered, the unlit pedestal shows (image 0).
double ZT84_CALL lit_pedestal(ModuleVariable*) {
  if (block().get(field::bus_powered) == 0) return 0;
  if (block().get(field::panel_lights_on) != 0) return 1;
  if (block().get(field::flood_lights_on) != 0) return 2;
  return 0;
}

// Handle offsets in pixels, downward. Lever values beyond a lever's travel (or not a number) hold
// the handle at the end of its slot (or at rest) instead of drawing it off the pedestal.
double ZT84_CALL flap_handle(ModuleVariable* v) { return clamp_value(v->value, 0, 16384) * 0.004028320300206542; }
double ZT84_CALL power_handle(ModuleVariable* v) {
  return -(clamp_value(v->value, -4096, 16383) * 0.004577916132576451);
}
double ZT84_CALL condition_handle(ModuleVariable* v) {
  return -(clamp_value(v->value, 0, 16383) * 0.003967527314839047);
}

// A lever position goes out as a whole number in the event's 32-bit value (two's complement for
// the reverse range).
void send_lever(uint32_t event, double position) { send_key_event(event, static_cast<uint32_t>(trunc_i32(position))); }

// The flap lever: the top of the slot is flaps up, one row below the box is full flaps.
int32_t ZT84_CALL flap_lever(Point* point, uint32_t) {
  point->y = std::clamp(point->y, 0, 66);
  send_lever(event::flaps_set, point->y * 248.242425);
  return 0;
}

// The power lever: forward thrust above the idle row, reverse below it; the idle row itself and
// points beyond the slot's ends send nothing.
int32_t ZT84_CALL power_lever(Point* point, uint32_t) {
  const int y = point->y;
  if (y > 0 && y < kPowerIdleRow) send_lever(event::power_lever_set, (kPowerIdleRow - y) * 218.44);
  else if (y > kPowerIdleRow && y < 95) send_lever(event::power_lever_set, -(y - kPowerIdleRow) * 133.15);
  return 0;
}

// The condition lever: flight idle at the top, cut-off one row below the box. The fuel valve is
// moved only when it does not yet match the lever's side of the cut-off point.
int32_t ZT84_CALL condition_lever(Point* point, uint32_t) {
  point->y = std::clamp(point->y, 0, 65);
  send_lever(event::condition_lever_set, (65 - point->y) * 252.04615385);
  lookup(fuel_valve);
  if (point->y == 65) {
    if (fuel_valve.value != 0) send_key_event(event::fuel_cutoff_set, 0);
  } else if (fuel_valve.value == 0) {
    send_key_event(event::fuel_cutoff_set, kFuelValveOpen);
  }
  return 0;
}

// ---- element tree: background, lit pedestal, then the three handles over it ---------------------

const FailureRow lit_failures[] = {{failure::electrical, kFailZero, 0}, {0, 0, 0}};
const FailureRow handle_failures[] = {{failure::electrical, kFailFreeze, 0}, {0, 0, 0}};

constexpr SliderElement handle(uint32_t id, Box rest, int32_t token, ElementCallback callback) {
  return slider_element(element_header(kSlider, id, {rest.x, rest.y}, {0, 0}, nullptr, handle_failures, 0x3), {}, 0.0,
                        {variable(token), callback}, 1.0);
}

SliderElement flap = handle(kFlapHandle, kFlapHandleRest, token::flap_lever, &flap_handle);
SliderElement power = handle(kPowerHandle, kPowerHandleRest, token::power_lever, &power_handle);
SliderElement condition = handle(kConditionHandle, kConditionHandleRest, token::condition_lever, &condition_handle);
ElementHeader* const handles[] = {&flap.header, &power.header, &condition.header, nullptr};

IconElement lit = icon_element(element_header(kIcon, kLitPedestal, {0, 0}, {0, 0}, handles, lit_failures, 0x7),
                               variable(), &lit_pedestal, 3);
ElementHeader* const lit_list[] = {&lit.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, kBackground, {0, 0}, {0, 0}, lit_list, nullptr, 0x0));
ElementHeader* const element_list[] = {&background.header, nullptr};

constexpr MouseArea lever_parent(Box b, uint32_t help_id) { return parent_area(b.x, b.y, b.w, b.h, help_id); }
constexpr MouseArea lever_child(Box b, MouseCallback callback) {
  return child_area(0, 0, b.w, b.h, kCursorHand, kMouseLever, 0, callback);
}

MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0),
    lever_parent(kFlapBox, help::flap_lever),
    lever_child(kFlapBox, &flap_lever),
    end_of_parent(),
    lever_parent(kPowerBox, help::power_lever),
    lever_child(kPowerBox, &power_lever),
    end_of_parent(),
    lever_parent(kConditionBox, help::condition_lever),
    lever_child(kConditionBox, &condition_lever),
    end_of_parent(),
    end_of_parent(),
    end_of_list(),
};

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Center Pedestal", 100, element_list),
    .mouse_areas = mouse_areas,
};
