// The stand-in's three tables: tokens, key events and their answers, and the shared-block fields
// that the aircraft subsystems engine fills. Each fact is written once, here.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "panelhost/sim.h"

namespace panelhost::sim {
namespace {

// Used by the vertical-speed and radio-altitude tokens.
constexpr double kMetresPerFoot = 0.3048;
// Worked example: a setting of 1023.25 mb, 10 above standard, adds 273 ft to the indicated
// altitude.
constexpr double kFeetPerMillibar = 27.3;  // altimeter setting: indicated altitude per millibar
// flap_notch snaps the lever to these values. The top notch, 16384, is one above the 16383 cap
// that the flap_lever token and the FLAPS legend apply.
constexpr double kFlapNotches[] = {0, 6144, 12288, 16384};  // lever at 0, 15, 30 and 40 degrees

// Converts Celsius to Rankine: 15 °C gives (15 + 273.15) × 1.8 = 518.67. celsius() below is its
// exact inverse, used by the token assigners.
double rankine(double celsius) { return (celsius + 273.15) * 1.8; }
double celsius(double rankine) { return rankine / 1.8 - 273.15; }
// A boolean becomes a token value of 1 or 0. on() reads it back, treating any non-zero value, even
// 0.5, as on.
double flag(bool b) { return b ? 1.0 : 0.0; }
bool on(double v) { return v != 0.0; }
// fmod keeps the sign of its argument, so negative results are shifted up: -10 gives 350 and 725
// gives 5.
double wrap360(double deg) {
  double d = std::fmod(deg, 360.0);
  return d < 0 ? d + 360.0 : d;
}
// Non-finite input yields 0. The clamp keeps the cast inside int32 range, since ±2e9 lies within
// about ±2.147e9, so a wild host value cannot overflow the conversion.
int32_t whole(double v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2e9, 2e9)) : 0; }

// Text tokens report an empty identifier whenever the receiver has no signal.
std::string ident_if(bool received, const Station& st) { return received ? st.ident : std::string(); }

}  // namespace

// The engine counts as running from 50 % NG upward. Both generators need this, as do several
// annunciator legends.
bool engine_running(const SimState& s) { return s.ng_pct >= 50.0; }
bool generator1_on_line(const SimState& s) { return s.generator1 && engine_running(s); }
// Generator 2's switch comes from the shared block through read_block, not from a token.
bool generator2_on_line(const SimState& s) { return s.gen2_switch && engine_running(s); }
// The battery alone, or either generator on line, powers the bus. Block rules and the
// electrical_power and heading_valid tokens all read this.
bool bus_powered(const SimState& s) { return s.battery || generator1_on_line(s) || generator2_on_line(s); }

// Tokens: what the modules read. "Model" senses are converted here and nowhere else.
const std::vector<TokenInfo>& token_table() {
  namespace T = zt::token;
  // Each entry holds the token, a description, value (state to host units), text (for text-kind
  // tokens, which publish_tokens picks by token_kind) and assign, the inverse that answer() uses
  // to seed state from the host variable; a null assign leaves state untouched. Examples: 1000
  // ft/min publishes as 1000 × 0.3048 / 60 × 256 ≈ 1300.5, 60 psi of oil as 8640 lb/ft², and 5°
  // nose up as -5. Writing radio altitude moves the field elevation, not the aircraft: at 1500 ft,
  // 152.4 m sets the field to 1000 ft.
  static const std::vector<TokenInfo> table = {
      {T::panel_lighting, "panel lighting: 1 while the panel lights are on, else 0",
       [](const SimState& s) { return static_cast<double>(s.panel_lighting); }, nullptr,
       [](SimState& s, double v) { s.panel_lighting = whole(v); }},
      {T::adf1_ident, "ADF 1 station identifier (empty without a signal)", nullptr,
       [](const SimState& s) { return ident_if(s.radio.adf1_signal, s.adf1); }, nullptr},
      {T::adf1_signal, "ADF 1 signal: 1 while a station is received",
       [](const SimState& s) { return flag(s.radio.adf1_signal); }, nullptr,
       [](SimState& s, double v) { s.radio.adf1_signal = on(v); }},
      {T::dme1_distance, "NAV 1 DME distance, nautical miles", [](const SimState& s) { return s.radio.dme1_nm; }, nullptr,
       [](SimState& s, double v) { s.radio.dme1_nm = v; }},
      {T::dme1_speed, "NAV 1 DME ground speed, knots", [](const SimState& s) { return s.radio.dme1_kt; }, nullptr,
       [](SimState& s, double v) { s.radio.dme1_kt = v; }},
      {T::dme2_distance, "NAV 2 DME distance, nautical miles", [](const SimState& s) { return s.radio.dme2_nm; }, nullptr, nullptr},
      {T::adf1_bearing, "ADF 1 relative bearing, degrees clockwise from the nose",
       [](const SimState& s) { return s.radio.adf1_relative; }, nullptr,
       [](SimState& s, double v) { s.radio.adf1_relative = wrap360(v); }},
      {T::nav1_deviation, "NAV 1 course deviation, -127..127, positive: the course lies to the right",
       [](const SimState& s) { return s.radio.nav1_deviation; }, nullptr,
       [](SimState& s, double v) { s.radio.nav1_deviation = v; }},
      {T::glide_slope_deviation, "NAV 1 glide-slope deviation, -127..127, positive: the aircraft is above the path",
       [](const SimState& s) { return s.radio.gs_deviation; }, nullptr,
       [](SimState& s, double v) { s.radio.gs_deviation = v; }},
      {T::nav1_to_from, "NAV 1 to/from: 0 none, 1 to, 2 from", [](const SimState& s) { return static_cast<double>(s.radio.to_from); },
       nullptr,
       [](SimState& s, double v) { s.radio.to_from = whole(v); }},
      {T::glide_slope_valid, "NAV 1 glide slope received: 1 or 0", [](const SimState& s) { return flag(s.radio.gs_valid); }, nullptr,
       
       [](SimState& s, double v) { s.radio.gs_valid = on(v); }},
      {T::nav1_course, "NAV 1 selected course (OBS), degrees", [](const SimState& s) { return s.course; }, nullptr,
       [](SimState& s, double v) { s.course = wrap360(v); }},
      {T::nav1_source, "NAV 1 source (declared by the displays, not read)", [](const SimState&) { return 0.0; }, nullptr, nullptr},
      {T::nav1_ident, "NAV 1 station identifier (empty without a signal)", nullptr,
       [](const SimState& s) { return ident_if(s.radio.nav1_signal, s.nav1); }, nullptr},
      {T::nav1_signal, "NAV 1 signal: 1 while a station is received", [](const SimState& s) { return flag(s.radio.nav1_signal); },
       nullptr,
       [](SimState& s, double v) { s.radio.nav1_signal = on(v); }},
      {T::nav2_ident, "NAV 2 station identifier (empty without a signal)", nullptr,
       [](const SimState& s) { return ident_if(s.radio.nav2_signal, s.nav2); }, nullptr},
      {T::nav2_signal, "NAV 2 signal: 1 while a station is received", [](const SimState& s) { return flag(s.radio.nav2_signal); },
       nullptr,
       [](SimState& s, double v) { s.radio.nav2_signal = on(v); }},
      {T::vor2_bearing, "VOR 2 relative bearing, degrees clockwise from the nose",
       [](const SimState& s) { return s.radio.vor2_relative; }, nullptr, nullptr},
      {T::indicated_airspeed, "indicated airspeed, knots", [](const SimState& s) { return s.ias_kt; }, nullptr,
       [](SimState& s, double v) { s.ias_kt = v; }},
      {T::maximum_speed, "maximum allowed speed, 1/128 knot (230 knots)", [](const SimState&) { return 230.0 * 128.0; }, nullptr,
       nullptr},
      {T::vertical_speed, "vertical speed, 1/256 metre per second, positive up",
       [](const SimState& s) { return s.vs_fpm * kMetresPerFoot / 60.0 * 256.0; }, nullptr,
       [](SimState& s, double v) { s.vs_fpm = v / 256.0 / kMetresPerFoot * 60.0; }},
      {T::indicated_altitude, "indicated altitude, feet (true altitude corrected by the barometric setting)",
       [](const SimState& s) { return s.altitude_ft + (s.baro_mb - 1013.25) * kFeetPerMillibar; }, nullptr,
       [](SimState& s, double v) { s.altitude_ft = v - (s.baro_mb - 1013.25) * kFeetPerMillibar; }},
      {T::baro_setting, "barometric setting, millibars", [](const SimState& s) { return s.baro_mb; }, nullptr,
       [](SimState& s, double v) { s.baro_mb = v; }},
      {T::baro_setting_inches, "barometric setting, inches of mercury (declared, not read)",
       [](const SimState& s) { return s.baro_mb * 0.0295300; }, nullptr, nullptr},
      {T::pitch, "pitch, degrees, positive nose down", [](const SimState& s) { return -s.pitch_deg; }, nullptr,
       [](SimState& s, double v) { s.pitch_deg = -v; }},
      {T::roll_scale_bank, "bank for the roll scale, degrees, positive left wing down", [](const SimState& s) { return -s.bank_deg; },
       nullptr, nullptr},
      {T::bank, "bank, degrees, positive left wing down", [](const SimState& s) { return -s.bank_deg; }, nullptr,
       [](SimState& s, double v) { s.bank_deg = -v; }},
      {T::heading, "magnetic heading, degrees 0..360", [](const SimState& s) { return wrap360(s.heading_deg); }, nullptr,
       
       [](SimState& s, double v) { s.heading_deg = wrap360(v); }},
      {T::altitude_armed, "altitude arm: 1 while armed", [](const SimState& s) { return flag(s.altitude_armed); }, nullptr,
       [](SimState& s, double v) { s.altitude_armed = on(v); }},
      {T::selected_altitude, "selected altitude, feet", [](const SimState& s) { return s.selected_altitude; }, nullptr,
       [](SimState& s, double v) { s.selected_altitude = v; }},
      {T::approach_engaged, "approach (localizer) mode engaged: 1 or 0",
       [](const SimState& s) { return flag(s.lateral == Lateral::localizer); }, nullptr, nullptr},
      {T::fast_slow_valid, "fast/slow reference valid: 1 while the flaps are out in flight",
       [](const SimState& s) { return flag(!s.on_ground && s.flaps > 0); }, nullptr, nullptr},
      {T::speed_index, "speed index (reference speed), knots", [](const SimState& s) { return s.speed_index; }, nullptr,
       [](SimState& s, double v) { s.speed_index = v; }},
      {T::selected_vertical_speed, "selected vertical speed, feet per minute", [](const SimState& s) { return s.selected_vs; }, nullptr,
       [](SimState& s, double v) { s.selected_vs = v; }},
      {T::power_lever, "power lever, -2529..16383 (negative: reverse)", [](const SimState& s) { return s.power_lever; }, nullptr,
       [](SimState& s, double v) { s.power_lever = std::clamp(v, kPowerLeverReverse, 16383.0); }},
      {T::condition_lever, "condition lever, 0 (cut-off) .. 16383 (flight idle)", [](const SimState& s) { return s.condition_lever; },
       nullptr, [](SimState& s, double v) { s.condition_lever = std::clamp(v, 0.0, 16383.0); }},
      {T::electrical_power, "electrical power (declared on the altimeter flag, not read)",
       [](const SimState& s) { return flag(bus_powered(s)); }, nullptr, nullptr},
      {T::flap_lever, "flap lever, 0..16383", [](const SimState& s) { return std::min(s.flap_lever, 16383.0); }, nullptr,
       [](SimState& s, double v) { s.flap_lever = v; }},
      {T::flap_position, "flap position, 0 (up) .. 16383 (40 degrees)", [](const SimState& s) { return s.flaps; }, nullptr,
       [](SimState& s, double v) { s.flaps = v; }},
      {T::marker_beacon, "marker beacon: 0 none, 1 outer, 2 middle, 3 inner",
       [](const SimState& s) { return static_cast<double>(s.radio.marker); }, nullptr,
       [](SimState& s, double v) { s.radio.marker = whole(v); }},
      {T::dme_in_use, "DME receiver in use: 1 or 2", [](const SimState& s) { return static_cast<double>(s.dme_receiver); },
       nullptr, nullptr},
      {T::battery_switch, "battery switch: 1 on", [](const SimState& s) { return flag(s.battery); }, nullptr,
       [](SimState& s, double v) { s.battery = on(v); }},
      {T::oil_temperature, "oil temperature, degrees Rankine", [](const SimState& s) { return rankine(s.oil_temp_c); }, nullptr,
       
       [](SimState& s, double v) { s.oil_temp_c = celsius(v); }},
      {T::oil_pressure, "oil pressure, pounds per square foot", [](const SimState& s) { return s.oil_press_psi * 144.0; }, nullptr,
       
       [](SimState& s, double v) { s.oil_press_psi = v / 144.0; }},
      {T::vor1_bearing, "VOR 1 relative bearing, degrees clockwise from the nose",
       [](const SimState& s) { return s.radio.vor1_relative; }, nullptr, nullptr},
      {T::fuel_valve, "fuel cut-off valve: 0 closed, 16383 open", [](const SimState& s) { return s.fuel_valve; }, nullptr,
       [](SimState& s, double v) { s.fuel_valve = v; }},
      {T::generator1_switch, "generator 1 switch: 1 on", [](const SimState& s) { return flag(s.generator1); }, nullptr,
       [](SimState& s, double v) { s.generator1 = on(v); }},
      {T::attitude_symbol, "standby attitude aircraft-symbol setting, units of 1/14 pixel up",
       [](const SimState& s) { return s.attitude_symbol; }, nullptr, [](SimState& s, double v) { s.attitude_symbol = v; }},
      {T::radio_altitude, "radio altitude, metres above the ground",
       [](const SimState& s) { return std::max(0.0, s.altitude_ft - s.field_elevation_ft) * kMetresPerFoot; }, nullptr,
       
       [](SimState& s, double v) { s.field_elevation_ft = s.altitude_ft - std::max(0.0, v) / kMetresPerFoot; }},
      {T::gas_generator_speed, "gas-generator speed (NG), percent", [](const SimState& s) { return s.ng_pct; }, nullptr,
       [](SimState& s, double v) { s.ng_pct = v; }},
      {T::torque, "torque, fraction of full torque", [](const SimState& s) { return s.torque; }, nullptr, nullptr},
      {T::turbine_temperature, "inter-turbine temperature, degrees Rankine", [](const SimState& s) { return rankine(s.itt_c); }, nullptr,
       
       [](SimState& s, double v) { s.itt_c = celsius(v); }},
      {T::avionics_switch, "AVIONIC 1 / GEN 2 tie switch: 1 on", [](const SimState& s) { return flag(s.avionics); }, nullptr,
       [](SimState& s, double v) { s.avionics = on(v); }},
      {T::heading_valid, "heading reference valid: 1 while the gyro has power", [](const SimState& s) { return flag(bus_powered(s)); },
       nullptr, nullptr},
      {T::angle_of_attack, "angle of attack, radians", [](const SimState& s) { return s.angle_of_attack_rad; }, nullptr,
       [](SimState& s, double v) { s.angle_of_attack_rad = v; }},
      {T::flight_director, "flight director: 1 on, 0 off", [](const SimState& s) { return flag(s.flight_director); }, nullptr,
       [](SimState& s, double v) { s.flight_director = on(v); }},
      {T::director_pitch, "flight-director pitch command, degrees, positive nose down",
       [](const SimState& s) { return -s.target_pitch; }, nullptr, nullptr},
      {T::director_bank, "flight-director bank command, degrees, positive left wing down",
       [](const SimState& s) { return -s.bank_deg; }, nullptr, nullptr},
      {T::heading_bug, "heading bug (selected heading), degrees", [](const SimState& s) { return s.heading_bug; }, nullptr,
       [](SimState& s, double v) { s.heading_bug = wrap360(v); }},
  };
  // The table is a function-local static. It is built once, on the first call, and returned by
  // reference, so pointers from token_info stay valid for the life of the program.
  return table;
}

// Linear search in which the first entry with the token wins. nullptr means the token has no
// entry, and answer() then neither seeds nor writes back a setting.
const TokenInfo* token_info(int32_t token) {
  for (const TokenInfo& t : token_table())
    if (t.token == token) return &t;
  return nullptr;
}

namespace {

// Takes doubles, so the int32 event values and integer bounds passed below are widened before
// clamping.
double clamp(double v, double lo, double hi) { return std::clamp(v, lo, hi); }

// Moves the lever to the adjacent notch. The current notch is the highest one whose value, less
// one, the lever reaches, so 16383 still counts as the 16384 notch. Example: a lever at 12288 is
// notch 2; one step down sets 6144 and one step up sets 16384.
void flap_notch(SimState& s, int step) {
  int notch = 0;
  // A lever between notches takes the notch below it. At 9000 it reaches 6143 but not 12287, so it
  // is notch 1: a step down gives 0 and a step up gives 12288.
  for (int i = 0; i < 4; ++i)
    if (s.flap_lever >= kFlapNotches[i] - 1) notch = i;
  // Steps past either end stay at 0 or 16384, so repeated presses at a stop change nothing.
  s.flap_lever = kFlapNotches[std::clamp(notch + step, 0, 3)];
}

}  // namespace

// Key events: what the modules send, and the simulator's answer.
const std::vector<KeyEventInfo>& key_event_table() {
  namespace T = zt::token;
  namespace E = zt::event;
  // Each entry holds the event, the sending module, a description, the token whose host variable
  // answer() reads before and writes after, and the answer. Token 0 means no variable is touched.
  // Step answers round first: a baro of 1013.25 steps to 1014, and a heading bug of 359.6 rounds
  // to 360 and steps to 361, which wraps to 1. Selected altitude at 0 stays 0 on a decrement.
  static const std::vector<KeyEventInfo> table = {
      {E::alt_sel_inc, "altselector", "selected altitude +100 ft (at most 50000)", T::selected_altitude,
       [](SimState& s, int32_t) { s.selected_altitude = clamp(s.selected_altitude + 100, 0, 50000); }},
      {E::alt_sel_dec, "altselector", "selected altitude -100 ft (at least 0)", T::selected_altitude,
       [](SimState& s, int32_t) { s.selected_altitude = clamp(s.selected_altitude - 100, 0, 50000); }},
      {E::vs_sel_inc, "altselector", "selected vertical speed +100 ft/min (at most 9900)", T::selected_vertical_speed,
       [](SimState& s, int32_t) { s.selected_vs = clamp(s.selected_vs + 100, -9900, 9900); }},
      {E::vs_sel_dec, "altselector", "selected vertical speed -100 ft/min (at least -9900)", T::selected_vertical_speed,
       [](SimState& s, int32_t) { s.selected_vs = clamp(s.selected_vs - 100, -9900, 9900); }},
      {E::alt_arm, "altselector", "altitude arm toggles", T::altitude_armed,
       [](SimState& s, int32_t) { s.altitude_armed = !s.altitude_armed; }},
      {E::baro_inc, "encaltimeter", "barometric setting +1 mb (at most 1050)", T::baro_setting,
       [](SimState& s, int32_t) { s.baro_mb = clamp(std::round(s.baro_mb) + 1, 940, 1050); }},
      {E::baro_dec, "encaltimeter", "barometric setting -1 mb (at least 940)", T::baro_setting,
       [](SimState& s, int32_t) { s.baro_mb = clamp(std::round(s.baro_mb) - 1, 940, 1050); }},
      {E::speed_index_set, "airspeed", "speed index set to the value (0..350 kt)", T::speed_index,
       [](SimState& s, int32_t v) { s.speed_index = clamp(v, 0, 350); }},
      {E::attitude_symbol_up, "backuphorizon", "aircraft symbol up 16 units (at most 320)", T::attitude_symbol,
       [](SimState& s, int32_t) { s.attitude_symbol = clamp(s.attitude_symbol + 16, -320, 320); }},
      {E::attitude_symbol_down, "backuphorizon", "aircraft symbol down 16 units (at least -320)", T::attitude_symbol,
       [](SimState& s, int32_t) { s.attitude_symbol = clamp(s.attitude_symbol - 16, -320, 320); }},
      {E::heading_bug_inc, "panelhost", "heading bug +1 degree, wrapping (the live panel's ] key)", T::heading_bug,
       [](SimState& s, int32_t) { s.heading_bug = wrap360(std::round(s.heading_bug) + 1); }},
      {E::heading_bug_dec, "panelhost", "heading bug -1 degree, wrapping (the live panel's [ key)", T::heading_bug,
       [](SimState& s, int32_t) { s.heading_bug = wrap360(std::round(s.heading_bug) - 1); }},
      {E::heading_bug_set, "panelhost", "heading bug set to the value in degrees, wrapping (Shift+[ and Shift+])", T::heading_bug,
       [](SimState& s, int32_t v) { s.heading_bug = wrap360(v); }},
      {E::course_dec, "backupnav", "selected course -1 degree, wrapping", T::nav1_course,
       [](SimState& s, int32_t) { s.course = wrap360(std::round(s.course) - 1); }},
      {E::course_inc, "backupnav", "selected course +1 degree, wrapping", T::nav1_course,
       [](SimState& s, int32_t) { s.course = wrap360(std::round(s.course) + 1); }},
      {E::flaps_up_notch, "flap", "flap lever one notch up (0, 15, 30, 40 degrees); the flaps follow", T::flap_lever,
       [](SimState& s, int32_t) { flap_notch(s, -1); }},
      {E::flaps_down_notch, "flap", "flap lever one notch down; the flaps follow", T::flap_lever,
       [](SimState& s, int32_t) { flap_notch(s, +1); }},
      {E::flaps_set, "pedestal", "flap lever set to the value (0..16384); the flaps follow", T::flap_lever,
       [](SimState& s, int32_t v) { s.flap_lever = clamp(v, 0, 16384); }},
      {E::power_lever_set, "pedestal", "power lever set to the value (-2529..16383)", T::power_lever,
       [](SimState& s, int32_t v) { s.power_lever = clamp(v, kPowerLeverReverse, 16383); }},
      {E::condition_lever_set, "pedestal", "condition lever set to the value (0..16383)", T::condition_lever,
       [](SimState& s, int32_t v) { s.condition_lever = clamp(v, 0, 16383); }},
      {E::fuel_cutoff_set, "pedestal", "fuel cut-off valve: 0 closes it, any other value opens it", T::fuel_valve,
       [](SimState& s, int32_t v) { s.fuel_valve = v != 0 ? 16383 : 0; }},
      {E::battery_toggle, "overhead", "battery switch toggles", T::battery_switch,
       [](SimState& s, int32_t) { s.battery = !s.battery; }},
      {E::generator1_toggle, "overhead", "generator 1 switch toggles", T::generator1_switch,
       [](SimState& s, int32_t) { s.generator1 = !s.generator1; }},
      {E::avionics_toggle, "overhead", "AVIONIC 1 / GEN 2 tie switch toggles", T::avionics_switch,
       [](SimState& s, int32_t) { s.avionics = !s.avionics; }},
      {E::panel_lighting_changed, "nightbackdrop", "panel lighting follows the lighting fields: 1 while either is set",
       T::panel_lighting,
       [](SimState& s, int32_t) {
         // Reads the lighting switches that answer() has just refreshed from the shared block, so
         // the result follows the current panel state rather than the last step's.
         s.panel_lighting = s.panel_lights_on || s.flood_lights_on ? 1 : 0;
         // Counts every lighting event, including those that leave panel_lighting unchanged.
         ++s.lighting_events;
       }},
      {E::marker_button, "zt84mrkbtn", "marker-beacon test button: counted; the simulator returns 0", 0,
       [](SimState& s, int32_t) { ++s.marker_button_presses; }},
  };
  // Like the token table, built once and returned by reference, so key_event_info pointers stay
  // valid.
  return table;
}

// The first matching entry wins. nullptr makes answer() record the event in unknown_ and skip it.
const KeyEventInfo* key_event_info(uint32_t event) {
  for (const KeyEventInfo& k : key_event_table())
    if (k.event == event) return &k;
  return nullptr;
}

// Rules are matched by field name. The first rule wins, and nullptr means no rule covers the
// field.
const BlockRule* block_rule(std::string_view field) {
  for (const BlockRule& r : block_rules())
    if (field == r.field) return &r;
  return nullptr;
}

// Annunciator legends that the engine drives; the rest stay dark. All need the bus.
const std::vector<AnnunciatorRule>& annunciator_rules() {
  // Each entry holds a slot index into the 42-lamp array that the annunciator_lamps rule builds, a
  // legend and its condition, so every index must stay below 42. FLAPS lights while the position
  // differs from the lever (capped at 16383) by more than 200 units. FUEL PRESS lights with the
  // valve closed or NG under 10 %. IGNITION lights between 5 % and 50 % NG with the fuel open. L
  // and R FUEL PUMP share one condition.
  static const std::vector<AnnunciatorRule> table = {
      {3, "AIR/GND", [](const SimState& s) { return s.on_ground && s.ias_kt > 60; }},
      {7, "AV BUS", [](const SimState& s) { return !s.avionics; }},
      {12, "GEN 1 OFF", [](const SimState& s) { return !generator1_on_line(s); }},
      {13, "GEN 2 OFF", [](const SimState& s) { return !generator2_on_line(s); }},
      {14, "BUS TIE", [](const SimState& s) { return generator2_on_line(s) && !s.avionics; }},
      {18, "BAT OFF", [](const SimState& s) { return !s.battery; }},
      {21, "FLAPS", [](const SimState& s) { return std::abs(s.flaps - std::min(s.flap_lever, 16383.0)) > 200; }},
      {24, "L FUEL LOW", [](const SimState& s) { return s.fuel_left_pct < 15; }},
      {25, "FUEL PRESS", [](const SimState& s) { return s.fuel_valve == 0 || s.ng_pct < 10; }},
      {29, "R FUEL LOW", [](const SimState& s) { return s.fuel_right_pct < 15; }},
      {30, "L FUEL PUMP", [](const SimState& s) { return s.fuel_valve != 0 && !engine_running(s); }},
      {35, "R FUEL PUMP", [](const SimState& s) { return s.fuel_valve != 0 && !engine_running(s); }},
      {36, "IGNITION", [](const SimState& s) { return s.ng_pct > 5 && !engine_running(s) && s.fuel_valve != 0; }},
  };
  // Built once and returned by reference, like the other tables.
  return table;
}

// Shared-block fields that the engine fills, with their rules.
const std::vector<BlockRule>& block_rules() {
  // Each entry holds a field name (looked up by block_rule), a description, a fill that writes the
  // field from state, and an optional assigner back into state. publish_block runs every fill in
  // table order and skips entries whose fill is null, as the two GPS address rules are. When GPS
  // records are missing, a GPS navigation source (3) is reported as heading (4).
  static const std::vector<BlockRule> table = {
      {"bus_powered", "1 while the battery is on or a generator is on line (switch on, engine running)",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::bus_powered, bus_powered(s) ? 1 : 0); }},
      {"engine_display_blank", "1 while the bus is unpowered (the engine readouts go dark)",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::engine_display_blank, bus_powered(s) ? 0 : 1); }},
      {"lamp_test", "1 while the lamp-test button is held and the bus is powered",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::lamp_test, s.lamp_test && bus_powered(s) ? 1 : 0); }},
      {"left_fuel_quantity", "left tank in percent, burning down with the engine's fuel flow",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::left_fuel_quantity, s.fuel_left_pct); },
       [](SimState& s, double v) { s.fuel_left_pct = v; }},
      {"right_fuel_quantity", "right tank in percent, burning down with the engine's fuel flow",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::right_fuel_quantity, s.fuel_right_pct); },
       [](SimState& s, double v) { s.fuel_right_pct = v; }},
      {"battery_on_line", "1 while the battery switch is on",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::battery_on_line, static_cast<uint8_t>(s.battery ? 1 : 0)); }},
      {"panel_lights_hold", "always 0: the BAT switch may clear the panel lights",
       [](const SimState&, zt::Block& b) { b.set(zt::field::panel_lights_hold, static_cast<uint8_t>(0)); }},
      {"generators_on_line", "1 while generator 1 or generator 2 is on line",
       [](const SimState& s, zt::Block& b) {
         // Either generator on line is enough, regardless of the battery.
         b.set(zt::field::generators_on_line, generator1_on_line(s) || generator2_on_line(s) ? 1 : 0);
       }},
      {"avionic1_on_line", "1 while the AVIONIC 1 switch is on and the bus is powered",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::avionic1_on_line, s.avionics && bus_powered(s) ? 1 : 0); }},
      {"annunciator_lamps", "each legend lit by its condition (annunciator_rules), all lit in lamp test, all dark unpowered",
       [](const SimState& s, zt::Block& b) {
         // Zero-initialised, so every legend without a rule stays dark, and every lamp stays dark
         // while the bus is unpowered.
         int8_t lamps[42] = {};
         if (bus_powered(s)) {
           // A rule sets only its own slot. If two rules shared an index, the later entry would
           // decide.
           for (const AnnunciatorRule& r : annunciator_rules()) lamps[r.index] = r.lit(s) ? 1 : 0;
           // Lamp test overrides the conditions but sits inside the powered branch, so it cannot
           // light a dead panel.
           if (s.lamp_test) std::fill(std::begin(lamps), std::end(lamps), static_cast<int8_t>(1));
         }
         // All 42 slots are written on every publish, so a legend that has gone out is cleared as
         // well.
         for (std::size_t k = 0; k < 42; ++k) b.set(zt::field::annunciator_lamps, lamps[k], k);
       }},
      {"gps_valid", "1 while the route has an active waypoint (and the GPS records are there)",
       [](const SimState& s, zt::Block& b) {
         // Requires both the GPS records and an active waypoint; an active_waypoint of -1 (none)
         // gives 0.
         b.set(zt::field::gps_valid, static_cast<uint8_t>(s.gps_records && s.active_waypoint >= 0 ? 1 : 0));
       }},
      {"gps_nav_record", "the address of the GPS navigation record (the host's GPS records): bearing, ground speed and "
       "distance to the active waypoint, and its index", nullptr},
      {"gps_waypoint_table", "the address of the waypoint table: the route's identifiers", nullptr},
      {"radio_alt_zero", "1 while the aircraft is on the ground",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::radio_alt_zero, static_cast<uint8_t>(s.on_ground ? 1 : 0)); },
       [](SimState& s, double v) { s.on_ground = on(v); }},
      {"nav_source", "the navigation source selected (0..2 NAV 1, 3 GPS, 4 heading; GPS without its records: 4)",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::nav_source, s.nav_source == 3 && !s.gps_records ? 4 : s.nav_source); }},
      {"decision_height", "the decision height set, feet",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::decision_height, s.decision_height); }},
      {"decision_height_text", "the decision height as text, at most 4 characters",
       [](const SimState& s, zt::Block& b) {
         // Five bytes hold four characters plus the terminator.
         char text[5] = {};
         // Clamping to -999..9999 keeps the text within four characters, so snprintf never
         // truncates. For example, 250 writes "250" followed by zero bytes.
         std::snprintf(text, sizeof text, "%d", std::clamp(s.decision_height, -999, 9999));
         // All five bytes are copied, terminator and trailing zeros included, so a shorter value
         // clears the digits left by a longer one.
         for (std::size_t i = 0; i < 5; ++i) b.set(zt::field::decision_height_text, text[i], i);
       }},
      {"bearing1_source", "source of bearing pointer 1 (0 VOR 1, 1 ADF 1, 2 GPS; GPS without its records: 0)",
       [](const SimState& s, zt::Block& b) {
         // GPS (2) selected without records falls back to 0, keeping the pointer on a receiver
         // that is there.
         b.set(zt::field::bearing1_source, s.bearing1_source == 2 && !s.gps_records ? 0 : s.bearing1_source);
       }},
      {"bearing2_source", "source of bearing pointer 2 (0 VOR 2, 1 ADF 2, 2 GPS; GPS without its records: 0)",
       [](const SimState& s, zt::Block& b) {
         // Same fallback as bearing pointer 1: GPS without records reports 0.
         b.set(zt::field::bearing2_source, s.bearing2_source == 2 && !s.gps_records ? 0 : s.bearing2_source);
       }},
      {"panel_lights_on", "the panel-lights switch (the overhead BAT click may clear it)",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::panel_lights_on, s.panel_lights_on ? 1 : 0); }},
      {"flood_lights_on", "the flood-lights switch",
       [](const SimState& s, zt::Block& b) { b.set(zt::field::flood_lights_on, s.flood_lights_on ? 1 : 0); }},
  };
  return table;
}

}  // namespace panelhost::sim
