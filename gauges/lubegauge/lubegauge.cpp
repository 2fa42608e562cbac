// LCD oil temperature and pressure indicator: the fuel quantity indicator's display, here with
// oil temperature on the left bar and oil pressure on the right. The bars follow the simulator's
// values directly, with no slewing, powered or not; only lamp test overrides them.

#include <cstdint>

#include "lcd_display/lcd_display.h"
#include "lcd_display/lcd_rounding.h"
#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;
using namespace lcd_display;

// Each callback leaves every intermediate result in its variable, which ends holding the scaled
// value that was rounded to the image index.

double ZT84_CALL temperature_bar(ModuleVariable* v) {
  if (block().get(field::lamp_test) != 0) return kFullBar;
  v->value = (v->value - 491.67) * 0.555556;  // degrees Celsius
  if (v->value > 120) v->value = 120;
  v->value = v->value * 22 * 0.008333333333333333;  // 22 segments for 120 degrees
  return round_half_down(v->value);
}

double ZT84_CALL pressure_bar(ModuleVariable* v) {
  if (block().get(field::lamp_test) != 0) return kFullBar;
  v->value = v->value * 0.006944444887615;  // PSI
  if (v->value > 200) v->value = 200;
  v->value = v->value * 22;
  v->value = v->value * 0.005;  // 22 segments for 200 PSI
  return round_half_down(v->value);
}

const FailureRow face_failures[] = {{failure::electrical, kFailHide, 0}, {0, 0, 0}};
const FailureRow bar_failures[] = {{failure::electrical, kFailHide, 0}, {failure::fluid_gauges, kFailFreeze, 0}, {0, 0, 0}};

constexpr IconElement bar(uint32_t id, int32_t x, int32_t token, ElementCallback callback) {
  return icon_element(element_header(kIcon, id, {x, kBarY}, {0, 0}, nullptr, bar_failures, 0x7), variable(token),
                      callback, kBarImages);
}

IconElement temperature = bar(kLeftBarId, kLeftBarX, token::oil_temperature, &temperature_bar);
IconElement pressure = bar(kRightBarId, kRightBarX, token::oil_pressure, &pressure_bar);
ElementHeader* const bar_list[] = {&temperature.header, &pressure.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, kFaceId, {0, 0}, {0, 0}, bar_list, face_failures, 0x7));
ElementHeader* const element_list[] = {&background.header, nullptr};

// Help texts over the two scales; no area answers a click.
MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0),
    parent_area(55, 21, 95, 257, help::oil_temperature),  // temperature
    end_of_parent(),
    parent_area(150, 21, 95, 257, help::oil_pressure),  // pressure
    end_of_parent(),
    end_of_parent(),
    end_of_list(),
};

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("LCD Oil Temp/Press Indicator", 100, element_list),
    .mouse_areas = mouse_areas,
};
