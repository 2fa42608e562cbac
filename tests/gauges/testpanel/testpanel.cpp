// A gauge for testing the host and the skeleton: one element of every kind, a hidden element
// with a drawn child, a branch hidden as a whole, nested mouse areas, a slider that shows the
// shared block's gen2_switch, and every routine hook:
// initialize starts by initializing a variable, install ends by hiding the lit branch, kill runs
// kill_elements first.

#include <cstdio>

#include "zt84/module.h"

namespace {

using namespace zt;

constexpr uint32_t kReportEvent = 0x11000;

ModuleVariable initialized = {900, {}, 0, {}};
double initialized_value = -1;

const FailureRow needle_failures[] = {{5, 1, 0}, {6, 2, 0}, {7, 3, 0}, {0, 0, 0}};

double ZT84_CALL pass_through(ModuleVariable* v) { return v->value; }
double ZT84_CALL seen_at_initialize(ModuleVariable*) { return initialized_value; }
double ZT84_CALL gen2_switch(ModuleVariable*) { return block().get(field::gen2_switch); }

// Writes as many characters as the box holds: the value, padded with '#'.
double ZT84_CALL fill_text(double v) {
  extern StringElement text;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d##########", trunc_i32(v));
  int n = text.char_count;
  for (int i = 0; i < n; ++i) text.text[i] = buf[i];
  text.text[n] = '\0';
  return v;
}

int32_t ZT84_CALL report_point(Point* p, uint32_t flags) {
  send_key_event(kReportEvent, static_cast<uint32_t>(p->x * 1000 + p->y));
  send_key_event(kReportEvent + 1, flags);
  return 0;
}

// The lit branch: hidden as a whole at install; its child would otherwise be drawn.
IconElement lit_child = {
    .header = element_header(kIcon, 700, {0, 0}, {}, nullptr, nullptr, 0),
    .source = {0, {}, 0, {}}, .callback = nullptr, .host_owned_92 = {}, .image_count = 1, .host_owned_116 = {}};
ElementHeader* const lit_child_list[] = {&lit_child.header, nullptr};
IconElement lit_head = {
    .header = element_header(kIcon, 700, {0, 0}, {}, lit_child_list, nullptr, 0x4),
    .source = {0, {}, 0, {}}, .callback = nullptr, .host_owned_92 = {}, .image_count = 1, .host_owned_116 = {}};

StringElement text = {
    .header = element_header(kString, 0xFFFFFFFF, {60, 60}, {}, nullptr, nullptr, 0),
    .sources = {{904, {}, 0, {}}, {}, {}},
    .host_owned_144 = {},
    .string_callback = &fill_text,
    .text = nullptr,
    .host_owned_188 = {},
    .box_size = {40, 12},
    .host_owned_200 = {},
    .text_colour = 0x0000FF,
    .host_owned_212 = {},
    .font_face = "Quartz",
    .font_weight = 400,
    .font_charset = 1,
    .text_format = 37,
    .char_count = 5,
    .host_owned_296 = {}};
ElementHeader* const text_list[] = {&text.header, nullptr};

SpriteElement sprite = {
    .header = element_header(kSprite, 600, {40, 0}, {55, 15}, text_list, nullptr, 0),
    .source_x = {905, {}, 0, {}}, .callback_x = nullptr, .scale_x = 1.0,
    .source_y = {906, {}, 0, {}}, .callback_y = nullptr, .scale_y = -1.0,
    .source_angle = {907, {}, 0, {}}, .callback_angle = &pass_through, .scale_angle = 1.0,
    .texture_scale = {1.0f, 1.0f}, .texture_words = {0, 0}, .host_owned_196 = {}};
ElementHeader* const sprite_list[] = {&sprite.header, nullptr};

MovingImageElement moving = {
    .header = element_header(kMovingImage, 500, {0, 40}, {}, sprite_list, nullptr, 0),
    .source_x = {908, {}, 0, {}}, .callback_x = nullptr, .min_x = 0, .max_x = 20, .zero108 = 0,
    .source_y = {909, {}, 0, {}}, .callback_y = nullptr, .min_y = 10, .max_y = -10, .host_owned_160 = {}};
ElementHeader* const moving_list[] = {&moving.header, nullptr};

SliderElement slider = {
    .header = element_header(kSlider, 400, {10, 10}, {}, moving_list, nullptr, 0),
    .source_x = {910, {}, 0, {}}, .callback_x = &pass_through, .scale_x = 2.0, .zero100 = 0,
    .source_y = {0, {}, 0, {}}, .callback_y = &gen2_switch, .scale_y = 1.0, .host_owned_144 = {}};
ElementHeader* const slider_list[] = {&slider.header, nullptr};

IconElement icon = {
    .header = element_header(kIcon, 300, {0, 0}, {}, slider_list, nullptr, 0),
    .source = {902, {}, 0, {}}, .callback = nullptr, .host_owned_92 = {}, .image_count = 3, .host_owned_116 = {}};
ElementHeader* const icon_list[] = {&icon.header, nullptr};

// Hidden itself: its child (the icon chain) is still drawn.
NeedleElement needle = {
    .header = element_header(kNeedle, 200, {50, 40}, {2, 2}, icon_list, needle_failures, 0x40000000),
    .source = {901, {}, 0, {}},
    .callback = &pass_through,
    .host_owned_92 = {},
    .reference_point = {0, 0},
    .calibration_table = nullptr,
    .calibration_rows = 0,
    .rate_limit = 10,
    .host_owned_124 = {}};

NeedleElement probe_needle = {
    .header = element_header(kNeedle, 200, {50, 40}, {2, 2}, nullptr, nullptr, 0),
    .source = {0, {}, 0, {}},
    .callback = &seen_at_initialize,
    .host_owned_92 = {},
    .reference_point = {0, 0},
    .calibration_table = nullptr,
    .calibration_rows = 0,
    .rate_limit = 0,
    .host_owned_124 = {}};

ElementHeader* const root_children[] = {&needle.header, &lit_head.header, &probe_needle.header, nullptr};
StaticImageElement background = {
    .header = element_header(kStaticImage, 100, {0, 0}, {}, root_children, nullptr, 0),
    .image = nullptr,
    .host_owned = {}};
ElementHeader* const element_list[] = {&background.header, nullptr};

MouseArea mouse_areas[] = {
    {kAreaParent, {0, 0, 0, 0}, -1, 0xAB01, 0, 0, nullptr, 0},
    {kAreaChild, {0, 0, 100, 80}, 5, 0, kMousePress, 0x10001, nullptr, 0},      // the whole gauge
    {kAreaParent, {50, 20, 40, 40}, -1, 0xAB02, 0, 0, nullptr, 0},              // nested, at 50, 20
    {kAreaChild, {10, 10, 20, 20}, 1, 0, kMousePress | kMouseRepeat, 0, &report_point, 0},
    {kAreaParent, {0, 0, 0, 0}, -1, 0xAB03, 0, 0, nullptr, 0},                  // covers its parent
    {kAreaChild, {0, 30, 40, 10}, 2, 0, kMousePress | kMouseMove, 0x10002, nullptr, 0},
    {kAreaEndOfParent, {}, 0, 0, 0, 0, nullptr, 0},
    {kAreaEndOfParent, {}, 0, 0, 0, 0, nullptr, 0},
    {kAreaEndOfParent, {}, 0, 0, 0, 0, nullptr, 0},
    {kAreaEndOfList, {}, 0, 0, 0, 0, nullptr, 0},
};

void hide_lit_branch() { set_flags(lit_head.header, kImageSubtreeHidden); }

void initialize_first() {
  services().initialize_variable(&initialized);
  initialized_value = initialized.value;
}

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Host Test Panel", 120, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.before_initialize = &initialize_first, .after_install = &hide_lit_branch, .kill_elements_first = true},
};
