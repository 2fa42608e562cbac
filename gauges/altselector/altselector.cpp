// Altitude selector: the preset altitude (or, with the knob pulled, the preset vertical speed)
// for the autopilot's altitude capture, on a five-digit seven-segment display, with the ARM,
// ALERT and CAPT lights. The presets live in the simulator: the knob only asks it to step them.
// The selector's mode and the blink of its display live in the shared state block, so they
// outlast the gauge; the blink runs on the wall clock.

#include <cmath>
#include <cstdint>

#include "zt84/module.h"
#include "zt84/platform.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;

// ---- simulator variables and key events ----------------------------------------------------------

// Limits beyond which the knob asks for no further step.
constexpr double kHighestAltitude = 50000;
constexpr double kLowestAltitude = 100;
constexpr double kFastestSpeed = 5000;

// Seconds that the vertical-speed display stays steady after the mode is entered or the knob
// turned.
constexpr uint32_t kSteadySeconds = 5;

ModuleVariable selected_altitude = variable(token::selected_altitude);
ModuleVariable selected_speed = variable(token::selected_vertical_speed);
ModuleVariable altitude = variable(token::indicated_altitude);

// ---- static state --------------------------------------------------------------------------------

double preset_altitude = 0;  // A: the selected altitude, its halves counted upward
double preset_speed = 0;     // V
double current_altitude = 0; // H
int armed = 0;               // token 108 as the ARM light last saw it

// ---- the shared block and the clock --------------------------------------------------------------

bool speed_mode() { return block().get(field::altsel_vs_mode) == 1; }
bool blanked() { return block().get(field::altsel_blanked) != 0; }

// The wall clock as the block keeps it: the low 32 bits of the seconds. Differences are taken as
// unsigned 32-bit numbers, which stay right when the seconds pass 2^31 or wrap.
uint32_t now() { return static_cast<uint32_t>(static_cast<uint64_t>(platform::wall_clock_seconds())); }
uint32_t seconds_since(int32_t stamp) { return now() - static_cast<uint32_t>(stamp); }
int32_t stamp_now() { return static_cast<int32_t>(now()); }

// ---- callbacks -----------------------------------------------------------------------------------

double ZT84_CALL blink_step(ModuleVariable* v);
double ZT84_CALL display_window(ModuleVariable* v);
double ZT84_CALL knob(ModuleVariable* v);
double ZT84_CALL ten_thousands(ModuleVariable* v);
double ZT84_CALL thousands(ModuleVariable* v);
double ZT84_CALL hundreds(ModuleVariable* v);
double ZT84_CALL tens(ModuleVariable* v);
double ZT84_CALL units_zero(ModuleVariable* v);
double ZT84_CALL direction_arrow(ModuleVariable* v);
double ZT84_CALL unit_label(ModuleVariable* v);
double ZT84_CALL capture_light(ModuleVariable* v);
double ZT84_CALL alert_light(ModuleVariable* v);
double ZT84_CALL arm_light(ModuleVariable* v);

int32_t ZT84_CALL raise_click(Point* point, uint32_t flags);
int32_t ZT84_CALL lower_click(Point* point, uint32_t flags);
int32_t ZT84_CALL mode_click(Point* point, uint32_t flags);
int32_t ZT84_CALL arm_click(Point* point, uint32_t flags);

// ---- element tree --------------------------------------------------------------------------------

const FailureRow failures[] = {{failure::electrical, kFailHide, 0}, {failure::avionics, kFailHide, 0}, {0, 0, 0}};

constexpr IconElement icon(uint32_t id, Point position, uint32_t flags, ElementCallback callback, int32_t images,
                           const FailureRow* failure_list = failures, int32_t token = 0,
                           ElementHeader* const* next = nullptr) {
  return icon_element(element_header(kIcon, id, position, {0, 0}, next, failure_list, flags), variable(token),
                      callback, images);
}

// The display window's children, in drawing order.
IconElement knob_icon = icon(5250, {206, 46}, 0x3, &knob, 2, nullptr);
IconElement ten_thousands_digit = icon(8192, {83, 55}, 0x6, &ten_thousands, 12);
IconElement thousands_digit = icon(8192, {102, 55}, 0x6, &thousands, 11);
IconElement hundreds_digit = icon(8192, {130, 55}, 0x6, &hundreds, 11);
IconElement tens_digit = icon(8192, {149, 55}, 0x6, &tens, 11);
IconElement units_digit = icon(8192, {168, 55}, 0x6, &units_zero, 2);
IconElement arrow_icon = icon(5010, {70, 55}, 0x7, &direction_arrow, 3);
IconElement unit_icon = icon(5100, {149, 87}, 0x6, &unit_label, 3);
IconElement capt_icon = icon(5400, {100, 87}, 0x6, &capture_light, 2);
IconElement alert_icon = icon(5150, {115, 38}, 0x6, &alert_light, 2);
IconElement arm_icon = icon(5300, {26, 81}, 0x7, &arm_light, 2, failures, token::altitude_armed);
ElementHeader* const window_children[] = {
    &knob_icon.header,  &ten_thousands_digit.header, &thousands_digit.header, &hundreds_digit.header,
    &tens_digit.header, &units_digit.header,         &arrow_icon.header,      &unit_icon.header,
    &capt_icon.header,  &alert_icon.header,          &arm_icon.header,        nullptr};

IconElement window_icon = icon(5000, {71, 33}, 0x6, &display_window, 2, failures, 0, window_children);
ElementHeader* const after_ticker[] = {&window_icon.header, nullptr};

// A single undrawn pixel whose callback runs the blink once per frame, before the display.
IconElement ticker = icon(5350, {71, 33}, 0x3, &blink_step, 1, failures, 0, after_ticker);
ElementHeader* const after_background[] = {&ticker.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, 4096, {0, 0}, {0, 0}, after_background, nullptr, 0x1, 1));
ElementHeader* const element_list[] = {&background.header, nullptr};

// The concentric knob: turned by clicks below or above its middle, pulled by a click on it.
MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0),
    child_area(198, 85, 62, 41, kCursorIncrease, kMouseKnob, 0, &raise_click),
    child_area(198, 14, 62, 39, kCursorDecrease, kMouseKnob, 0, &lower_click),
    child_area(198, 53, 62, 32, kCursorHand, kMouseKnob, 0, &mode_click),
    child_area(25, 82, 25, 15, kCursorHand, kMousePress, 0, &arm_click),
    end_of_parent(),
    end_of_list(),
};

// ---- update routine: the presets and the altitude, before the element update ---------------------

double refreshed(ModuleVariable& v) {
  lookup(v);
  return v.value;
}

void before_update() {
  // A non-negative preset counts as its nearest whole foot, halves upward; A keeps its fraction.
  double a = refreshed(selected_altitude);
  preset_altitude = a - trunc_i32(a) >= 0.5 ? a + 1 : a;
  preset_speed = refreshed(selected_speed);
  current_altitude = refreshed(altitude);
}

// ---- blink ---------------------------------------------------------------------------------------

void stop_blinking() {
  Block b = block();
  b.set(field::altsel_blink_time, int32_t{0});
  b.set(field::altsel_blanked, uint8_t{0});
}

// In vertical-speed mode the display stays steady for five whole seconds after the mode is entered
// or the knob turned, then goes dark and lit again each time the second changes.
double ZT84_CALL blink_step(ModuleVariable*) {
  Block b = block();
  if (!speed_mode() || seconds_since(b.get(field::altsel_vs_time)) <= kSteadySeconds) {
    stop_blinking();
    return 0;
  }
  int32_t last_step = b.get(field::altsel_blink_time);
  if (last_step == 0) {
    b.set(field::altsel_blanked, uint8_t{1});
    b.set(field::altsel_blink_time, stamp_now());
  } else if (seconds_since(last_step) != 0) {
    b.set(field::altsel_blanked, static_cast<uint8_t>(b.get(field::altsel_blanked) == 0 ? 1 : 0));
    b.set(field::altsel_blink_time, stamp_now());
  }
  return 0;
}

// ---- display -------------------------------------------------------------------------------------

// The image of digit d.
constexpr double digit_image(int32_t d) { return d + 1; }
constexpr double kBlank = 0;
constexpr double kMinusSign = 11;

// The digit of x at place value p, blank in the leading positions.
double place_digit(double x, double p) {
  if (!(x >= p)) return kBlank;
  return digit_image(trunc_i32(x / p) % 10);
}

// What the middle digits show: the selected altitude, or the selected vertical speed's size.
double displayed() { return speed_mode() ? std::fabs(preset_speed) : preset_altitude; }

double ZT84_CALL display_window(ModuleVariable*) { return blanked() ? 0 : 1; }

double ZT84_CALL knob(ModuleVariable*) { return speed_mode() ? 1 : 0; }

double ZT84_CALL ten_thousands(ModuleVariable*) {
  if (blanked()) return kBlank;
  if (speed_mode()) return preset_speed < 0 ? kMinusSign : kBlank;
  return preset_altitude >= 10000 ? digit_image(trunc_i32(preset_altitude * 0.0001) % 10) : kBlank;
}

double ZT84_CALL thousands(ModuleVariable*) { return blanked() ? kBlank : place_digit(displayed(), 1000); }
double ZT84_CALL hundreds(ModuleVariable*) { return blanked() ? kBlank : place_digit(displayed(), 100); }
double ZT84_CALL tens(ModuleVariable*) { return blanked() ? kBlank : place_digit(displayed(), 10); }

// The last position always reads 0.
double ZT84_CALL units_zero(ModuleVariable*) { return blanked() ? kBlank : digit_image(0); }

double ZT84_CALL direction_arrow(ModuleVariable*) {
  if (blanked()) return 0;
  if (preset_speed > 0) return 1;
  if (preset_speed < 0) return 2;
  return 0;
}

double ZT84_CALL unit_label(ModuleVariable*) {
  if (blanked()) return 0;
  return speed_mode() ? 2 : 1;  // "FT/Min" : "FT"
}

// ---- alerting ------------------------------------------------------------------------------------

// How far the aircraft is from the selected altitude; the lights read the ARM flag of the previous
// frame, since the ARM light comes after them.
double distance_to_preset() { return std::fabs(preset_altitude - current_altitude); }

double ZT84_CALL capture_light(ModuleVariable*) {
  return !blanked() && armed == 1 && distance_to_preset() < 200 ? 1 : 0;
}

double ZT84_CALL alert_light(ModuleVariable*) {
  double d = distance_to_preset();
  return !blanked() && armed == 1 && d >= 200 && d <= 1000 ? 1 : 0;
}

double ZT84_CALL arm_light(ModuleVariable* v) {
  armed = v->value != 0.0 ? 1 : 0;
  return armed;
}

// ---- clicks --------------------------------------------------------------------------------------

bool powered() { return block().get(field::bus_powered) != 0; }

// A knob turn in vertical-speed mode restarts the steady period, whether or not a step was asked.
void speed_knob_turned() { block().set(field::altsel_vs_time, stamp_now()); }

int32_t ZT84_CALL raise_click(Point*, uint32_t) {
  if (!powered()) return 0;
  if (!speed_mode()) {
    if (preset_altitude < kHighestAltitude) send_key_event(event::alt_sel_inc, 1);
  } else {
    if (preset_speed < kFastestSpeed) send_key_event(event::vs_sel_inc, 1);
    speed_knob_turned();
  }
  return 0;
}

int32_t ZT84_CALL lower_click(Point*, uint32_t) {
  if (!powered()) return 0;
  if (!speed_mode()) {
    if (preset_altitude > kLowestAltitude) send_key_event(event::alt_sel_dec, 1);
  } else {
    if (preset_speed > -kFastestSpeed) send_key_event(event::vs_sel_dec, 1);
    speed_knob_turned();
  }
  return 0;
}

// Pulling or pushing the knob switches the mode, powered or not. Only the press counts: the area
// also hears the repeats of a held button, which must not flip the mode back and forth.
int32_t ZT84_CALL mode_click(Point*, uint32_t flags) {
  if ((flags & kMousePress) == 0) return 0;
  Block b = block();
  uint8_t mode = b.get(field::altsel_vs_mode) == 0 ? 1 : 0;
  b.set(field::altsel_vs_mode, mode);
  b.set(field::altsel_vs_time, mode == 1 ? stamp_now() : int32_t{0});
  return 0;
}

int32_t ZT84_CALL arm_click(Point*, uint32_t) {
  if (powered()) send_key_event(event::alt_arm, 1);
  return 0;
}

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Bendix/King KAS-297C Altitude Selector", 120, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.before_update = &before_update},
};
