// Overhead electrical panel: four rocker switches and five lamps laid over the electrical section
// of the overhead picture. The AVIONIC 1 / GEN 2 TIE, BAT and GEN 1 switches mirror simulator
// switches and toggle them by key events; the GEN 2 switch keeps its position in the shared state
// block. Each switch is drawn by a day icon and, over it, a lit icon that shows the switch in the
// grey (panel lights) or red (flood lights) lighting, or nothing.

#include "layout.h"
#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;
using namespace overhead;

// ---- callbacks ----------------------------------------------------------------------------------

// A switch position: 0 off, 1 on. Any value but 0 counts as on, so the image is always one of
// the switch's real positions.
int position(double value) { return trunc_i32(value) != 0 ? 1 : 0; }
int gen2_position() { return block().get(field::gen2_switch) != 0 ? 1 : 0; }

// The day icon shows the switch at image 1 (off) or 2 (on).
double day_image(int on) { return on + 1; }

// The lit icon: grey lighting (images 1, 2) wins over red (3, 4); with neither, image 0 draws
// nothing over the day switch.
double lit_image(int on) {
  if (block().get(field::panel_lights_on) != 0) return on + 1;
  if (block().get(field::flood_lights_on) != 0) return on + 3;
  return 0;
}

double ZT84_CALL day_switch(ModuleVariable* v) { return day_image(position(v->value)); }
double ZT84_CALL lit_switch(ModuleVariable* v) { return lit_image(position(v->value)); }
double ZT84_CALL day_gen2_switch(ModuleVariable*) { return day_image(gen2_position()); }
double ZT84_CALL lit_gen2_switch(ModuleVariable*) { return lit_image(gen2_position()); }

double lamp(bool lit) { return lit ? 1 : 0; }
bool powered() { return block().get(field::bus_powered) != 0; }
bool generators_on_line() { return block().get(field::generators_on_line) != 0; }

double ZT84_CALL avionic1_lamp(ModuleVariable*) { return lamp(powered() && block().get(field::avionic1_on_line) == 0); }
double ZT84_CALL gen1_lamp(ModuleVariable*) { return lamp(powered() && !generators_on_line()); }
double ZT84_CALL gen2_lamp(ModuleVariable*) {
  return lamp(powered() && (!generators_on_line() || block().get(field::gen2_switch) == 0));
}
double ZT84_CALL gen2_on_lamp(ModuleVariable*) {
  return lamp(generators_on_line() && block().get(field::gen2_switch) != 0);
}
double ZT84_CALL battery_lamp(ModuleVariable*) { return lamp(powered() && block().get(field::battery_on_line) == 0); }

// Clicks act whether or not the bus is powered.
int32_t ZT84_CALL avionic_tie_click(Point*, uint32_t) {
  send_key_event(event::avionics_toggle, 1);
  return 0;
}

int32_t ZT84_CALL battery_click(Point*, uint32_t) {
  // Unless the engine holds them, the panel lights go out with the battery switch; flood lighting
  // stays as it was.
  if (block().get(field::panel_lights_hold) == 0 && block().get(field::panel_lights_on) != 0)
    block().set(field::panel_lights_on, 0);
  send_key_event(event::battery_toggle, 1);
  return 0;
}

int32_t ZT84_CALL generator1_click(Point*, uint32_t) {
  send_key_event(event::generator1_toggle, 1);
  return 0;
}

int32_t ZT84_CALL generator2_click(Point*, uint32_t) {
  block().set(field::gen2_switch, static_cast<int8_t>(block().get(field::gen2_switch) == 0 ? 1 : 0));
  return 0;
}

// ---- element tree: the background and its thirteen children, in drawing order ---------------------

const FailureRow no_failures[] = {{0, 0, 0}};
const FailureRow lit_failures[] = {{failure::electrical, kFailHide, 0}, {0, 0, 0}};

constexpr IconElement icon(uint32_t id, Point position, uint32_t flags, const FailureRow* failures, int32_t token,
                           ElementCallback callback, int32_t images) {
  return icon_element(element_header(kIcon, id, position, {0, 0}, nullptr, failures, flags), variable(token), callback,
                      images);
}
constexpr IconElement day_icon(const SwitchArt& art, Point position, int32_t token, ElementCallback callback) {
  return icon(art.day_id, position, 0x81, no_failures, token, callback, 3);
}
constexpr IconElement lit_icon(const SwitchArt& art, Point position, uint32_t flags, int32_t token,
                               ElementCallback callback) {
  return icon(art.lit_id, position, flags, lit_failures, token, callback, 5);
}
constexpr IconElement lamp_icon(Point position, ElementCallback callback) {
  return icon(kLamp, position, 0x87, no_failures, 0, callback, 2);
}

IconElement avionic_tie_day = day_icon(kAvionicSwitch, {526, 30}, token::avionics_switch, &day_switch);
IconElement avionic_tie_lit = lit_icon(kAvionicSwitch, {526, 30}, 0x85, token::avionics_switch, &lit_switch);
IconElement battery_day = day_icon(kBatterySwitch, {554, 109}, token::battery_switch, &day_switch);
IconElement battery_lit = lit_icon(kBatterySwitch, {554, 109}, 0x85, token::battery_switch, &lit_switch);
IconElement generator1_day = day_icon(kGenerator1Switch, {675, 110}, token::generator1_switch, &day_switch);
IconElement generator1_lit = lit_icon(kGenerator1Switch, {675, 110}, 0x5, token::generator1_switch, &lit_switch);
IconElement generator2_day = day_icon(kBatterySwitch, {508, 109}, 0, &day_gen2_switch);
IconElement generator2_lit = lit_icon(kBatterySwitch, {508, 109}, 0x85, 0, &lit_gen2_switch);
IconElement avionic1_bus_lamp = lamp_icon({486, 17}, &avionic1_lamp);
IconElement gen1_bus_lamp = lamp_icon({706, 80}, &gen1_lamp);
IconElement gen2_bus_lamp = lamp_icon({495, 79}, &gen2_lamp);
IconElement gen2_on_lamp_icon = lamp_icon({537, 91}, &gen2_on_lamp);
IconElement battery_bus_lamp = lamp_icon({580, 79}, &battery_lamp);

ElementHeader* const background_children[] = {
    &avionic_tie_day.header,  &avionic_tie_lit.header,   &battery_day.header,      &battery_lit.header,
    &generator1_day.header,   &generator1_lit.header,    &generator2_day.header,   &generator2_lit.header,
    &avionic1_bus_lamp.header, &gen1_bus_lamp.header,    &gen2_bus_lamp.header,    &gen2_on_lamp_icon.header,
    &battery_bus_lamp.header, nullptr};

// Wholly black and undrawn (0x1): it only gives the gauge the overhead picture's size.
StaticImageElement background = static_element(
    element_header(kStaticImage, kBackground, {0, 0}, {0, 0}, background_children, no_failures, 0x1));
ElementHeader* const element_list[] = {&background.header, nullptr};

// The GEN 1 switch's child box is one pixel wider and taller than its parent, as on the panel.
MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0),
    parent_area(526, 30, 23, 29, help::avionics_switch),
    child_area(0, 0, 23, 29, kCursorHand, kMousePress, 0, &avionic_tie_click),
    end_of_parent(),
    parent_area(554, 109, 24, 27, help::battery_switch),
    child_area(0, 0, 24, 27, kCursorHand, kMousePress, 0, &battery_click),
    end_of_parent(),
    parent_area(675, 110, 23, 26, help::generator_switch),
    child_area(0, 0, 24, 27, kCursorHand, kMousePress, 0, &generator1_click),
    end_of_parent(),
    parent_area(508, 109, 24, 27, help::generator_switch),
    child_area(0, 0, 24, 27, kCursorHand, kMousePress, 0, &generator2_click),
    end_of_parent(),
    end_of_parent(),
    end_of_list(),
};

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("ZT-84 Overhead Panel (Electrical Systems)", 200, element_list),
    .mouse_areas = mouse_areas,
};
