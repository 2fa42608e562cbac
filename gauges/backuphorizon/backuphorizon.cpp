// Standby attitude indicator: a bank ring and a pitch ball that turn with bank, the ball also
// moving with pitch, behind an aircraft symbol that a two-way knob raises and lowers. Everything
// below the lighting switch is drawn twice, as a day and a lit branch.

#include "layout.h"
#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;
namespace bh = backuphorizon;

LightingState lighting;

double ZT84_CALL lighting_switch(ModuleVariable* v);
double ZT84_CALL pitch(ModuleVariable* v);

// ---- element tree, from the last element back to the background --------------------------------

const FailureRow lighting_failures[] = {{failure::electrical, kFailZero, 0}, {0, 0, 0}};
const FailureRow branch_failures[] = {{failure::electrical, kFailNothing, 0}, {failure::attitude, kFailFreeze, 0}, {0, 0, 0}};

constexpr Point kFaceCentre = {bh::kCentre, bh::kCentre};
constexpr Motion kNoMotion = {};
constexpr Motion kBankMotion = {variable(token::bank), nullptr};
constexpr Motion kPitchMotion = {variable(token::pitch), &pitch};
// The sprites turn clockwise with bank: a positive sprite angle turns counter-clockwise.
constexpr double kBankScale = -1.0;
constexpr double kSymbolScale = -0.07;  // the symbol rises as its setting grows

constexpr SpriteElement ring(uint32_t id, ElementHeader* const* next, uint32_t flags) {
  return sprite_element(element_header(kSprite, id, {0, 0}, kFaceCentre, next, branch_failures, flags), kNoMotion,
                        0.0, kNoMotion, 0.0, kBankMotion, kBankScale, 0, bh::kCentre);
}

constexpr SpriteElement ball(uint32_t id, ElementHeader* const* next, uint32_t flags) {
  return sprite_element(element_header(kSprite, id, {0, 0}, kFaceCentre, next, branch_failures, flags), kNoMotion,
                        0.0, kPitchMotion, bh::kPitchPixelsPerDegree, kBankMotion, kBankScale, 0, bh::kCentre);
}

constexpr SliderElement aircraft_symbol(ElementHeader* const* next, uint32_t flags) {
  return slider_element(
      element_header(kSlider, 0x1001, {0, bh::kSymbolTop}, {0, 0}, next, branch_failures, flags), kNoMotion, 1.0,
      {variable(token::attitude_symbol), nullptr}, kSymbolScale);
}

constexpr StaticImageElement bank_index(uint32_t flags) {
  return static_element(
      element_header(kStaticImage, 0x2005, {bh::kIndexLeft, bh::kIndexTop}, {0, 0}, nullptr, branch_failures, flags));
}

// The lit branch: ring, ball, symbol, index, each the only child of the one before.
StaticImageElement lit_index = bank_index(0x87);
ElementHeader* const after_lit_symbol[] = {&lit_index.header, nullptr};
SliderElement lit_symbol = aircraft_symbol(after_lit_symbol, 0x87);
ElementHeader* const after_lit_ball[] = {&lit_symbol.header, nullptr};
SpriteElement lit_ball = ball(0x1120, after_lit_ball, 0x87);
ElementHeader* const after_lit_ring[] = {&lit_ball.header, nullptr};
SpriteElement lit_ring = ring(0x1110, after_lit_ring, 0x87);

// The day branch, alike.
StaticImageElement day_index = bank_index(0x83);
ElementHeader* const after_day_symbol[] = {&day_index.header, nullptr};
SliderElement day_symbol = aircraft_symbol(after_day_symbol, 0x83);
ElementHeader* const after_day_ball[] = {&day_symbol.header, nullptr};
SpriteElement day_ball = ball(0x1020, after_day_ball, 0x83);
ElementHeader* const after_day_ring[] = {&day_ball.header, nullptr};
SpriteElement day_ring = ring(0x1010, after_day_ring, 0x83);

ElementHeader* const branches[] = {&day_ring.header, &lit_ring.header, nullptr};

// Its only image is a black pixel that draws nothing.
IconElement lighting_icon =
    icon_element(element_header(kIcon, 0x2000, {0, 0}, {0, 0}, branches, lighting_failures, 0x3),
                 variable(token::panel_lighting), &lighting_switch, 1);
ElementHeader* const after_background[] = {&lighting_icon.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, 0x1000, {0, 0}, {0, 0}, after_background, nullptr, 0x1));
ElementHeader* const element_list[] = {&background.header, nullptr};

// ---- mouse areas: the symbol knob sends the host's own events; no module code runs --------------

MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0, help::attitude),
    child_area(bh::kKnobLeft, bh::kKnobTop, 20, 40, kCursorDecrease, kMouseKnob, event::attitude_symbol_down),
    child_area(bh::kKnobLeft + 20, bh::kKnobTop, 20, 40, kCursorIncrease, kMouseKnob, event::attitude_symbol_up),
    end_of_parent(),
    end_of_list(),
};

// ---- callbacks ----------------------------------------------------------------------------------

// Shows the day or the lit branch when the panel lighting changes.
double ZT84_CALL lighting_switch(ModuleVariable* v) {
  if (lighting.update(v->value)) {
    if (lighting.lit()) {
      set_flags(day_ring.header, kImageSubtreeHidden);
      clear_flags(lit_ring.header, kImageSubtreeHidden);
    } else {
      set_flags(lit_ring.header, kImageSubtreeHidden);
      clear_flags(day_ring.header, kImageSubtreeHidden);
    }
  }
  return 0;
}

double ZT84_CALL pitch(ModuleVariable* v) { return v->value; }

void forget_lighting() { lighting.reset(); }

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Standby Attitude Indicator", 158, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.after_install = &forget_lighting},
};
