// Modules with mouse areas that the host must refuse: the background bitmap is missing (so its
// size is unknown when the areas are installed), or the size handed over is null.

#include "zt84/module.h"

namespace {

using namespace zt;

#if defined(BAD_AREASNOBACKGROUND)
constexpr uint32_t kBackgroundBitmap = 77;  // the module carries bitmaps 1 and 2 only
#else
constexpr uint32_t kBackgroundBitmap = 1;
#endif

StaticImageElement background =
    static_element(element_header(kStaticImage, kBackgroundBitmap, {0, 0}, {}, nullptr, nullptr, 0));
ElementHeader* const element_list[] = {&background.header, nullptr};

#if !defined(BAD_AREASNOSIZE)
MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0),
    child_area(1, 1, 5, 5, 0, kMousePress, 0x10000),
    end_of_parent(),
    end_of_list(),
};
#endif

#if defined(BAD_AREASNOSIZE)
MouseArea own_areas[] = {parent_area(0, 0, 0, 0), end_of_parent(), end_of_list()};
void install_without_size() {
  services().install_mouse_areas(own_areas, &module.header, nullptr);
  services().register_mouse_areas(own_areas, &module.header);
}
#define AFTER_INSTALL &install_without_size
#define AREAS nullptr
#else
#define AFTER_INSTALL nullptr
#define AREAS mouse_areas
#endif

}  // namespace

zt::Module zt::module = {.header = zt::gauge_header("Bad Areas", 100, element_list),
                         .mouse_areas = AREAS,
                         .hooks = {.after_install = AFTER_INSTALL}};
