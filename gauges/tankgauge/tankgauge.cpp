// LCD fuel quantity indicator: two curved 22-segment bars, left and right wing tank. Each bar
// moves toward its tank's quantity by one percent per update; the display empties when the main
// bus loses power and sweeps up again from empty when it returns.

#include <cstdint>

#include "lcd_display/lcd_display.h"
#include "lcd_display/lcd_rounding.h"
#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;
using namespace lcd_display;

// The bus state of the last update. It starts outside the range of bus_powered, so the first
// update always sees a change and takes the reset flag from the bus as it is: a panel that starts
// unpowered shows empty bars rather than sweeping them up on a dead bus.
constexpr int64_t kBusNotYetSeen = INT64_MIN;
int64_t remembered_bus = kBusNotYetSeen;
// Set while the bus is off: the bars hold at empty.
bool reset = false;
// The percentages that the bars show, each a step of at most one percent from the last.
int32_t left_shown = 0;
int32_t right_shown = 0;

void follow_bus() {
  int32_t bus = block().get(field::bus_powered);
  if (bus != remembered_bus) {
    remembered_bus = bus;
    reset = bus == 0;
  }
}

// The segments that a bar shows for its tank's quantity, after moving its shown value one step.
// Lamp test lights the whole bar and leaves the shown value where it was.
double bar_segments(double quantity, int32_t& shown) {
  if (block().get(field::lamp_test) != 0) return kFullBar;
  if (reset) {
    shown = 0;
  } else {
    int64_t step = int64_t{round_half_down(quantity)} - shown;
    if (step > 1) step = 1;
    if (step < -1) step = -1;
    shown += static_cast<int32_t>(step);
  }
  return static_cast<double>(int64_t{shown} * kFullBar / 100);
}

double ZT84_CALL left_bar(ModuleVariable*) { return bar_segments(block().get(field::left_fuel_quantity), left_shown); }
double ZT84_CALL right_bar(ModuleVariable*) {
  return bar_segments(block().get(field::right_fuel_quantity), right_shown);
}

const FailureRow face_failures[] = {{failure::electrical, kFailHide, 0}, {failure::fluid_gauges, kFailZero, 0}, {0, 0, 0}};
const FailureRow bar_failures[] = {{failure::electrical, kFailHide, 0}, {failure::fluid_gauges, kFailFreeze, 0}, {0, 0, 0}};

constexpr IconElement bar(uint32_t id, int32_t x, ElementCallback callback) {
  return icon_element(element_header(kIcon, id, {x, kBarY}, {0, 0}, nullptr, bar_failures, 0x7), variable(), callback,
                      kBarImages);
}

IconElement left = bar(kLeftBarId, kLeftBarX, &left_bar);
IconElement right = bar(kRightBarId, kRightBarX, &right_bar);
ElementHeader* const bar_list[] = {&left.header, &right.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, kFaceId, {0, 0}, {0, 0}, bar_list, face_failures, 0x7));
ElementHeader* const element_list[] = {&background.header, nullptr};

// The whole gauge carries the help text; a click does nothing.
MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0, help::fuel_quantity),
    end_of_parent(),
    end_of_list(),
};

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("LCD Fuel Quantity Indicator", 50, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.before_update = &follow_bus},
};
