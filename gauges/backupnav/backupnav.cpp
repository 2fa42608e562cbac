// Stand-by VOR indicator for the first navigation receiver: a compass card that turns with the
// selected course, a hanging course deviation needle, a glide-slope needle, to/from and glide-slope
// windows, and the course knob. The moving parts exist as a day and a lit branch. The needles have
// no callbacks: their calibration tables place them.

#include <cstring>

#include "layout.h"
#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;
namespace bn = backupnav;

LightingState lighting;

double ZT84_CALL lighting_switch(ModuleVariable* v);
double ZT84_CALL to_from(ModuleVariable* v);
double ZT84_CALL glide_slope_window(ModuleVariable* v);

// ---- calibration tables -------------------------------------------------------------------------

template <std::size_t N>
struct Table {
  NonlinearityRow rows[N];
};

template <std::size_t N>
constexpr Table<N> table(const bn::Row (&rows)[N]) {
  Table<N> t{};
  for (std::size_t i = 0; i < N; ++i) t.rows[i] = NonlinearityRow{{rows[i].x, rows[i].y}, rows[i].value, 0.0};
  return t;
}

constexpr auto deviation_table = table(bn::kDeviationRows);
constexpr auto glide_slope_table = table(bn::kGlideSlopeRows);

// ---- element tree, from the last element back to the background --------------------------------

const FailureRow lighting_failures[] = {{failure::electrical, kFailZero, 0}, {0, 0, 0}};
const FailureRow window_failures[] = {{failure::electrical, kFailZero, 0}, {failure::avionics, kFailZero, 0}, {failure::nav_receiver, kFailZero, 0}, {0, 0, 0}};
const FailureRow needle_failures[] = {{failure::electrical, kFailFreeze, 0}, {failure::avionics, kFailFreeze, 0}, {failure::nav_receiver, kFailFreeze, 0}, {0, 0, 0}};

constexpr Point kFaceCentre = {bn::kCentre, bn::kCentre};

constexpr SpriteElement card(uint32_t id, ElementHeader* const* next, uint32_t flags) {
  return sprite_element(element_header(kSprite, id, {0, 0}, kFaceCentre, next, nullptr, flags), {}, 0.0, {}, 0.0,
                        {variable(token::nav1_course), nullptr}, 1.0, 127, 0);
}

constexpr IconElement to_from_window(ElementHeader* const* next, uint32_t flags) {
  return icon_element(element_header(kIcon, 0x1220, {bn::kToFromX, bn::kToFromY}, {0, 0}, next, window_failures, flags),
                      variable(token::nav1_to_from), &to_from, 3);
}

constexpr IconElement glide_slope_flag(ElementHeader* const* next, uint32_t flags) {
  return icon_element(
      element_header(kIcon, 0x1300, {bn::kGlideSlopeX, bn::kGlideSlopeY}, {0, 0}, next, window_failures, flags),
      variable(token::glide_slope_valid), &glide_slope_window, 2);
}

constexpr NeedleElement deviation_needle(ElementHeader* const* next, uint32_t flags) {
  return needle_element(element_header(kNeedle, 0x1170, {bn::kDeviationPivotX, bn::kDeviationPivotY}, {0, 1}, next,
                                       needle_failures, flags),
                        variable(token::nav1_deviation), nullptr, {127, 190}, deviation_table.rows, 3);
}

constexpr NeedleElement glide_slope_needle(uint32_t flags) {
  return needle_element(element_header(kNeedle, 0x1150, {bn::kGlideSlopePivotX, bn::kGlideSlopePivotY}, {0, 1},
                                       nullptr, needle_failures, flags),
                        variable(token::glide_slope_deviation), nullptr, {200, 130}, glide_slope_table.rows, 3);
}

// The lit branch: card, to/from window, glide-slope window, deviation and glide-slope needles.
NeedleElement lit_glide_slope_needle = glide_slope_needle(0x86);
ElementHeader* const after_lit_deviation[] = {&lit_glide_slope_needle.header, nullptr};
NeedleElement lit_deviation_needle = deviation_needle(after_lit_deviation, 0x86);
ElementHeader* const after_lit_glide_slope[] = {&lit_deviation_needle.header, nullptr};
IconElement lit_glide_slope = glide_slope_flag(after_lit_glide_slope, 0x7);
ElementHeader* const after_lit_to_from[] = {&lit_glide_slope.header, nullptr};
IconElement lit_to_from = to_from_window(after_lit_to_from, 0x7);
ElementHeader* const after_lit_card[] = {&lit_to_from.header, nullptr};
SpriteElement lit_card = card(0x1400, after_lit_card, 0x7);

// The day branch, alike.
NeedleElement day_glide_slope_needle = glide_slope_needle(0x82);
ElementHeader* const after_day_deviation[] = {&day_glide_slope_needle.header, nullptr};
NeedleElement day_deviation_needle = deviation_needle(after_day_deviation, 0x82);
ElementHeader* const after_day_glide_slope[] = {&day_deviation_needle.header, nullptr};
IconElement day_glide_slope = glide_slope_flag(after_day_glide_slope, 0x3);
ElementHeader* const after_day_to_from[] = {&day_glide_slope.header, nullptr};
IconElement day_to_from = to_from_window(after_day_to_from, 0x3);
ElementHeader* const after_day_card[] = {&day_to_from.header, nullptr};
SpriteElement day_card = card(0x1100, after_day_card, 0x3);

ElementHeader* const branches[] = {&day_card.header, &lit_card.header, nullptr};

// Its only image is a black pixel that draws nothing.
IconElement lighting_icon =
    icon_element(element_header(kIcon, 0x1405, {0, 0}, {0, 0}, branches, lighting_failures, 0x3),
                 variable(token::panel_lighting), &lighting_switch, 1);
ElementHeader* const after_face[] = {&lighting_icon.header, nullptr};

// The face is also the day card's mask (0x1100 + 3).
StaticImageElement face =
    static_element(element_header(kStaticImage, 0x1103, {0, 0}, {0, 0}, after_face, nullptr, 0x1));
ElementHeader* const element_list[] = {&face.header, nullptr};

// ---- mouse areas: the course knob sends the host's course events --------------------------------

MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0, help::backup_nav_knob),
    child_area(bn::kKnobLeft, bn::kKnobTop, bn::kKnobHalfWidth, bn::kKnobHeight, kCursorDecrease, kMouseKnob, event::course_dec),
    child_area(bn::kKnobLeft + bn::kKnobHalfWidth, bn::kKnobTop, bn::kKnobHalfWidth, bn::kKnobHeight, kCursorIncrease, kMouseKnob, event::course_inc),
    end_of_parent(),
    end_of_list(),
};

// ---- callbacks ----------------------------------------------------------------------------------

// Shows the day or the lit branch when the panel lighting changes.
double ZT84_CALL lighting_switch(ModuleVariable* v) {
  if (lighting.update(v->value)) {
    if (lighting.lit()) {
      set_flags(day_card.header, kImageSubtreeHidden);
      clear_flags(lit_card.header, kImageSubtreeHidden);
    } else {
      set_flags(lit_card.header, kImageSubtreeHidden);
      clear_flags(day_card.header, kImageSubtreeHidden);
    }
  }
  return 0;
}

// The to/from state is a whole number; a state that names no image shows the flag.
double ZT84_CALL to_from(ModuleVariable* v) {
  const int32_t state = read_whole(*v);
  return state >= 0 && state <= 2 ? state : 0;
}

// 1 shows "GS"; anything else the flag.
double ZT84_CALL glide_slope_window(ModuleVariable* v) { return trunc_i32(v->value) == 1 ? 1 : 0; }

void forget_lighting() { lighting.reset(); }

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Stand By VOR 1", 100, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.after_install = &forget_lighting, .kill_elements_first = true},
};
