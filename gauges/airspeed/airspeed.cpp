// Airspeed indicator: a 0 to 350 kt dial with the airspeed needle, the striped maximum-speed needle
// and the speed index, each with a day and a lit twin, and the two-way knob that sets the index.

#include "calibration.h"
#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;

constexpr double kTopKnots = airspeed::kTopKnots;
constexpr double kMaximumSpeedUnitsPerKnot = 128;
constexpr int32_t kIndexStep = 10;

// ---- calibration tables: the speed table, the same points at 128 units per knot, the index ------

struct Table {
  NonlinearityRow rows[airspeed::kRows];
};

constexpr Table make_table(double value_scale, bool index_points) {
  Table t{};
  for (int i = 0; i < airspeed::kRows; ++i) {
    const auto& r = airspeed::kDialRows[i];
    Point p = index_points ? Point{r.index_x, r.index_y} : Point{r.speed_x, r.speed_y};
    t.rows[i] = NonlinearityRow{p, r.knots * value_scale, 0.0};
  }
  return t;
}
constexpr Table speed_table = make_table(1, false);
constexpr Table maximum_speed_table = make_table(kMaximumSpeedUnitsPerKnot, false);
constexpr Table index_table = make_table(1, true);

// ---- state --------------------------------------------------------------------------------------

LightingState lighting;
double held_maximum_speed = 0;  // in 1/128 knot; kept while the bus is unpowered
ModuleVariable speed_index = variable(token::speed_index);  // read by the knob

// ---- element tree, from the last element back to the background ---------------------------------

double ZT84_CALL lighting_switch(ModuleVariable* v);
double ZT84_CALL index_needle(ModuleVariable* v);
double ZT84_CALL maximum_speed_needle(ModuleVariable* v);
double ZT84_CALL airspeed_needle(ModuleVariable* v);

const FailureRow lighting_failures[] = {{failure::electrical, kFailZero, 0}, {0, 0, 0}};
const FailureRow speed_failures[] = {{failure::static_port, kFailFreeze, 0}, {failure::pitot, kFailFreeze, 0}, {0, 0, 0}};

constexpr Point kPivot = {airspeed::kPivotX, airspeed::kPivotY};
constexpr uint32_t kDay = 0x83;
constexpr uint32_t kLit = kImageHidden | 0x87;  // the lit twins start hidden

constexpr NeedleElement needle(uint32_t id, Point pivot, ElementHeader* const* next, const FailureRow* failures,
                               uint32_t flags, int32_t token, ElementCallback callback, Point reference,
                               const Table& table, int32_t rate_limit) {
  return needle_element(element_header(kNeedle, id, kPivot, pivot, next, failures, flags), variable(token), callback,
                        reference, table.rows, airspeed::kRows, rate_limit);
}

NeedleElement lit_airspeed = needle(0x1100, {9, 8}, nullptr, speed_failures, kLit, token::indicated_airspeed, &airspeed_needle,
                                    {101, 21}, speed_table, 10);
ElementHeader* const after_day_airspeed[] = {&lit_airspeed.header, nullptr};
NeedleElement day_airspeed = needle(0x1100, {9, 8}, after_day_airspeed, speed_failures, kDay, token::indicated_airspeed,
                                    &airspeed_needle, {101, 21}, speed_table, 10);
ElementHeader* const after_lit_maximum[] = {&day_airspeed.header, nullptr};

NeedleElement lit_maximum = needle(0x1200, {9, 8}, after_lit_maximum, speed_failures, kLit, token::maximum_speed,
                                   &maximum_speed_needle, {101, 21}, maximum_speed_table, 5);
ElementHeader* const after_day_maximum[] = {&lit_maximum.header, nullptr};
NeedleElement day_maximum = needle(0x1200, {9, 8}, after_day_maximum, speed_failures, kDay, token::maximum_speed,
                                   &maximum_speed_needle, {101, 21}, maximum_speed_table, 5);
ElementHeader* const after_lit_index[] = {&day_maximum.header, nullptr};

NeedleElement lit_index = needle(0x1300, {0, 9}, after_lit_index, nullptr, kLit, token::speed_index, &index_needle,
                                 {101, 13}, index_table, 0);
ElementHeader* const after_day_index[] = {&lit_index.header, nullptr};
NeedleElement day_index = needle(0x1300, {0, 9}, after_day_index, nullptr, kDay, token::speed_index, &index_needle,
                                 {101, 13}, index_table, 0);
ElementHeader* const after_lighting[] = {&day_index.header, nullptr};

// Image 0 (0x1010) is the lit dial, image 1 (0x1013) a black pixel that lets the day dial show.
IconElement lighting_icon = icon_element(
    element_header(kIcon, 0x1010, {0, 0}, {0, 0}, after_lighting, lighting_failures, 0x7), variable(token::panel_lighting),
    &lighting_switch, 2);
ElementHeader* const after_background[] = {&lighting_icon.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, 0x1000, {0, 0}, {0, 0}, after_background, nullptr, 0x1));
ElementHeader* const element_list[] = {&background.header, nullptr};

// ---- mouse areas: the index knob, decrease on its left half, increase on its right --------------

int32_t ZT84_CALL index_down(Point* point, uint32_t mouse_flags);
int32_t ZT84_CALL index_up(Point* point, uint32_t mouse_flags);

MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0, help::airspeed_index_knob),
    child_area(1, 164, 20, 28, kCursorDecrease, kMouseKnob, 0, &index_down),
    child_area(21, 164, 20, 28, kCursorIncrease, kMouseKnob, 0, &index_up),
    end_of_parent(),
    end_of_list(),
};

// ---- callbacks ----------------------------------------------------------------------------------

// Swaps the three day needles for their lit twins when the panel lighting changes; the value picks
// the dial image.
double ZT84_CALL lighting_switch(ModuleVariable* v) {
  if (lighting.update(v->value)) {
    for (NeedleElement* day : {&day_index, &day_maximum, &day_airspeed}) show(day->header, !lighting.lit());
    for (NeedleElement* lit : {&lit_index, &lit_maximum, &lit_airspeed}) show(lit->header, lighting.lit());
  }
  return lighting.lit() ? 0 : 1;
}

// The needles' values stay within the dial: below 0 and above 350 kt the tables have no rows.
double ZT84_CALL airspeed_needle(ModuleVariable* v) {
  if (block().get(field::bus_powered) == 0) return 0;
  return clamp_value(v->value, 0, kTopKnots);
}

// Follows the maximum allowed speed while the bus is powered and holds it while unpowered; the
// first value is taken even without power.
double ZT84_CALL maximum_speed_needle(ModuleVariable* v) {
  if (block().get(field::bus_powered) != 0 || held_maximum_speed == 0)
    held_maximum_speed = clamp_value(v->value, 0, kTopKnots * kMaximumSpeedUnitsPerKnot);
  return held_maximum_speed;
}

double ZT84_CALL index_needle(ModuleVariable* v) { return clamp_value(v->value, 0, kTopKnots); }

// The knob moves the index 10 kt a step from where the simulator has it now, within 0 to 350 kt.
int32_t current_index() {
  lookup(speed_index);
  return trunc_i32(speed_index.value);
}

int32_t ZT84_CALL index_up(Point*, uint32_t) {
  int32_t knots = current_index();
  if (knots <= kTopKnots - kIndexStep) send_key_event(event::speed_index_set, static_cast<uint32_t>(knots + kIndexStep));
  return 0;
}

int32_t ZT84_CALL index_down(Point*, uint32_t) {
  int32_t knots = current_index();
  if (knots >= kIndexStep) send_key_event(event::speed_index_set, static_cast<uint32_t>(knots - kIndexStep));
  return 0;
}

// ---- routines' extra steps ----------------------------------------------------------------------

void initialize_speed_index() { services().initialize_variable(&speed_index); }

void forget_lighting() { lighting.reset(); }

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("350 KTS Airspeed Indicator", 57, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.before_initialize = &initialize_speed_index, .after_install = &forget_lighting},
};
