// A gauge without mouse areas that reads and writes the shared state block: its update step
// counts frames into gen2_switch and into a module static; its needle shows
// lamp_test * 1000 + that static; a second needle shows the wall clock's seconds.

#include "zt84/module.h"
#include "zt84/platform.h"

namespace {

using namespace zt;

int updates = 0;

double ZT84_CALL lamp_test(ModuleVariable*) { return block().get(field::lamp_test) * 1000.0 + updates; }

double ZT84_CALL clock_seconds(ModuleVariable*) { return static_cast<double>(platform::wall_clock_seconds()); }

NeedleElement needle = needle_element(element_header(kNeedle, 2, {10, 10}, {0, 0}, nullptr, nullptr, 0), variable(), &lamp_test);
NeedleElement clock_needle =
    needle_element(element_header(kNeedle, 2, {10, 10}, {0, 0}, nullptr, nullptr, 0), variable(), &clock_seconds);
ElementHeader* const needle_list[] = {&needle.header, &clock_needle.header, nullptr};

StaticImageElement background = static_element(element_header(kStaticImage, 1, {0, 0}, {}, needle_list, nullptr, 0));
ElementHeader* const element_list[] = {&background.header, nullptr};

void count_frame() {
  ++updates;
  block().set(field::gen2_switch, static_cast<int8_t>(block().get(field::gen2_switch) + 1));
}

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Plain Test Gauge", 50, element_list),
    .mouse_areas = nullptr,
    .hooks = {.before_update = &count_frame},
};
