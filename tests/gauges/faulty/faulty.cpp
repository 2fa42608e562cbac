// A small gauge (a needle on token 950, an icon on 951, a four-character readout of 952 and one
// mouse area) built once per planted fault, for the validator's tests:
//   FAULT_TEXTOVERFLOW   the readout writes past its char_count when the number is long
//   FAULT_ALLOCATES      the needle callback allocates while its value is negative
//   FAULT_NANANGLE       the needle angle is an arcsine, NaN beyond +-100
//   FAULT_OPENMOUSE      the mouse area list ends with its parent left open
//   FAULT_MISSINGBITMAP  the icon names images the module does not carry
//   FAULT_CRASHVALUE     the icon callback reads a null name for values of 2 and above
//   FAULT_LEFTMAPPING    install maps the shared block a second time and kill never unmaps it

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "zt84/module.h"
#include "zt84/platform.h"

namespace {

using namespace zt;

double ZT84_CALL needle_angle(ModuleVariable* v) {
#if defined(FAULT_ALLOCATES)
  static void* kept = nullptr;
  if (v->value < 0) {
    std::free(kept);
    kept = std::malloc(32);
  }
#endif
#if defined(FAULT_NANANGLE)
  return std::asin(v->value / 100.0) * 180.0 / M_PI;
#else
  return std::isfinite(v->value) ? std::fmod(v->value, 360.0) : 0.0;
#endif
}

double ZT84_CALL icon_image(ModuleVariable* v) {
#if defined(FAULT_CRASHVALUE)
  static const char* const names[] = {"OFF", "ON", nullptr};
  const char* volatile name = names[std::clamp(trunc_i32(v->value), 0, 2)];
  return name[0] == 'O' && name[1] == 'N' ? 1 : 0;
#else
  return std::clamp(trunc_i32(v->value), 0, 2);
#endif
}

extern StringElement readout;

double ZT84_CALL readout_text(double v) {
#if defined(FAULT_TEXTOVERFLOW)
  std::snprintf(readout.text, 16, "%d", trunc_i32(v));
#else
  std::snprintf(readout.text, static_cast<std::size_t>(readout.char_count) + 1, "%d", trunc_i32(v));
#endif
  return v;
}

int32_t ZT84_CALL press(Point*, uint32_t) {
  send_key_event(0x11000);
  return 0;
}

#if defined(FAULT_MISSINGBITMAP)
constexpr uint32_t kIconImages = 40;
#else
constexpr uint32_t kIconImages = 10;
#endif

StringElement readout = string_element(element_header(kString, 0xFFFFFFFF, {5, 25}, {}, nullptr, nullptr, 0), variable(952),
                                       &readout_text, {50, 12}, 0x00FFFFFF, {"Quartz", 400}, 4);
ElementHeader* const readout_list[] = {&readout.header, nullptr};
IconElement icon = icon_element(element_header(kIcon, kIconImages, {2, 2}, {}, readout_list, nullptr, 0), variable(951),
                                &icon_image, 3);
ElementHeader* const icon_list[] = {&icon.header, nullptr};
NeedleElement needle = needle_element(element_header(kNeedle, 2, {30, 20}, {0, 1}, icon_list, nullptr, 0), variable(950),
                                      &needle_angle);
ElementHeader* const needle_list[] = {&needle.header, nullptr};
StaticImageElement background = static_element(element_header(kStaticImage, 1, {0, 0}, {}, needle_list, nullptr, 0));
ElementHeader* const element_list[] = {&background.header, nullptr};

MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0, 0xAB02),
    child_area(0, 0, 20, 20, 5, kMousePress, 0, &press),
#if !defined(FAULT_OPENMOUSE)
    end_of_parent(),
#endif
    end_of_list(),
};

#if defined(FAULT_LEFTMAPPING)
void map_again() {
  static platform::SharedMapping extra;
  extra = {};
  platform::open_block(extra);
}
#else
void map_again() {}
#endif

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Faulty Test Gauge", 60, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.after_install = &map_again},
};
