// A gauge for the renderer's tests: one element of every kind on plain-coloured bitmaps, each
// driven by its own token, and elements whose callbacks hide themselves or their branch.

#include <cstdio>

#include "layout.h"
#include "zt84/module.h"

namespace {

using namespace zt;
using namespace drawtest;

// Declared ahead because the elements below take their addresses, while the bodies at the end
// refer back to those elements.
double ZT84_CALL hiding_needle(ModuleVariable* v);
double ZT84_CALL hiding_branch(ModuleVariable* v);
double ZT84_CALL number_text(double value);
double ZT84_CALL bold_text(double value);

const FailureRow needle_failures[] = {{kFailNeedle, 3, 0}, {0, 0, 0}};

// Three rows, matching the count 3 passed to calibrated below. Values 0, 100 and 200 map to 0, 90
// and 135 degrees, so the scale is not linear.
const NonlinearityRow calibration[] = {
    {{180, 60}, 0, 0},     // 0 degrees
    {{140, 100}, 100, 0},  // 90 degrees
    {{110, 90}, 200, 0},   // 135 degrees
};

// The elements that need a pivot or a failure list (the needles and the sprite) call
// element_header directly instead.
constexpr ElementHeader plain_header(ElementKind kind, uint32_t id, Point position,
                                     ElementHeader* const* next = nullptr, uint32_t flags = 0x0) {
  return element_header(kind, id, position, {0, 0}, next, nullptr, flags);
}

StaticImageElement branch_child = static_element(plain_header(kStaticImage, 0x1700, {108, 120}));
ElementHeader* const branch_list[] = {&branch_child.header, nullptr};
// The head lists branch_child, so hiding_branch can hide both the head and its child at (108, 120)
// through one flag.
IconElement branch_head =
    icon_element(plain_header(kIcon, 0x1720, {100, 120}, branch_list), variable(kTokenHideBranch), &hiding_branch, 1);

StaticImageElement hidden_child = static_element(plain_header(kStaticImage, 0x1700, {185, 100}));
ElementHeader* const hidden_list[] = {&hidden_child.header, nullptr};
// This needle keeps its own child in hidden_list, so a test can tell hiding the element apart from
// hiding its branch.
NeedleElement hiding =
    needle_element(element_header(kNeedle, 0x1100, {150, 90}, {kPivotX, kPivotY}, hidden_list, nullptr, 0x1),
                   variable(kTokenHideNeedle), &hiding_needle);

// Orange text (red 255, green 128, blue 0) in MS Serif.
constexpr StringElement text(Point position, int32_t weight, StringCallback callback) {
  // The colour is stored with red in the low byte: 0x0080FF reads as red FF, green 80, blue 00,
  // the orange named above.
  return string_element(plain_header(kString, 0xFFFFFFFF, position), variable(kTokenText), callback, {80, 24},
                        0x0080FF, {"MS Serif", weight}, 6);
}
StringElement number = text({10, 110}, 400, &number_text);
StringElement bold = text({10, 140}, 700, &bold_text);

SpriteElement sprite =
    sprite_element(element_header(kSprite, 0x1600, {130, 130}, {150, 150}, nullptr, nullptr, 0x0),
                   {variable(kTokenSpriteX)}, 1.0, {}, 1.0, {variable(kTokenSpriteAngle)}, 1.0);

MovingImageElement strip = moving_element(plain_header(kMovingImage, 0x1500, {60, 150}), {}, 0, 0,
                                          {variable(kTokenStrip)}, 10, 80);

SliderElement slider = slider_element(plain_header(kSlider, 0x1400, {30, 180}), {variable(kTokenSlider)}, 2.0, {}, 1.0);

// Two images, bitmaps 0x1300 and 0x1303, chosen by token 1002.
IconElement icon = icon_element(plain_header(kIcon, 0x1300, {10, 180}), variable(kTokenIcon), nullptr, 2);

NeedleElement calibrated =
    needle_element(element_header(kNeedle, 0x1200, {140, 60}, {kPivotX, kPivotY}, nullptr, nullptr, 0x1),
                   variable(kTokenCalibrated), nullptr, {0, 0}, calibration, 3);

NeedleElement plain =
    needle_element(element_header(kNeedle, 0x1100, {60, 60}, {kPivotX, kPivotY}, nullptr, needle_failures, 0x1),
                   variable(kTokenNeedle), nullptr);

StaticImageElement keyed = static_element(plain_header(kStaticImage, 0x1020, {50, 0}, nullptr, 0x1));
StaticImageElement opaque = static_element(plain_header(kStaticImage, 0x1010, {20, 0}));

ElementHeader* const background_list[] = {&opaque.header, &keyed.header,  &plain.header,  &calibrated.header,
                                          &icon.header,   &slider.header, &strip.header,  &sprite.header,
                                          &number.header, &bold.header,   &hiding.header, &branch_head.header,
                                          nullptr};

StaticImageElement background = static_element(plain_header(kStaticImage, 0x1000, {0, 0}, background_list, 0x1));
ElementHeader* const element_list[] = {&background.header, nullptr};

// Token 1008 at 1 hides this needle; its child stays drawn.
double ZT84_CALL hiding_needle(ModuleVariable* v) {
  // Shown for any value whose trunc_i32 is not 1, so a later update on another value brings the
  // needle back.
  show(hiding.header, trunc_i32(v->value) != 1);
  return 0;
}

// Token 1009 at 1 hides this icon's whole branch.
double ZT84_CALL hiding_branch(ModuleVariable* v) {
  // Set or cleared on every update, so the flag never sticks after the token leaves 1.
  if (trunc_i32(v->value) == 1) set_flags(branch_head.header, kImageSubtreeHidden);
  else clear_flags(branch_head.header, kImageSubtreeHidden);
  return 0;
}

double ZT84_CALL number_text(double value) {
  // A size of char_count + 1 leaves room for the terminator. With a char_count of 6, the value
  // 1234567 prints as 123456.
  std::snprintf(number.text, static_cast<std::size_t>(number.char_count) + 1, "%d", trunc_i32(value));
  return value;
}

double ZT84_CALL bold_text(double value) {
  std::snprintf(bold.text, static_cast<std::size_t>(bold.char_count) + 1, "%d", trunc_i32(value));
  return value;
}

}  // namespace

// No mouse areas and no hooks. The whole tree hangs from the single background in element_list.
zt::Module zt::module = {
    .header = zt::gauge_header("Drawing Test", 100, element_list),
    .mouse_areas = nullptr,
};
