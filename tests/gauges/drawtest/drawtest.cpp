// A gauge for the renderer's tests: one element of every kind on plain-coloured bitmaps, each
// driven by its own token, and elements whose callbacks hide themselves or their branch.

#include <cstdio>

#include "layout.h"
#include "zt84/module.h"

namespace {

using namespace zt;
using namespace drawtest;

double ZT84_CALL hiding_needle(ModuleVariable* v);
double ZT84_CALL hiding_branch(ModuleVariable* v);
double ZT84_CALL number_text(double value);
double ZT84_CALL bold_text(double value);

const FailureRow needle_failures[] = {{kFailNeedle, 3, 0}, {0, 0, 0}};

const NonlinearityRow calibration[] = {
    {{180, 60}, 0, 0},     // 0 degrees
    {{140, 100}, 100, 0},  // 90 degrees
    {{110, 90}, 200, 0},   // 135 degrees
};

constexpr ModuleVariable token(int32_t t) { return ModuleVariable{t, {}, 0, {}}; }

StaticImageElement branch_child = {
    .header = element_header(kStaticImage, 0x1700, {108, 120}, {0, 0}, nullptr, nullptr, 0x0),
    .image = nullptr,
    .host_owned = {},
};
ElementHeader* const branch_list[] = {&branch_child.header, nullptr};

IconElement branch_head = {
    .header = element_header(kIcon, 0x1720, {100, 120}, {0, 0}, branch_list, nullptr, 0x0),
    .source = token(kTokenHideBranch),
    .callback = &hiding_branch,
    .host_owned_92 = {},
    .image_count = 1,
    .host_owned_116 = {},
};

StaticImageElement hidden_child = {
    .header = element_header(kStaticImage, 0x1700, {185, 100}, {0, 0}, nullptr, nullptr, 0x0),
    .image = nullptr,
    .host_owned = {},
};
ElementHeader* const hidden_list[] = {&hidden_child.header, nullptr};

NeedleElement hiding = {
    .header = element_header(kNeedle, 0x1100, {150, 90}, {kPivotX, kPivotY}, hidden_list, nullptr, 0x1),
    .source = token(kTokenHideNeedle),
    .callback = &hiding_needle,
    .host_owned_92 = {},
    .reference_point = {0, 0},
    .calibration_table = nullptr,
    .calibration_rows = 0,
    .rate_limit = 0,
    .host_owned_124 = {},
};

constexpr StringElement string_element(Point position, Point box, int32_t weight, StringCallback callback) {
  StringElement s{};
  s.header = element_header(kString, 0xFFFFFFFF, position, {0, 0}, nullptr, nullptr, 0x0);
  s.sources[0] = token(kTokenText);
  s.string_callback = callback;
  s.box_size = box;
  s.text_colour = 0x0080FF;  // orange: red 255, green 128, blue 0
  const char face[] = "MS Serif";
  for (std::size_t i = 0; i < sizeof face; ++i) s.font_face[i] = face[i];
  s.font_weight = weight;
  s.font_charset = 1;
  s.text_format = 37;
  s.char_count = 6;
  return s;
}

StringElement number = string_element({10, 110}, {80, 24}, 400, &number_text);
StringElement bold = string_element({10, 140}, {80, 24}, 700, &bold_text);

SpriteElement sprite = {
    .header = element_header(kSprite, 0x1600, {130, 130}, {150, 150}, nullptr, nullptr, 0x0),
    .source_x = token(kTokenSpriteX),
    .callback_x = nullptr,
    .scale_x = 1.0,
    .source_y = token(0),
    .callback_y = nullptr,
    .scale_y = 1.0,
    .source_angle = token(kTokenSpriteAngle),
    .callback_angle = nullptr,
    .scale_angle = 1.0,
    .texture_scale = {1.0f, 1.0f},
    .texture_words = {0, 0},
    .host_owned_196 = {},
};

MovingImageElement strip = {
    .header = element_header(kMovingImage, 0x1500, {60, 150}, {0, 0}, nullptr, nullptr, 0x0),
    .source_x = token(0),
    .callback_x = nullptr,
    .min_x = 0,
    .max_x = 0,
    .zero108 = 0,
    .source_y = token(kTokenStrip),
    .callback_y = nullptr,
    .min_y = 10,
    .max_y = 80,
    .host_owned_160 = {},
};

SliderElement slider = {
    .header = element_header(kSlider, 0x1400, {30, 180}, {0, 0}, nullptr, nullptr, 0x0),
    .source_x = token(kTokenSlider),
    .callback_x = nullptr,
    .scale_x = 2.0,
    .zero100 = 0,
    .source_y = token(0),
    .callback_y = nullptr,
    .scale_y = 1.0,
    .host_owned_144 = {},
};

IconElement icon = {
    .header = element_header(kIcon, 0x1300, {10, 180}, {0, 0}, nullptr, nullptr, 0x0),
    .source = token(kTokenIcon),
    .callback = nullptr,
    .host_owned_92 = {},
    .image_count = 2,
    .host_owned_116 = {},
};

NeedleElement calibrated = {
    .header = element_header(kNeedle, 0x1200, {140, 60}, {kPivotX, kPivotY}, nullptr, nullptr, 0x1),
    .source = token(kTokenCalibrated),
    .callback = nullptr,
    .host_owned_92 = {},
    .reference_point = {0, 0},
    .calibration_table = calibration,
    .calibration_rows = 3,
    .rate_limit = 0,
    .host_owned_124 = {},
};

NeedleElement plain = {
    .header = element_header(kNeedle, 0x1100, {60, 60}, {kPivotX, kPivotY}, nullptr, needle_failures, 0x1),
    .source = token(kTokenNeedle),
    .callback = nullptr,
    .host_owned_92 = {},
    .reference_point = {0, 0},
    .calibration_table = nullptr,
    .calibration_rows = 0,
    .rate_limit = 0,
    .host_owned_124 = {},
};

StaticImageElement keyed = {
    .header = element_header(kStaticImage, 0x1020, {50, 0}, {0, 0}, nullptr, nullptr, 0x1),
    .image = nullptr,
    .host_owned = {},
};

StaticImageElement opaque = {
    .header = element_header(kStaticImage, 0x1010, {20, 0}, {0, 0}, nullptr, nullptr, 0x0),
    .image = nullptr,
    .host_owned = {},
};

ElementHeader* const background_list[] = {&opaque.header, &keyed.header,  &plain.header,  &calibrated.header,
                                          &icon.header,   &slider.header, &strip.header,  &sprite.header,
                                          &number.header, &bold.header,   &hiding.header, &branch_head.header,
                                          nullptr};

StaticImageElement background = {
    .header = element_header(kStaticImage, 0x1000, {0, 0}, {0, 0}, background_list, nullptr, 0x1),
    .image = nullptr,
    .host_owned = {},
};
ElementHeader* const element_list[] = {&background.header, nullptr};

// Token 1008 at 1 hides this needle; its child stays drawn.
double ZT84_CALL hiding_needle(ModuleVariable* v) {
  show(hiding.header, trunc_i32(v->value) != 1);
  return 0;
}

// Token 1009 at 1 hides this icon's whole branch.
double ZT84_CALL hiding_branch(ModuleVariable* v) {
  if (trunc_i32(v->value) == 1) set_flags(branch_head.header, kImageSubtreeHidden);
  else clear_flags(branch_head.header, kImageSubtreeHidden);
  return 0;
}

double ZT84_CALL number_text(double value) {
  std::snprintf(number.text, static_cast<std::size_t>(number.char_count) + 1, "%d", trunc_i32(value));
  return value;
}

double ZT84_CALL bold_text(double value) {
  std::snprintf(bold.text, static_cast<std::size_t>(bold.char_count) + 1, "%d", trunc_i32(value));
  return value;
}

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Drawing Test", 100, element_list),
    .mouse_areas = nullptr,
};
