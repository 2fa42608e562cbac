// Lighted background manager of the overhead panel: an invisible gauge over the whole 800 x 600
// overhead window. When the panel lighting (token 10) comes on, it shows the lit pictures of the
// electrical power section that the shared lighting flags ask for at that moment; when the
// lighting goes off it hides them. The flags changing alone changes nothing.

#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;

const FailureRow lit_picture_failures[] = {{failure::electrical, kFailHide, 0}, {0, 0, 0}};

LightingState lighting;

double ZT84_CALL overhead_lighting(ModuleVariable* v);

// Variant 2 (red flood lighting) is a child of variant 1, so with both shown it lies on top.
StaticImageElement flood_picture = static_element(
    element_header(kStaticImage, 4102, {0, 0}, {0, 0}, nullptr, lit_picture_failures, 0x40000007));

IconElement watcher = icon_element(element_header(kIcon, 4103, {0, 0}, {0, 0}, nullptr, nullptr, 0x7),
                                   variable(token::panel_lighting), &overhead_lighting, 1);

ElementHeader* const panel_picture_children[] = {&watcher.header, &flood_picture.header, nullptr};

StaticImageElement panel_picture = static_element(element_header(
    kStaticImage, 4099, {0, 0}, {0, 0}, panel_picture_children, lit_picture_failures, 0x40000007));
ElementHeader* const element_list[] = {&panel_picture.header, nullptr};

double ZT84_CALL overhead_lighting(ModuleVariable* v) {
  if (lighting.update(v->value)) {
    show(panel_picture.header, lighting.lit() && block().get(field::panel_lights_on) != 0);
    show(flood_picture.header, lighting.lit() && block().get(field::flood_lights_on) != 0);
  }
  return 0;
}

// A reinstalled manager starts as at load: both pictures hidden, and the lighting taken afresh on
// the first frame.
void restart() {
  lighting.reset();
  show(panel_picture.header, false);
  show(flood_picture.header, false);
}

}  // namespace

// No mouse area list: the manager takes no clicks and shows no help text.
zt::Module zt::module = {
    .header = zt::gauge_header("Lighted Overhead Panel Background Manager", 100, element_list),
    .hooks = {.after_install = &restart},
};
