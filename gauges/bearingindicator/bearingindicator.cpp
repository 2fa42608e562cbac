// Radio magnetic indicator: a compass card turning with the heading under two bearing needles,
// the green single-bar needle on ADF 1 or the VOR, the yellow double-bar needle on the VOR or the
// second ADF receiver. A click on a selector box swaps its needle's source; two lamps per
// selector show its position. The red HDG flag shows, and both needles rest pointing right, while
// the heading reference is not valid. Card and needles exist as a day and a lit branch.

#include "zt84/help.h"
#include "zt84/adf2.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;

// The needles point right in their bitmaps; relative bearings count from the nose, at the top.
constexpr double kNeedleUp = 90.0;

// ---- state --------------------------------------------------------------------------------------

LightingState lighting;
// Copied from the lighting state only when lighting_switch sees a change. While it is set the day
// callbacks return 0 and leave the shared state alone; while it is clear the lit ones do.
bool lit = false;               // the branch whose callbacks act
// Stored only by heading_flag and read by both bearing calculations, so the needles follow the
// value the flag callback last stored. Because it starts at 0, both needles rest until a flag
// callback has seen a valid heading.
int32_t heading_valid = 0;      // as the active HDG flag callback last left it
// Each selector holds only 0 or 1, because toggle_left and toggle_right flip between exactly those
// values; the VOR lamp callbacks return them unchanged.
int32_t left_selector = 0;      // 0 ADF 1, 1 VOR
int32_t right_selector = 1;     // 0 ADF 2, 1 VOR

// Looked up on demand by single_bar when the left selector is on VOR, because the single-bar
// needle's own variable is adf1_bearing.
ModuleVariable vor_bearing = variable(token::vor2_bearing);

double ZT84_CALL lighting_switch(ModuleVariable* v);
double ZT84_CALL day_single_bar(ModuleVariable* v);
double ZT84_CALL day_double_bar(ModuleVariable* v);
double ZT84_CALL day_flag(ModuleVariable* v);
double ZT84_CALL lit_single_bar(ModuleVariable* v);
double ZT84_CALL lit_double_bar(ModuleVariable* v);
double ZT84_CALL lit_flag(ModuleVariable* v);
double ZT84_CALL left_adf_lamp(ModuleVariable* v);
double ZT84_CALL left_vor_lamp(ModuleVariable* v);
double ZT84_CALL right_adf_lamp(ModuleVariable* v);
double ZT84_CALL right_vor_lamp(ModuleVariable* v);
int32_t ZT84_CALL toggle_left(Point* point, uint32_t flags);
int32_t ZT84_CALL toggle_right(Point* point, uint32_t flags);

// ---- element tree -------------------------------------------------------------------------------

const FailureRow no_failures[] = {{0, 0, 0}};
const FailureRow lighting_failures[] = {{failure::electrical, kFailZero, 0}, {0, 0, 0}};
// On any of these failures the card stays at its last heading instead of turning.
const FailureRow card_failures[] = {{failure::electrical, kFailFreeze, 0}, {failure::avionics, kFailFreeze, 0}, {failure::compass, kFailFreeze, 0}, {0, 0, 0}};
const FailureRow flag_failures[] = {{failure::avionics, kFailZero, 0}, {0, 0, 0}};
// Hidden on avionics failure, so neither selector's position can be seen.
const FailureRow lamp_failures[] = {{failure::avionics, kFailHide, 0}, {0, 0, 0}};

constexpr Point kCardWindow = {32, 14};
// Serves both as the card's rotation centre and as the panel point that every needle pivots on.
constexpr Point kCardCentre = {113, 95};
// The pivot inside a needle bitmap, 140 x 27 with the head at the right.
constexpr Point kNeedlePivot = {70, 13};

constexpr SpriteElement card(ElementHeader* const* next, uint32_t flags) {
  return sprite_element(element_header(kSprite, 0x1100, kCardWindow, kCardCentre, next, card_failures, flags), {}, 0.0,
                        {}, 0.0, {variable(token::heading), nullptr}, 1.0, 81, 0);
}

constexpr NeedleElement needle(uint32_t id, ElementHeader* const* next, uint32_t flags, int32_t token,
                               ElementCallback callback) {
  return needle_element(element_header(kNeedle, id, kCardCentre, kNeedlePivot, next, no_failures, flags),
                        variable(token), callback, {139, 13});
}

constexpr IconElement flag(ElementHeader* const* next, uint32_t flags, ElementCallback callback) {
  return icon_element(element_header(kIcon, 0x1400, {42, 27}, {0, 0}, next, flag_failures, flags),
                      variable(token::heading_valid), callback, 2);
}

// A lamp has no variable of its own, so its two-image choice comes from its callback alone.
constexpr IconElement lamp(uint32_t id, Point position, ElementCallback callback) {
  return icon_element(element_header(kIcon, id, position, {0, 0}, nullptr, lamp_failures, 0x87), variable(), callback,
                      2);
}

// Day branch: card, single-bar needle, double-bar needle, HDG flag.
IconElement day_hdg_flag = flag(nullptr, 0x83, &day_flag);
ElementHeader* const after_day_double[] = {&day_hdg_flag.header, nullptr};
NeedleElement day_double = needle(0x1200, after_day_double, 0x83, token::vor2_bearing, &day_double_bar);
ElementHeader* const after_day_single[] = {&day_double.header, nullptr};
NeedleElement day_single = needle(0x1250, after_day_single, 0x83, token::adf1_bearing, &day_single_bar);
ElementHeader* const after_day_card[] = {&day_single.header, nullptr};
// The card heads the day chain: card, single bar, double bar, then HDG flag.
SpriteElement day_card = card(after_day_card, 0x3);

// Lit branch, hidden at load.
IconElement lit_hdg_flag = flag(nullptr, 0x87, &lit_flag);
ElementHeader* const after_lit_double[] = {&lit_hdg_flag.header, nullptr};
NeedleElement lit_double = needle(0x1260, after_lit_double, 0x87, token::vor2_bearing, &lit_double_bar);
ElementHeader* const after_lit_single[] = {&lit_double.header, nullptr};
NeedleElement lit_single = needle(0x1250, after_lit_single, 0x87, token::adf1_bearing, &lit_single_bar);
ElementHeader* const after_lit_card[] = {&lit_single.header, nullptr};
// Starts hidden so that only the day branch draws until lighting_switch sees the first lighting
// value.
SpriteElement lit_card = card(after_lit_card, kImageSubtreeHidden | 0x7);

// Selector lamps.
IconElement left_adf = lamp(0x1404, {20, 140}, &left_adf_lamp);
IconElement left_vor = lamp(0x140C, {53, 180}, &left_vor_lamp);
IconElement right_adf = lamp(0x1404, {201, 140}, &right_adf_lamp);
IconElement right_vor = lamp(0x140C, {162, 180}, &right_vor_lamp);

// The lamps are children of the lighting icon, not of either card, so switching branches never
// hides them.
ElementHeader* const after_lighting[] = {&day_card.header,  &lit_card.header,  &left_adf.header,
                                         &left_vor.header,  &right_adf.header, &right_vor.header,
                                         nullptr};
IconElement lighting_icon =
    icon_element(element_header(kIcon, 0x1300, {0, 0}, {0, 0}, after_lighting, lighting_failures, 0x3),
                 variable(token::panel_lighting), &lighting_switch, 1);
ElementHeader* const after_background[] = {&lighting_icon.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, 0x1000, {0, 0}, {0, 0}, after_background, nullptr, 0x3));
ElementHeader* const element_list[] = {&background.header, nullptr};

MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0, help::bearing_indicator),
    child_area(13, 164, 40, 30, kCursorHand, kMousePress, 0, &toggle_left),
    child_area(175, 164, 40, 30, kCursorHand, kMousePress, 0, &toggle_right),
    end_of_parent(),
    end_of_list(),
};

// ---- callbacks ----------------------------------------------------------------------------------

double ZT84_CALL lighting_switch(ModuleVariable* v) {
  // The branch flags change only when update reports a change, so a steady lighting value costs
  // nothing per frame.
  if (lighting.update(v->value)) {
    lit = lighting.lit();
    if (lit) {
      set_flags(day_card.header, kImageSubtreeHidden);
      clear_flags(lit_card.header, kImageSubtreeHidden);
    } else {
      set_flags(lit_card.header, kImageSubtreeHidden);
      clear_flags(day_card.header, kImageSubtreeHidden);
    }
  }
  return 0;
}

double heading_flag(const ModuleVariable* v) {
  // Normalises any nonzero value to 1; for example 2.7 truncates to 2 and gives 1, while 0.4
  // truncates to 0 and gives 0.
  heading_valid = trunc_i32(v->value) != 0 ? 1 : 0;
  return heading_valid;
}

double ZT84_CALL day_flag(ModuleVariable* v) { return lit ? 0 : heading_flag(v); }
double ZT84_CALL lit_flag(ModuleVariable* v) { return lit ? heading_flag(v) : 0; }

// The result is the rotation from the bitmap's rightward pointing. A relative bearing of 0 gives
// -90, turning the needle to the nose at the top, and 90 gives 0, leaving it pointing right. With
// an invalid heading, 0 leaves it resting right.
double single_bar(const ModuleVariable* adf1_bearing) {
  if (heading_valid == 0) return 0;
  if (left_selector == 0) return adf1_bearing->value - kNeedleUp;
  lookup(vor_bearing);
  return vor_bearing.value - kNeedleUp;
}

double double_bar(const ModuleVariable* vor) {
  if (heading_valid == 0) return 0;
  // With the selector on VOR the needle's own vor2_bearing variable is used. Otherwise the second
  // ADF receiver supplies the bearing, and without a signal the needle rests pointing right, as
  // for an invalid heading.
  if (right_selector == 1) return vor->value - kNeedleUp;
  Adf2Binding& receiver = adf2();
  return receiver.Adf2Signal() != 0 ? receiver.Adf2BearingMagRelative() - kNeedleUp : 0;
}

// Each needle computes a bearing only while its branch is the one lit selects.
double ZT84_CALL day_single_bar(ModuleVariable* v) { return lit ? 0 : single_bar(v); }
double ZT84_CALL day_double_bar(ModuleVariable* v) { return lit ? 0 : double_bar(v); }
double ZT84_CALL lit_single_bar(ModuleVariable* v) { return lit ? single_bar(v) : 0; }
double ZT84_CALL lit_double_bar(ModuleVariable* v) { return lit ? double_bar(v) : 0; }

double ZT84_CALL left_adf_lamp(ModuleVariable*) { return left_selector == 0 ? 1 : 0; }
double ZT84_CALL left_vor_lamp(ModuleVariable*) { return left_selector; }
double ZT84_CALL right_adf_lamp(ModuleVariable*) { return right_selector == 0 ? 1 : 0; }
double ZT84_CALL right_vor_lamp(ModuleVariable*) { return right_selector; }

// Flips between 0 and 1 on each press; the lamps pick up the new value through their callbacks.
int32_t ZT84_CALL toggle_left(Point*, uint32_t) {
  left_selector = left_selector == 0 ? 1 : 0;
  return 0;
}

int32_t ZT84_CALL toggle_right(Point*, uint32_t) {
  right_selector = right_selector == 0 ? 1 : 0;
  return 0;
}

// A reinstalled gauge picks its branch again on its first frame.
void after_install() { lighting.reset(); }

}  // namespace

// The hook resets the lighting state, so a reinstalled gauge picks its branch again on its first
// frame.
zt::Module zt::module = {
    .header = zt::gauge_header("Radio Magnetic Indicator", 100, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.after_install = &after_install},
};
