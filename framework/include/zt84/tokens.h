#pragma once

// The panel's vocabulary: every simulator variable (token) that a module reads, with the kind in
// which the simulator keeps its value, and every key event that a module or the panel sends. Each
// is listed once, here; gauges, the host, its simulator stand-in, the FlightGear feed and the
// tests name them from these lists (zt::token::heading, zt::event::baro_inc).
//
// A variable's value travels in ModuleVariable::value, eight bytes, in one of three kinds:
//   number  the double itself;
//   whole   a 32-bit whole number in the first four bytes (the rest zero);
//   text    the address of a zero-terminated text in the first bytes (the rest zero).
// read_whole / read_text and write_whole / write_text are the one place those encodings are
// written. The failure keys that the gauges' failure lists name are listed here too.

#include <cstdint>
#include <cstring>

#include "zt84/records.h"

namespace zt {

enum class VariableKind : uint8_t { number, whole, text };

// name, token, kind. Units and signs are the simulator's (the stand-in's token table says each).
#define ZT84_TOKENS(X)                   \
  X(panel_lighting, 10, number)          \
  X(adf1_ident, 19, text)                \
  X(adf1_signal, 20, number)             \
  X(dme1_distance, 31, number)           \
  X(dme1_speed, 32, number)              \
  X(dme2_distance, 35, number)           \
  X(adf1_bearing, 39, number)            \
  X(nav1_deviation, 40, number)          \
  X(glide_slope_deviation, 41, number)   \
  X(nav1_to_from, 43, whole)             \
  X(glide_slope_valid, 44, number)       \
  X(nav1_course, 45, number)             \
  X(nav1_source, 46, number)             \
  X(nav1_ident, 47, text)                \
  X(nav1_signal, 49, number)             \
  X(nav2_ident, 56, text)                \
  X(nav2_signal, 58, number)             \
  X(vor2_bearing, 59, number)            \
  X(indicated_airspeed, 61, number)      \
  X(maximum_speed, 63, number)           \
  X(vertical_speed, 65, number)          \
  X(indicated_altitude, 74, number)      \
  X(baro_setting, 75, number)            \
  X(baro_setting_inches, 76, number)     \
  X(pitch, 78, number)                   \
  X(roll_scale_bank, 79, number)         \
  X(bank, 80, number)                    \
  X(heading, 81, number)                 \
  X(altitude_armed, 108, number)         \
  X(selected_altitude, 109, number)      \
  X(approach_engaged, 112, number)       \
  X(fast_slow_valid, 115, number)        \
  X(speed_index, 116, number)            \
  X(selected_vertical_speed, 120, number) \
  X(power_lever, 128, number)            \
  X(condition_lever, 129, number)        \
  X(electrical_power, 279, number)       \
  X(flap_lever, 328, number)             \
  X(flap_position, 330, number)          \
  X(marker_beacon, 354, number)          \
  X(dme_in_use, 355, whole)              \
  X(battery_switch, 364, number)         \
  X(oil_temperature, 416, number)        \
  X(oil_pressure, 418, number)           \
  X(vor1_bearing, 550, number)           \
  X(fuel_valve, 560, number)             \
  X(generator1_switch, 565, number)      \
  X(attitude_symbol, 612, number)        \
  X(radio_altitude, 614, number)         \
  X(gas_generator_speed, 626, number)    \
  X(torque, 629, number)                 \
  X(turbine_temperature, 631, number)    \
  X(avionics_switch, 740, number)        \
  X(heading_valid, 755, number)          \
  X(angle_of_attack, 789, number)        \
  X(flight_director, 792, number)        \
  X(director_pitch, 793, number)         \
  X(director_bank, 794, number)          \
  X(heading_bug, 855, number)

// constant, event id, the simulator's name.
#define ZT84_KEY_EVENTS(X)                                      \
  X(course_dec, 65662, "COURSE_DEC")                            \
  X(course_inc, 65663, "COURSE_INC")                            \
  X(flaps_set, 65698, "FLAPS_SET")                              \
  X(panel_lighting_changed, 65750, "PANEL_LIGHTING_CHANGED")    \
  X(flaps_down_notch, 65758, "FLAPS_DOWN_NOTCH")                \
  X(flaps_up_notch, 65759, "FLAPS_UP_NOTCH")                    \
  X(alt_arm, 65799, "ALT_ARM")                                  \
  X(power_lever_set, 65820, "POWER_LEVER_SET")                  \
  X(heading_bug_set, 65853, "HEADING_BUG_SET")                  \
  X(heading_bug_inc, 65879, "HEADING_BUG_INC")                  \
  X(heading_bug_dec, 65880, "HEADING_BUG_DEC")                  \
  X(baro_inc, 65883, "BARO_INC")                                \
  X(baro_dec, 65884, "BARO_DEC")                                \
  X(alt_sel_inc, 65892, "ALT_SEL_INC")                          \
  X(alt_sel_dec, 65893, "ALT_SEL_DEC")                          \
  X(vs_sel_inc, 65894, "VS_SEL_INC")                            \
  X(vs_sel_dec, 65895, "VS_SEL_DEC")                            \
  X(fuel_cutoff_set, 65919, "FUEL_CUTOFF_SET")                  \
  X(condition_lever_set, 65923, "CONDITION_LEVER_SET")          \
  X(speed_index_set, 66037, "SPEED_INDEX_SET")                  \
  X(battery_toggle, 66241, "BATTERY_TOGGLE")                    \
  X(avionics_toggle, 66293, "AVIONICS_TOGGLE")                  \
  X(attitude_symbol_up, 66318, "ATTITUDE_SYMBOL_UP")            \
  X(attitude_symbol_down, 66319, "ATTITUDE_SYMBOL_DOWN")        \
  X(generator1_toggle, 66363, "GENERATOR_1_TOGGLE")             \
  X(marker_button, 66477, "MARKER_BUTTON")

namespace token {
#define ZT84_TOKEN_CONSTANT(name, id, kind) inline constexpr int32_t name = id;
ZT84_TOKENS(ZT84_TOKEN_CONSTANT)
#undef ZT84_TOKEN_CONSTANT
}  // namespace token

namespace event {
#define ZT84_EVENT_CONSTANT(name, id, sim_name) inline constexpr uint32_t name = id;
ZT84_KEY_EVENTS(ZT84_EVENT_CONSTANT)
#undef ZT84_EVENT_CONSTANT
}  // namespace event

// The simulator's failure keys that the gauges' failure lists name (FailureRow::failure_key), by
// the system each one fails: name, key.
#define ZT84_FAILURE_KEYS(X) \
  X(static_port, 3)          \
  X(pitot, 6)                \
  X(altimeter, 7)            \
  X(attitude, 8)             \
  X(fluid_gauges, 10)        \
  X(compass, 11)             \
  X(nav_receiver, 14)        \
  X(vertical_speed, 19)      \
  X(electrical, 20)          \
  X(avionics, 21)

namespace failure {
#define ZT84_FAILURE_CONSTANT(name, key) inline constexpr int32_t name = key;
ZT84_FAILURE_KEYS(ZT84_FAILURE_CONSTANT)
#undef ZT84_FAILURE_CONSTANT
}  // namespace failure

#define ZT84_FAILURE_KEY(name, key) key,
inline constexpr int32_t kFailureKeys[] = {ZT84_FAILURE_KEYS(ZT84_FAILURE_KEY)};
#undef ZT84_FAILURE_KEY

// A failure key's name ("electrical"), or null for a key that no gauge names.
inline const char* failure_name(int32_t key) {
#define ZT84_FAILURE_CASE(name, k) \
  if (key == k) return #name;
  ZT84_FAILURE_KEYS(ZT84_FAILURE_CASE)
#undef ZT84_FAILURE_CASE
  return nullptr;
}

struct TokenName {
  int32_t id;
  VariableKind kind;
  const char* name;
};

struct KeyEventName {
  uint32_t id;
  const char* name;  // the simulator's
};

inline constexpr TokenName kTokens[] = {
#define ZT84_TOKEN_ROW(name, id, kind) {id, VariableKind::kind, #name},
    ZT84_TOKENS(ZT84_TOKEN_ROW)
#undef ZT84_TOKEN_ROW
};

inline constexpr KeyEventName kKeyEvents[] = {
#define ZT84_EVENT_ROW(name, id, sim_name) {id, sim_name},
    ZT84_KEY_EVENTS(ZT84_EVENT_ROW)
#undef ZT84_EVENT_ROW
};

constexpr const TokenName* find_token(int32_t id) {
  for (const TokenName& t : kTokens)
    if (t.id == id) return &t;
  return nullptr;
}

constexpr const KeyEventName* find_key_event(uint32_t id) {
  for (const KeyEventName& e : kKeyEvents)
    if (e.id == id) return &e;
  return nullptr;
}

// The kind the simulator keeps a token in; a token outside the vocabulary is a number.
constexpr VariableKind token_kind(int32_t id) {
  const TokenName* t = find_token(id);
  return t != nullptr ? t->kind : VariableKind::number;
}

// The value of a whole-number variable.
inline int32_t read_whole(const ModuleVariable& v) {
  int32_t n = 0;
  std::memcpy(&n, &v.value, sizeof n);
  return n;
}

// The text of a text variable; a null address reads as the empty text.
inline const char* read_text(const ModuleVariable& v) {
  const char* text = nullptr;
  std::memcpy(&text, &v.value, sizeof text);
  return text != nullptr ? text : "";
}

inline void write_whole(ModuleVariable& v, int32_t n) {
  std::memset(&v.value, 0, sizeof v.value);
  std::memcpy(&v.value, &n, sizeof n);
}

// The text stays where it is: the variable holds its address.
inline void write_text(ModuleVariable& v, const char* text) {
  std::memset(&v.value, 0, sizeof v.value);
  std::memcpy(&v.value, &text, sizeof text);
}

}  // namespace zt
