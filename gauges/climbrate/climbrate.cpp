// Vertical speed indicator: a ±4000 ft/min dial with a day and a lit needle.

#include "calibration.h"
#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;

// metres per second to feet per minute, over 256
constexpr double kFeetPerMinutePerUnit = 60.0 / (0.3048 * 256.0);

LightingState lighting;

// The number of calibration points, 23, which is also the row count passed to both needles.
constexpr std::size_t kRows = sizeof climbrate::kDialPoints / sizeof climbrate::kDialPoints[0];

// Builds the needle calibration at compile time from the dial points, keeping their increasing
// order from -4000 to 4000 ft/min, so the needles and the artwork share one calibration.
constexpr auto make_calibration() {
  struct Table {
    NonlinearityRow rows[kRows];
  } t{};
  for (std::size_t i = 0; i < kRows; ++i) {
    const auto& p = climbrate::kDialPoints[i];
    t.rows[i] = NonlinearityRow{{p.x, p.y}, p.feet_per_minute, 0.0};
  }
  return t;
}
constexpr auto calibration = make_calibration();

const FailureRow dial_failures[] = {{failure::electrical, kFailZero, 0}, {0, 0, 0}};
// A static-port failure drops the needle to 0, while a vertical-speed failure holds it where it
// was.
const FailureRow needle_failures[] = {{failure::static_port, kFailZero, 0}, {failure::vertical_speed, kFailFreeze, 0}, {0, 0, 0}};

// Converts the host value to ft/min and clamps it to the calibration's end rows. For example, 256
// gives about 196.9 ft/min, and 6000 gives about 4614, which is clamped to 4000.
double feet_per_minute(const ModuleVariable* v) {
  return clamp_value(v->value * kFeetPerMinutePerUnit, -4000.0, 4000.0);
}

double ZT84_CALL lighting_switch(ModuleVariable* v);
// The needle not in use reads 0, which its calibration places at the 0 mark.
double ZT84_CALL day_needle_value(ModuleVariable* v) { return lighting.lit() ? 0.0 : feet_per_minute(v); }
double ZT84_CALL lit_needle_value(ModuleVariable* v) { return lighting.lit() ? feet_per_minute(v) : 0.0; }

NeedleElement lit_needle = needle_element(
    element_header(kNeedle, 0x1250, {72, 72}, {6, 6}, nullptr, needle_failures, 0x40000087),
    variable(token::vertical_speed), &lit_needle_value, {100, 11}, calibration.rows, kRows);
ElementHeader* const lit_needle_list[] = {&lit_needle.header, nullptr};

NeedleElement day_needle = needle_element(
    element_header(kNeedle, 0x1200, {72, 72}, {6, 6}, lit_needle_list, needle_failures, 0x83),
    variable(token::vertical_speed), &day_needle_value, {100, 11}, calibration.rows, kRows);
ElementHeader* const day_needle_list[] = {&day_needle.header, nullptr};

IconElement lighting_icon = icon_element(element_header(kIcon, 0x1100, {0, 0}, {0, 0}, day_needle_list, dial_failures, 0x7),
                                         variable(token::panel_lighting), &lighting_switch, 2);
ElementHeader* const lighting_icon_list[] = {&lighting_icon.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, 0x1000, {0, 0}, {0, 0}, lighting_icon_list, nullptr, 0x1));
ElementHeader* const element_list[] = {&background.header, nullptr};

MouseArea mouse_areas[] = {parent_area(0, 0, 0, 0, help::vertical_speed), end_of_parent(), end_of_list()};

// Swaps the day and lit needles when the panel lighting changes; the value picks the dial image
// (0: an all-black image that lets the day dial show, 1: the lit dial).
double ZT84_CALL lighting_switch(ModuleVariable* v) {
  // Needle visibility changes only when the lighting value changes.
  if (lighting.update(v->value)) {
    show(day_needle.header, !lighting.lit());
    show(lit_needle.header, lighting.lit());
  }
  // Returned every frame so the icon keeps the dial image that matches the current lighting.
  return lighting.lit() ? 1 : 0;
}

// Resetting lets the next lighting value count as a change after reinstallation, so the needles
// are shown or hidden again.
void forget_lighting() { lighting.reset(); }

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Vertical Speed Indicator", 100, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.after_install = &forget_lighting},
};
