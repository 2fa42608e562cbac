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

ModuleVariable initialized = variable(900);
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
IconElement lit_child = icon_element(element_header(kIcon, 700, {0, 0}, {}, nullptr, nullptr, 0), variable(), nullptr, 1);
ElementHeader* const lit_child_list[] = {&lit_child.header, nullptr};
IconElement lit_head =
    icon_element(element_header(kIcon, 700, {0, 0}, {}, lit_child_list, nullptr, 0x4), variable(), nullptr, 1);

StringElement text = string_element(element_header(kString, 0xFFFFFFFF, {60, 60}, {}, nullptr, nullptr, 0),
                                    variable(904), &fill_text, {40, 12}, 0x0000FF, {"Quartz", 400}, 5);
ElementHeader* const text_list[] = {&text.header, nullptr};

SpriteElement sprite = sprite_element(element_header(kSprite, 600, {40, 0}, {55, 15}, text_list, nullptr, 0),
                                      {variable(905)}, 1.0, {variable(906)}, -1.0, {variable(907), &pass_through}, 1.0);
ElementHeader* const sprite_list[] = {&sprite.header, nullptr};

MovingImageElement moving = moving_element(element_header(kMovingImage, 500, {0, 40}, {}, sprite_list, nullptr, 0),
                                           {variable(908)}, 0, 20, {variable(909)}, 10, -10);
ElementHeader* const moving_list[] = {&moving.header, nullptr};

SliderElement slider = slider_element(element_header(kSlider, 400, {10, 10}, {}, moving_list, nullptr, 0),
                                      {variable(910), &pass_through}, 2.0, {variable(), &gen2_switch}, 1.0);
ElementHeader* const slider_list[] = {&slider.header, nullptr};

IconElement icon = icon_element(element_header(kIcon, 300, {0, 0}, {}, slider_list, nullptr, 0), variable(902), nullptr, 3);
ElementHeader* const icon_list[] = {&icon.header, nullptr};

// Hidden itself: its child (the icon chain) is still drawn.
NeedleElement needle = needle_element(element_header(kNeedle, 200, {50, 40}, {2, 2}, icon_list, needle_failures, 0x40000000),
                                      variable(901), &pass_through, {}, nullptr, 0, 10);

NeedleElement probe_needle =
    needle_element(element_header(kNeedle, 200, {50, 40}, {2, 2}, nullptr, nullptr, 0), variable(), &seen_at_initialize);

ElementHeader* const root_children[] = {&needle.header, &lit_head.header, &probe_needle.header, nullptr};
StaticImageElement background = static_element(element_header(kStaticImage, 100, {0, 0}, {}, root_children, nullptr, 0));
ElementHeader* const element_list[] = {&background.header, nullptr};

MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0, 0xAB01),
    child_area(0, 0, 100, 80, 5, kMousePress, 0x10001),  // the whole gauge
    parent_area(50, 20, 40, 40, 0xAB02),                  // nested, at 50, 20
    child_area(10, 10, 20, 20, 1, kMousePress | kMouseRepeat, 0, &report_point),
    parent_area(0, 0, 0, 0, 0xAB03),  // covers its parent
    child_area(0, 30, 40, 10, 2, kMousePress | kMouseMove, 0x10002),
    end_of_parent(),
    end_of_parent(),
    end_of_parent(),
    end_of_list(),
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
