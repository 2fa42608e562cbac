#pragma once

// The simulator stand-in: what the flight simulator and the aircraft subsystems engine would give
// the panel. Its state is one plain struct (SimState); three tables are the single place for each
// fact that crosses to the gauges:
//
//   token_table()     every token the modules read: meaning, unit and sign, and the state it
//                     comes from (the simulator's convention: 78 pitch positive nose down, 80
//                     bank positive left wing down);
//   key_event_table() every key event the modules send, and how the simulator answers it;
//   block_rules()     every shared-block field that the subsystems engine fills, and the rule
//                     that fills it.
//
// A small deterministic flight model, engine model and radio-navigation model advance the state
// at a fixed step (flight.cpp); scenarios (scenario.h) move the controls and targets over time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "panelhost/host.h"
#include "zt84/block.h"

namespace panelhost::sim {

// Lateral and vertical guidance of the stand-in's autopilot, which flies the scenarios.
enum class Lateral { wings_level, heading, localizer, gps };
enum class Vertical { pitch, altitude, vertical_speed, glide_slope, climb };

struct Station {
  std::string ident;
  double x_nm = 0;  // east of the field
  double y_nm = 0;  // north of the field
  double course = 0;            // localizer course, degrees (ILS only)
  bool ils = false;             // with a glide slope
  double glide_slope_deg = 3.0;
  double threshold_x_nm = 0;    // where the glide path meets the runway (ILS only)
  double threshold_y_nm = 0;
};

struct Waypoint {
  std::string ident;
  double x_nm = 0;
  double y_nm = 0;
};

struct SimState {
  double time = 0;  // seconds since the start of the flight
  std::string phase = "parked";

  // The aircraft, in the model's own senses: pitch positive nose up, bank positive right wing down.
  double x_nm = 0;
  double y_nm = 0;
  double altitude_ft = 0;         // above sea level
  double field_elevation_ft = 0;  // the runway
  double heading_deg = 90;
  double pitch_deg = 0;
  double bank_deg = 0;
  double ias_kt = 0;
  double vs_fpm = 0;
  double angle_of_attack_rad = 0;
  bool on_ground = true;

  // The engine.
  double ng_pct = 0;
  double itt_c = 15;
  double torque = 0;  // fraction of full torque
  double oil_temp_c = 15;
  double oil_press_psi = 0;
  double fuel_left_pct = 80;
  double fuel_right_pct = 80;

  // Controls, in the simulator's units.
  double power_lever = 0;      // -2529..16383 (negative: reverse)
  double condition_lever = 0;  // 0..16383
  double fuel_valve = 0;       // 0 cut off, 16383 open
  double flap_lever = 0;       // 0..16384
  double flaps = 0;            // 0..16383, following the lever
  bool battery = false;
  bool generator1 = false;
  bool avionics = false;       // AVIONIC 1 / GEN 2 tie
  bool gen2_switch = false;    // read back from the shared block (the overhead panel owns it)

  // Selectors.
  double heading_bug = 90;
  double course = 90;
  double selected_altitude = 0;
  double selected_vs = 0;
  bool altitude_armed = false;
  double baro_mb = 1013.25;
  double speed_index = 100;
  double attitude_symbol = 0;
  bool flight_director = false;
  int dme_receiver = 1;

  // Autopilot, as the scenario sets it.
  Lateral lateral = Lateral::wings_level;
  Vertical vertical = Vertical::pitch;
  double target_pitch = 0;
  double target_speed_kt = 0;  // 0: the power lever decides

  // Lighting and tests.
  int panel_lighting = 0;  // token 10
  bool panel_lights_on = false;
  bool flood_lights_on = false;
  bool lamp_test = false;

  // Navigation sources and decision height (the engine's).
  int nav_source = 2;
  int bearing1_source = 0;
  int bearing2_source = 1;
  int decision_height = 200;

  // Radio navigation, derived every step from the stations (flight.cpp).
  Station nav1;
  Station nav2;
  Station adf1;
  Station adf2;
  std::vector<Waypoint> route;
  int active_waypoint = -1;  // -1: no GPS waypoint
  // Whether the engine's GPS records are in the block (gps_nav_record, gps_waypoint_table). The
  // displays read them through those addresses while GPS is a source, so until they are there
  // the engine offers heading mode for the GPS source and VOR for a GPS bearing pointer.
  bool gps_records = false;
  struct Radio {
    bool nav1_signal = false, nav2_signal = false, adf1_signal = false, adf2_signal = false;
    double nav1_deviation = 0;  // +127: course far to the right (fly right)
    double gs_deviation = 0;    // +127: aircraft far above the glide path (fly down)
    bool gs_valid = false;
    int to_from = 0;            // 0 none, 1 to, 2 from
    double dme1_nm = 0, dme1_kt = 0, dme2_nm = 0;
    double vor1_relative = 0, vor2_relative = 0, adf1_relative = 0, adf2_relative = 0;
    int marker = 0;             // 0 none, 1 outer, 2 middle, 3 inner
    double waypoint_bearing = 0, waypoint_distance_nm = 0;
    double ground_speed_kt = 0;
  } radio;

  // Bookkeeping of the answers (the push-button's key event and the lighting change).
  int marker_button_presses = 0;
  int lighting_events = 0;
};

// ---- the three tables --------------------------------------------------------------------------

// The token's kind (number, whole number, text) is the vocabulary's: zt::token_kind(token).
struct TokenInfo {
  int32_t token;
  const char* meaning;  // with unit and sign
  double (*value)(const SimState&);           // number and whole-number tokens
  std::string (*text)(const SimState&);       // text tokens
  // Takes the state back from a value of the token: the settings that key events change, and
  // what a simulator feed publishes (panelhost fly --feed writes it through here).
  void (*assign)(SimState&, double);
};
const std::vector<TokenInfo>& token_table();
const TokenInfo* token_info(int32_t token);

// The event's name is the vocabulary's: zt::find_key_event(event)->name.
struct KeyEventInfo {
  uint32_t event;
  const char* sent_by;  // the gauge (deliverable) that sends it
  const char* answer;   // what the simulator does
  int32_t token;        // the token that reports the change (0: none)
  void (*apply)(SimState&, int32_t value);
};
const std::vector<KeyEventInfo>& key_event_table();
const KeyEventInfo* key_event_info(uint32_t event);

struct BlockRule {
  const char* field;
  const char* rule;
  void (*fill)(const SimState&, zt::Block&);  // null: filled by Simulator::publish_receivers
  void (*assign)(SimState&, double) = nullptr;  // the state back from the field's value (a feed's)
};
const BlockRule* block_rule(std::string_view field);

// The power lever's legal range: 16383 at maximum power down to this in full reverse.
inline constexpr double kPowerLeverReverse = -2529;
const std::vector<BlockRule>& block_rules();

// The annunciator legends that the engine lights, and the condition that lights each.
struct AnnunciatorRule {
  int index;
  const char* legend;
  bool (*lit)(const SimState&);
};
const std::vector<AnnunciatorRule>& annunciator_rules();

// Derived facts that several rules share.
bool generator1_on_line(const SimState& s);
bool generator2_on_line(const SimState& s);
bool bus_powered(const SimState& s);
bool engine_running(const SimState& s);

// ---- the models --------------------------------------------------------------------------------

// Advances the flight, engine and radio models by dt seconds (fixed steps keep it deterministic).
void advance(SimState& s, double dt);
// What the engine stand-in derives when a simulator feed gives the rest: torque follows the
// power lever while the engine runs (the feed publishes no torque).
void advance_unpublished(SimState& s, double dt);
// Recomputes the radio-navigation outputs from the position (advance() does it too).
void update_radio(SimState& s);

// The demo's world: the field, its ILS and VOR, the ADF beacons and the GPS route.
void set_up_world(SimState& s);

// ---- the stand-in, attached to a host ----------------------------------------------------------

class Simulator {
 public:
  explicit Simulator(Host& host);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  SimState& state() { return state_; }
  const SimState& state() const { return state_; }

  // Whether key events from the gauges are answered (they are from construction).
  void set_answering(bool on);
  bool answering() const { return answering_; }

  // Answers one key event as the simulator would; unknown events are counted and ignored.
  void answer(uint32_t event, int32_t value);
  // Writes every token of the table into the host, and the engine's fields into the block.
  void publish();
  // Writes the tokens only / the block only / the receivers the host stands in for (the GPS
  // records that the block's addresses lead to, and the second ADF receiver).
  void publish_tokens();
  void publish_block();
  void publish_receivers();
  // Reads the fields that gauges write and the engine uses (gen2_switch, panel_lights_on).
  void read_block();
  // Steps the models by dt (read_block, advance, publish).
  void step(double dt);

  // Called after each answered event (a simulator feed sends the change back to the simulator).
  void set_answer_listener(std::function<void(uint32_t event, int32_t value)> listener) {
    answer_listener_ = std::move(listener);
  }

  // How many events have been answered, and the events no table row knows.
  uint64_t answered() const { return answered_; }
  const std::vector<uint32_t>& unknown_events() const { return unknown_; }

 private:
  Host& host_;
  SimState state_;
  bool answering_ = false;
  bool route_named_ = false;  // the GPS waypoint table holds the route's identifiers
  uint64_t answered_ = 0;
  std::vector<uint32_t> unknown_;
  std::function<void(uint32_t, int32_t)> answer_listener_;
};

}  // namespace panelhost::sim
