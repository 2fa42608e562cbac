// Flaps position indicator: one pointer over a dial marked 0, 15, 30 and 40 degrees, with an unlit
// and a lit dial and pointer. A click on the left half of the dial sends the simulator's "flaps
// up one notch" event, on the right half "flaps down one notch".

#include "layout.h"
#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;
using namespace flap;

LightingState lighting;

double ZT84_CALL lighting_switch(ModuleVariable* v);

// ---- element tree: a chain from the dial to the lit pointer --------------------------------------

constexpr auto make_calibration() {
  struct Table {
    NonlinearityRow rows[4];
  } t{};
  for (int i = 0; i < 4; ++i) t.rows[i] = NonlinearityRow{{kMarks[i].x, kMarks[i].y}, kMarks[i].position, 0.0};
  return t;
}
constexpr auto calibration = make_calibration();

const FailureRow dial_failures[] = {{failure::electrical, kFailZero, 0}, {0, 0, 0}};

constexpr NeedleElement pointer_element(ElementHeader* const* next, uint32_t flags) {
  return needle_element(element_header(kNeedle, kPointer, {kPivotX, kPivotY}, {kPointerPivot, kPointerPivot}, next,
                                       nullptr, flags),
                        variable(token::flap_position), nullptr, {139, 27}, calibration.rows, 4);
}

NeedleElement lit_pointer = pointer_element(nullptr, kImageHidden | 0x87);
ElementHeader* const lit_pointer_list[] = {&lit_pointer.header, nullptr};

NeedleElement pointer = pointer_element(lit_pointer_list, 0x83);
ElementHeader* const pointer_list[] = {&pointer.header, nullptr};

IconElement lit_dial = icon_element(element_header(kIcon, kLitDial, {0, 0}, {0, 0}, pointer_list, dial_failures, 0x7),
                                    variable(token::panel_lighting), &lighting_switch, 2);
ElementHeader* const lit_dial_list[] = {&lit_dial.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, kDial, {0, 0}, {0, 0}, lit_dial_list, nullptr, 0x1));
ElementHeader* const element_list[] = {&background.header, nullptr};

// The column x = 150 between the halves answers neither.
MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0, help::flaps),
    child_area(0, 0, 150, 300, kCursorDecrease, kMousePress, event::flaps_up_notch),
    child_area(151, 0, 150, 300, kCursorIncrease, kMousePress, event::flaps_down_notch),
    end_of_parent(),
    end_of_list(),
};

// ---- callbacks ----------------------------------------------------------------------------------

// Swaps the unlit and lit pointers when the panel lighting goes on or off; the result picks the
// dial image (0: black, so the unlit dial shows; 1: the lit dial).
double ZT84_CALL lighting_switch(ModuleVariable* v) {
  if (lighting.update(v->value)) {
    show(pointer.header, !lighting.lit());
    show(lit_pointer.header, lighting.lit());
  }
  return lighting.lit() ? 1 : 0;
}

void reset_lighting() { lighting.reset(); }

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Flaps Position Indicator", 100, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.after_install = &reset_lighting},
};
