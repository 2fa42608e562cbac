#pragma once

// The panel system's help texts that the gauges' mouse areas name (MouseArea::help_id, on parent
// areas), each listed once: name, id, the text the panel system shows over the area.

#include <cstdint>

namespace zt {

#define ZT84_HELP_TEXTS(X)                                                 \
  X(airspeed_index_knob, 0xAB02, "Airspeed index knob")                   \
  X(altimeter, 0xAB07, "Altimeter")                                       \
  X(baro_knob, 0xAB08, "Barometric setting knob")                         \
  X(attitude, 0xAB0D, "Attitude indicator")                               \
  X(avionics_switch, 0xAB0F, "AVIONIC 1 / GEN 2 TIE switch")              \
  X(battery_switch, 0xAB13, "Battery switch")                             \
  X(turbine_temperature, 0xAB23, "Inter-turbine temperature")             \
  X(flaps, 0xAB24, "Flaps")                                               \
  X(flap_lever, 0xAB25, "Flap lever")                                     \
  X(fuel_quantity, 0xAB26, "Fuel quantity")                               \
  X(gas_generator, 0xAB2F, "Gas-generator speed (NG)")                    \
  X(situation_display, 0xAB36, "Horizontal situation indicator")          \
  X(oil_pressure, 0xAB4E, "Oil pressure")                                \
  X(oil_temperature, 0xAB4F, "Oil temperature")                           \
  X(bearing_indicator, 0xAB5A, "Radio magnetic indicator")                \
  X(condition_lever, 0xAB6A, "Condition lever")                           \
  X(power_lever, 0xAB6C, "Power control lever")                           \
  X(torque, 0xAB70, "Torque")                                             \
  X(backup_nav_knob, 0xAB72, "Stand-by VOR course knob")                  \
  X(vertical_speed, 0xAB76, "Vertical speed")                             \
  X(generator_switch, 0xAB7F, "Generator switch")

namespace help {
#define ZT84_HELP_CONSTANT(name, id, text) inline constexpr uint32_t name = id;
ZT84_HELP_TEXTS(ZT84_HELP_CONSTANT)
#undef ZT84_HELP_CONSTANT
}  // namespace help

// The text shown for a help id, or null for an id that no gauge names.
inline const char* help_text(uint32_t id) {
#define ZT84_HELP_CASE(name, help_id, text) \
  if (id == help_id) return text;
  ZT84_HELP_TEXTS(ZT84_HELP_CASE)
#undef ZT84_HELP_CASE
  return nullptr;
}

}  // namespace zt
