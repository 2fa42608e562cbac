// Lighted background manager of the main instrument panel: an invisible gauge over the whole
// 800 x 600 panel window that lays the lit panel picture over the day one while the bus is
// powered and a lighting flag is set, and tells the simulator each time that picture changes.

#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;

// Images of the lit panel icon: the day picture (all black, so the window's background shows),
// the panel in neutral grey lighting, the panel in red flood lighting.
enum Variant : int32_t { kDay = 0, kPanelLights = 1, kFloodLights = 2 };

int32_t last_variant = kDay;

Variant requested_variant() {
  if (block().get(field::panel_lights_on) != 0) return kPanelLights;
  if (block().get(field::flood_lights_on) != 0) return kFloodLights;
  return kDay;
}

// Unpowered, the day picture shows and the variant last announced is kept, so losing and
// regaining power with the same lighting sends nothing.
double ZT84_CALL panel_variant(ModuleVariable*) {
  if (block().get(field::bus_powered) == 0) return kDay;
  const Variant variant = requested_variant();
  if (variant != last_variant) send_key_event(event::panel_lighting_changed, 1);
  last_variant = variant;
  return variant;
}

IconElement lit_panel =
    icon_element(element_header(kIcon, 4096, {0, 0}, {0, 0}, nullptr, nullptr, 0x7), variable(), &panel_variant, 3);
ElementHeader* const lit_panel_list[] = {&lit_panel.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, 4096, {0, 0}, {0, 0}, lit_panel_list, nullptr, 0x3));
ElementHeader* const element_list[] = {&background.header, nullptr};

// A reinstalled manager starts as at load: it announces the lit picture again if one is asked for.
void forget_variant() { last_variant = kDay; }

}  // namespace

// No mouse area list: the manager takes no clicks and shows no help text.
zt::Module zt::module = {
    .header = zt::gauge_header("Lighted Background Manager", 100, element_list),
    .hooks = {.after_install = &forget_variant},
};
