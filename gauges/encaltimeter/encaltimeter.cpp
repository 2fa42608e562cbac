// Encoding altimeter: a pointer that turns once per 1000 ft, a counter of three drums
// (ten-thousands, thousands, hundreds) behind windows in the face, a striped flag over the
// counter while the bus is unpowered (in both faces), the barometric setting in millibars and inches of mercury,
// and the setting knob. The face has an unlit and a lit branch; the panel lighting picks one, and
// the lit branch shows what the unlit branch computed in the same frame.

#include <cstdio>
#include <cstdlib>

#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;

// ---- simulator variables and key events ----------------------------------------------------------

ModuleVariable altitude = variable(token::indicated_altitude);

// ---- static state --------------------------------------------------------------------------------

// The drums read the altitude held to what the counter can show.
constexpr int32_t kLowestCounted = -990;
constexpr int32_t kHighestCounted = 49999;

int32_t counted_altitude = 0;
LightingState lighting;
int lit = 0;
double inches = 0;  // the setting in inches of mercury, from the readout in use

// What the unlit branch computed this frame, for its lit twin.
double pointer_value = 0;
double hundreds_value = 0;
double thousands_value = 0;
double ten_thousands_value = 0;

// ---- callbacks -----------------------------------------------------------------------------------

double ZT84_CALL lighting_switch(ModuleVariable* v);
double ZT84_CALL hundreds_x(ModuleVariable*) { return 5.0; }
double ZT84_CALL drum_x(ModuleVariable*) { return 1.0; }
double ZT84_CALL hundreds_drum(ModuleVariable* v);
double ZT84_CALL thousands_drum(ModuleVariable* v);
double ZT84_CALL ten_thousands_drum(ModuleVariable* v);
double ZT84_CALL pointer(ModuleVariable* v);
double ZT84_CALL millibars(double value);
double ZT84_CALL inches_text(double value);
double ZT84_CALL power_flag(ModuleVariable* v);
double ZT84_CALL lit_hundreds_drum(ModuleVariable*) { return hundreds_value; }
double ZT84_CALL lit_thousands_drum(ModuleVariable*) { return thousands_value; }
double ZT84_CALL lit_ten_thousands_drum(ModuleVariable*) { return ten_thousands_value; }
double ZT84_CALL lit_pointer(ModuleVariable*) { return pointer_value; }
double ZT84_CALL lit_millibars(double value);
double ZT84_CALL lit_inches_text(double value);

int32_t ZT84_CALL knob_left(Point* point, uint32_t flags);
int32_t ZT84_CALL knob_right(Point* point, uint32_t flags);

// ---- element tree: the two branches, each listed from its last element back to its head ----------

const FailureRow failures[] = {{failure::electrical, kFailFreeze, 0}, {failure::altimeter, kFailFreeze, 0}, {0, 0, 0}};
const FailureRow no_failures[] = {{0, 0, 0}};
const FailureRow switch_failures[] = {{failure::electrical, kFailZero, 0}, {0, 0, 0}};

constexpr Point kPivot = {153, 153};
constexpr Point kPointerPivot = {5, 5};
constexpr Point kReference = {153, 48};

// One turn of the pointer per 1000 ft, 0 at the top.
constexpr NonlinearityRow kDial[] = {
    {{153, 48}, 0, 0},    {{220, 62}, 100, 0},  {{263, 119}, 200, 0}, {{264, 190}, 300, 0},
    {{223, 248}, 400, 0}, {{157, 272}, 500, 0}, {{90, 250}, 600, 0},  {{46, 193}, 700, 0},
    {{46, 122}, 800, 0},  {{87, 64}, 900, 0},   {{148, 41}, 999, 0},
};
constexpr uint32_t kDialRows = sizeof kDial / sizeof kDial[0];

struct Drum {
  uint32_t id;
  Point position;
  double min_x, max_x, max_y;
  ElementCallback x;
};
constexpr Drum kHundreds = {4352, {155, 75}, 5, 10, 330, &hundreds_x};
constexpr Drum kThousands = {4608, {122, 83}, 0, 0, 392, &drum_x};
constexpr Drum kTenThousands = {4864, {102, 83}, 0, 0, 210, &drum_x};

constexpr MovingImageElement drum(const Drum& d, uint32_t flags, ElementCallback y, ElementHeader* const* next) {
  return moving_element(element_header(kMovingImage, d.id, d.position, {0, 0}, next, failures, flags),
                        {variable(), d.x}, d.min_x, d.max_x, {variable(token::indicated_altitude), y}, 0, d.max_y);
}

constexpr StringElement readout(Point position, uint32_t flags, int32_t token, StringCallback callback,
                                uint32_t colour, ElementHeader* const* next) {
  return string_element(element_header(kString, 0xFFFFFFFF, position, {0, 0}, next, failures, flags),
                        variable(token), callback, {70, 35}, colour, {"MS Serif", 400}, 5);
}

constexpr NeedleElement needle(uint32_t flags, ElementCallback callback, ElementHeader* const* next) {
  return needle_element(element_header(kNeedle, 4176, kPivot, kPointerPivot, next, failures, flags),
                        variable(token::indicated_altitude), callback, kReference, kDial, kDialRows);
}

constexpr uint32_t kUnlitText = 0xE3E3E3;
constexpr uint32_t kLitText = 0x969696;
constexpr Point kMillibarBox = {75, 195};
constexpr Point kInchesBox = {167, 195};

// Lit branch: 10 to 16. It has its power flag too: at night an unpowered altimeter shows it as
// by day, not a counter that looks alive.
NeedleElement lit_pointer_needle = needle(0x87, &lit_pointer, nullptr);
ElementHeader* const after_lit_flag[] = {&lit_pointer_needle.header, nullptr};
IconElement lit_flag = icon_element(element_header(kIcon, 5125, {98, 83}, {0, 0}, after_lit_flag, no_failures, 0x7),
                                    variable(token::electrical_power), &power_flag, 2);
ElementHeader* const after_14[] = {&lit_flag.header, nullptr};
StringElement lit_inches_readout = readout(kInchesBox, 0x7, token::baro_setting_inches, &lit_inches_text, kLitText, after_14);
ElementHeader* const after_13[] = {&lit_inches_readout.header, nullptr};
StringElement lit_millibar_readout = readout(kMillibarBox, 0x7, token::baro_setting, &lit_millibars, kLitText, after_13);
ElementHeader* const after_12[] = {&lit_millibar_readout.header, nullptr};
MovingImageElement lit_ten_thousands = drum(kTenThousands, 0x7, &lit_ten_thousands_drum, after_12);
ElementHeader* const after_11[] = {&lit_ten_thousands.header, nullptr};
MovingImageElement lit_thousands = drum(kThousands, 0x7, &lit_thousands_drum, after_11);
ElementHeader* const after_10[] = {&lit_thousands.header, nullptr};
MovingImageElement lit_hundreds = drum(kHundreds, 0x7, &lit_hundreds_drum, after_10);  // lit branch head

// Unlit branch: 3 to 9.
NeedleElement pointer_needle = needle(0x83, &pointer, nullptr);
ElementHeader* const after_8[] = {&pointer_needle.header, nullptr};
IconElement flag = icon_element(element_header(kIcon, 5125, {98, 83}, {0, 0}, after_8, no_failures, 0x3),
                                variable(token::electrical_power), &power_flag, 2);
ElementHeader* const after_7[] = {&flag.header, nullptr};
StringElement inches_readout = readout(kInchesBox, 0x8003, token::baro_setting_inches, &inches_text, kUnlitText, after_7);
ElementHeader* const after_6[] = {&inches_readout.header, nullptr};
StringElement millibar_readout = readout(kMillibarBox, 0x8003, token::baro_setting, &millibars, kUnlitText, after_6);
ElementHeader* const after_5[] = {&millibar_readout.header, nullptr};
MovingImageElement ten_thousands = drum(kTenThousands, 0x3, &ten_thousands_drum, after_5);
ElementHeader* const after_4[] = {&ten_thousands.header, nullptr};
MovingImageElement thousands = drum(kThousands, 0x3, &thousands_drum, after_4);
ElementHeader* const after_3[] = {&thousands.header, nullptr};
MovingImageElement hundreds = drum(kHundreds, 0x3, &hundreds_drum, after_3);  // unlit branch head

ElementHeader* const branches[] = {&hundreds.header, &lit_hundreds.header, nullptr};
IconElement lighting_icon = icon_element(element_header(kIcon, 8192, {0, 0}, {0, 0}, branches, switch_failures, 0x7),
                                         variable(token::panel_lighting), &lighting_switch, 2);
ElementHeader* const after_background[] = {&lighting_icon.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, 4096, {0, 0}, {0, 0}, after_background, nullptr, 0x3));
ElementHeader* const element_list[] = {&background.header, nullptr};

// The setting knob at the lower right: its left half turns the setting down, its right half up.
MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0, help::altimeter),
    parent_area(245, 245, 50, 50, help::baro_knob),
    child_area(0, 0, 25, 50, kCursorDecrease, kMouseKnob, 0, &knob_left),
    child_area(25, 0, 25, 50, kCursorIncrease, kMouseKnob, 0, &knob_right),
    end_of_parent(),
    end_of_parent(),
    end_of_list(),
};

// ---- lighting ------------------------------------------------------------------------------------

void show_branch(ElementHeader& head, bool shown) {
  if (shown) clear_flags(head, kImageSubtreeHidden);
  else set_flags(head, kImageSubtreeHidden);
}

void show_lit(bool on) {
  show_branch(hundreds.header, !on);
  show_branch(lit_hundreds.header, on);
  lit = on ? 1 : 0;
}

// An installed gauge starts unlit and acts on the first frame's lighting, whatever it was shown
// with before a kill.
void after_install() {
  show_lit(false);
  lighting.reset();
}

// The value picks the face: 0 the lit face over the background, 1 a single pixel that leaves the
// unlit background in view.
double ZT84_CALL lighting_switch(ModuleVariable* v) {
  if (lighting.update(v->value)) show_lit(lighting.lit());
  return lighting.lit() ? 0 : 1;
}

// ---- update routine ------------------------------------------------------------------------------

void before_update() {
  lookup(altitude);
  int32_t a = trunc_i32(altitude.value);
  counted_altitude = a < kLowestCounted ? kLowestCounted : (a > kHighestCounted ? kHighestCounted : a);
}

// ---- pointer and drums ---------------------------------------------------------------------------

// The hundreds of feet, 0..999 for any altitude, negative ones included.
double ZT84_CALL pointer(ModuleVariable* v) {
  int32_t k = trunc_i32(v->value);
  pointer_value = ((k % 1000) + 1000) % 1000;
  return pointer_value;
}

// Cells of 30 pixels: 000 at 313, 900 at 43; within each hundred the strip rolls continuously
// toward the next one.
double ZT84_CALL hundreds_drum(ModuleVariable*) {
  int32_t s = counted_altitude % 1000;
  int32_t u = s % 100;
  int32_t h = std::abs(s / 100);
  int32_t c = std::abs(trunc_i32(u * 0.2929292929677584));
  hundreds_value = 30 * (9 - h) + 43 - c;
  return hundreds_value;
}

// Cells of 35 pixels: digit t at 372 - 35t; the strip rolls in the last 99 ft of each thousand.
double ZT84_CALL thousands_drum(ModuleVariable*) {
  int32_t r = std::abs(counted_altitude % 10000);
  int32_t s = r % 1000;
  int32_t t = r / 1000;
  int32_t c = trunc_i32((s % 100) * 0.3434343434204673);
  thousands_value = 35 * (9 - t) + 57 - (s > 900 ? c : 0);
  return thousands_value;
}

// Cells of 35 pixels: 5 at 1 down to 1 at 141, the hatched zero at 176, the minus sign at 210.
// The strip rolls in the last 99 ft of each ten thousand, and from the hatched cell toward the
// minus sign between -3 and -99 ft.
double ZT84_CALL ten_thousands_drum(ModuleVariable* v) {
  int32_t b = trunc_i32(v->value);
  if (b < -99) {
    ten_thousands_value = 210;
    return ten_thousands_value;
  }
  int32_t r1 = b % 100000;
  int32_t r2 = r1 % 10000;
  int32_t t = r1 / 10000;
  int32_t c = trunc_i32((r2 % 100) * 0.3434343434204673);
  ten_thousands_value = 35 * (5 - t) + 1 - (r2 > 9900 || c < 0 ? c : 0);
  return ten_thousands_value;
}

double ZT84_CALL power_flag(ModuleVariable*) { return block().get(field::bus_powered) != 0 ? 1 : 0; }

// ---- barometric readouts -------------------------------------------------------------------------

constexpr double kInchesPerMillibar = 0.0009869232667160128;  // 1 / 1013.25, applied after 29.92

// Texts are cut to the readout's width: char_count characters and the terminating NUL.
template <typename... Args>
void write(StringElement& readout, const char* format, Args... args) {
  if (readout.text != nullptr)
    std::snprintf(readout.text, static_cast<std::size_t>(readout.char_count) + 1, format, args...);
}

double write_millibars(StringElement& readout, double m) {
  write(readout, "%4ld", static_cast<long>(trunc_i32(m)));
  inches = m * 29.92 * kInchesPerMillibar;
  return m;
}

// Inches and hundredths; the hundredths from the remainder's size, so that a negative setting
// reads -29.91 and not -29.-91.
void write_inches(StringElement& readout) {
  int32_t k = trunc_i32(inches * 100.0);
  int32_t whole = k / 100, hundredths = std::abs(k % 100);
  if (k < 0 && whole == 0) write(readout, "-0.%02d", static_cast<int>(hundredths));
  else write(readout, "%02d.%02d", static_cast<int>(whole), static_cast<int>(hundredths));
}

double blank(StringElement& readout) {
  write(readout, "%s", "");
  return 0;
}

// Each readout writes while its branch is in use and stays empty otherwise; the inches follow the
// millibars of the same branch in the same frame.
double ZT84_CALL millibars(double value) {
  if (lit != 0) {
    inches = 0;
    return blank(millibar_readout);
  }
  return write_millibars(millibar_readout, value);
}

double ZT84_CALL inches_text(double value) {
  if (lit != 0) return blank(inches_readout);
  write_inches(inches_readout);
  return value;
}

double ZT84_CALL lit_millibars(double value) {
  if (lit != 1) {
    inches = 0;
    return blank(lit_millibar_readout);
  }
  return write_millibars(lit_millibar_readout, value);
}

double ZT84_CALL lit_inches_text(double value) {
  if (lit != 1) return blank(lit_inches_readout);
  write_inches(lit_inches_readout);
  return value;
}

// ---- setting knob --------------------------------------------------------------------------------

int32_t ZT84_CALL knob_left(Point*, uint32_t) {
  if (block().get(field::bus_powered) != 0) send_key_event(event::baro_dec, 1);
  return 0;
}

int32_t ZT84_CALL knob_right(Point*, uint32_t) {
  if (block().get(field::bus_powered) != 0) send_key_event(event::baro_inc, 1);
  return 0;
}

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Bendix/King KEA-346 Encoding Altimeter", 120, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.after_install = &after_install, .before_update = &before_update},
};
