// The simulator stand-in: its three tables, its answers to the gauges' key events, the
// subsystems engine's rules seen through the gauges, the models' senses, scenarios and the
// probe's commands.

#include <algorithm>
#include <cstring>
#include <cmath>
#include <set>
#include <sstream>

#include "gauge_test.h"
#include "panelhost/probe.h"
#include "panelhost/scenario.h"
#include "panelhost/sim.h"
#include "zt84/tokens.h"

namespace {

using namespace panelhost::sim;
using zt84test::GaugeTest;

// The stand-in publishes every token of the vocabulary, once, in its kind, and answers every key
// event of it, once. (Which of them the gauges read and send: WatchedGauges below.)
TEST(SimulatorTables, EachFactHasOnePlace) {
  std::multiset<int32_t> tokens;
  for (const TokenInfo& t : token_table()) {
    tokens.insert(t.token);
    ASSERT_NE(zt::find_token(t.token), nullptr) << "token " << t.token << " is not in the vocabulary";
    EXPECT_TRUE(zt::token_kind(t.token) == zt::VariableKind::text ? t.text != nullptr : t.value != nullptr) << t.token;
  }
  std::set<int32_t> vocabulary;
  for (const zt::TokenName& t : zt::kTokens) vocabulary.insert(t.id);
  EXPECT_EQ(std::set<int32_t>(tokens.begin(), tokens.end()), vocabulary);
  EXPECT_EQ(tokens.size(), vocabulary.size()) << "a token is listed twice";

  std::multiset<uint32_t> events;
  for (const KeyEventInfo& k : key_event_table()) {
    events.insert(k.event);
    if (k.token != 0) {
      const TokenInfo* t = token_info(k.token);
      ASSERT_NE(t, nullptr) << k.event;
      EXPECT_NE(t->assign, nullptr) << k.event << ": its token " << k.token << " cannot take a setting back";
    }
  }
  std::set<uint32_t> answered;
  for (const zt::KeyEventName& e : zt::kKeyEvents) answered.insert(e.id);
  EXPECT_EQ(std::set<uint32_t>(events.begin(), events.end()), answered);
  EXPECT_EQ(events.size(), answered.size()) << "an event is listed twice";

  // The engine fills its own fields and never the ones gauges keep.
  std::set<std::string> filled;
  for (const BlockRule& r : block_rules()) EXPECT_TRUE(filled.insert(r.field).second) << r.field << " twice";
  for (const char* gauges_own : {"gen2_switch", "altsel_vs_mode", "altsel_blanked", "altsel_vs_time", "altsel_blink_time"})
    EXPECT_FALSE(filled.contains(gauges_own)) << gauges_own;
  for (const char* engines : {"bus_powered", "engine_display_blank", "lamp_test", "left_fuel_quantity", "right_fuel_quantity",
                              "battery_on_line", "panel_lights_hold", "generators_on_line", "avionic1_on_line",
                              "annunciator_lamps", "gps_valid", "radio_alt_zero", "nav_source", "decision_height",
                              "decision_height_text", "bearing1_source", "bearing2_source", "panel_lights_on",
                              "flood_lights_on"})
    EXPECT_TRUE(filled.contains(engines)) << engines;
}

class SimulatorTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    sim = std::make_unique<Simulator>(*host);
  }
  void TearDown() override {
    sim.reset();
    GaugeTest::TearDown();
  }
  // Steps the models for some seconds at the simulator's frame.
  void fly(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 18)); ++i) sim->step(1.0 / 18);
  }
  std::unique_ptr<Simulator> sim;
};

// Each answer changes the token that reports it, starting from what the token says now.
TEST_F(SimulatorTest, AnswersChangeTheirTokens) {
  namespace E = zt::event;
  namespace T = zt::token;
  struct Case {
    uint32_t event;
    int32_t value;
    int32_t token;
    double before;
    double after;
  };
  const std::vector<Case> cases = {
      {E::alt_sel_inc, 1, T::selected_altitude, 4900, 5000},
      {E::alt_sel_inc, 1, T::selected_altitude, 50000, 50000},
      {E::alt_sel_dec, 1, T::selected_altitude, 0, 0},
      {E::alt_sel_dec, 1, T::selected_altitude, 5000, 4900},
      {E::vs_sel_inc, 1, T::selected_vertical_speed, -100, 0},
      {E::vs_sel_dec, 1, T::selected_vertical_speed, 500, 400},
      {E::alt_arm, 1, T::altitude_armed, 0, 1},
      {E::alt_arm, 1, T::altitude_armed, 1, 0},
      {E::baro_inc, 1, T::baro_setting, 1013.25, 1014},
      {E::baro_dec, 1, T::baro_setting, 1013, 1012},
      {E::baro_dec, 1, T::baro_setting, 940, 940},
      {E::speed_index_set, 130, T::speed_index, 120, 130},
      {E::speed_index_set, 400, T::speed_index, 120, 350},
      {E::attitude_symbol_up, 1, T::attitude_symbol, 0, 16},
      {E::attitude_symbol_down, 1, T::attitude_symbol, 0, -16},
      {E::course_dec, 1, T::nav1_course, 0, 359},
      {E::course_inc, 1, T::nav1_course, 359, 0},
      {E::course_inc, 1, T::nav1_course, 89.6, 91},
      {E::flaps_down_notch, 1, T::flap_lever, 0, 6144},
      {E::flaps_down_notch, 1, T::flap_lever, 12288, 16383},
      {E::flaps_up_notch, 1, T::flap_lever, 16383, 12288},
      {E::flaps_up_notch, 1, T::flap_lever, 0, 0},
      {E::flaps_set, 8192, T::flap_lever, 0, 8192},
      {E::power_lever_set, -133, T::power_lever, 0, -133},
      {E::power_lever_set, 16164, T::power_lever, 0, 16164},
      {E::condition_lever_set, 252, T::condition_lever, 0, 252},
      {E::fuel_cutoff_set, 0, T::fuel_valve, 16383, 0},
      {E::fuel_cutoff_set, 16383, T::fuel_valve, 0, 16383},
      {E::battery_toggle, 1, T::battery_switch, 0, 1},
      {E::battery_toggle, 1, T::battery_switch, 1, 0},
      {E::generator1_toggle, 1, T::generator1_switch, 0, 1},
      {E::avionics_toggle, 1, T::avionics_switch, 1, 0},
  };
  for (const Case& c : cases) {
    host->set_variable(c.token, c.before);
    sim->answer(c.event, c.value);
    EXPECT_DOUBLE_EQ(host->variable(c.token), c.after)
        << "event " << c.event << " value " << c.value << " from token " << c.token << " = " << c.before;
  }
  EXPECT_TRUE(sim->unknown_events().empty());
  sim->answer(0x12345, 1);
  EXPECT_EQ(sim->unknown_events(), std::vector<uint32_t>{0x12345});
}

// The lighting manager's event brings the panel lighting token to the lighting fields.
TEST_F(SimulatorTest, LightingEventFollowsTheLightingFields) {
  block().set(zt::field::flood_lights_on, 1);
  sim->answer(zt::event::panel_lighting_changed, 1);
  EXPECT_EQ(host->variable(zt::token::panel_lighting), 1.0);
  block().set(zt::field::flood_lights_on, 0);
  sim->answer(zt::event::panel_lighting_changed, 1);
  EXPECT_EQ(host->variable(zt::token::panel_lighting), 0.0);
}

// A gauge's key event reaches the stand-in through the host while it answers, and not after.
TEST_F(SimulatorTest, GaugeEventsAreAnsweredThroughTheHost) {
  panelhost::Gauge& g = host->load(zt84test::test_module_path("testpanel"));
  host->set_variable(109, 1000);
  host->key_event(g, 65892, 1);
  EXPECT_EQ(host->variable(109), 1100);
  sim->set_answering(false);
  host->key_event(g, 65892, 1);
  EXPECT_EQ(host->variable(109), 1100);
  EXPECT_EQ(sim->answered(), 1u);
}

// Battery off: the bus is unpowered and the engine readouts are dark; battery on powers them.
// A generator switched off while the engine runs lights its legend.
TEST_F(SimulatorTest, EngineRulesReachTheGauges) {
  load("turbinetemp");
  load("annunciator");
  auto ones_digit = [&] { return element(*host->find("turbinetemp"), 3)["image"].get<int>(); };
  auto legend = [&](int k) { return element(*host->find("annunciator"), 1 + k)["image"].get<int>(); };

  SimState& s = sim->state();
  s.itt_c = 512.4;
  sim->publish();
  host->frame();
  EXPECT_EQ(block().get(zt::field::bus_powered), 0);
  EXPECT_EQ(block().get(zt::field::engine_display_blank), 1);
  EXPECT_EQ(ones_digit(), 0) << "dark while unpowered";
  EXPECT_EQ(legend(18), 0) << "no legend lights without the bus";

  s.battery = true;
  sim->publish();
  host->frame();
  EXPECT_EQ(block().get(zt::field::bus_powered), 1);
  EXPECT_EQ(block().get(zt::field::engine_display_blank), 0);
  EXPECT_EQ(ones_digit(), 2 + 1) << "512 degrees: the ones digit 2";
  EXPECT_EQ(legend(12), 1) << "GEN 1 OFF with the engine stopped";
  EXPECT_EQ(legend(18), 0) << "BAT OFF dark with the battery on";

  // Start the engine and bring both generators on line.
  sim->answer(65919, 16383);
  sim->answer(65923, 16383);
  sim->answer(66363, 1);
  block().set(zt::field::gen2_switch, static_cast<int8_t>(1));
  fly(40);
  host->frame();
  ASSERT_TRUE(engine_running(s));
  EXPECT_EQ(block().get(zt::field::generators_on_line), 1);
  EXPECT_EQ(legend(12), 0);
  EXPECT_EQ(legend(13), 0);
  sim->answer(66363, 1);  // generator 1 off
  sim->publish();
  host->frame();
  EXPECT_EQ(legend(12), 1) << "GEN 1 OFF";
  EXPECT_EQ(legend(13), 0);
  block().set(zt::field::gen2_switch, static_cast<int8_t>(0));
  fly(1);
  host->frame();
  EXPECT_EQ(legend(13), 1) << "GEN 2 OFF";
  EXPECT_EQ(block().get(zt::field::bus_powered), 1) << "the battery still holds the bus";

  // Lamp test lights every legend.
  s.lamp_test = true;
  sim->publish();
  host->frame();
  for (int k = 0; k < 42; ++k) EXPECT_EQ(legend(k), 1) << k;
}

// The GPS leg reaches the displays through the host's GPS records, whose addresses the engine
// puts in the block; without the records the engine never offers GPS.
TEST_F(SimulatorTest, GpsRecordsFollowTheRoute) {
  SimState& s = sim->state();
  s.battery = s.avionics = true;
  s.nav_source = 3;
  s.bearing1_source = 2;
  s.active_waypoint = 1;
  s.x_nm = s.route[1].x_nm;
  s.y_nm = s.route[1].y_nm - 5;  // 5 nm south of BRAVO
  s.ias_kt = 150;
  update_radio(s);
  sim->publish();
  ASSERT_TRUE(s.gps_records);
  EXPECT_EQ(block().get(zt::field::nav_source), 3);
  EXPECT_EQ(block().get(zt::field::bearing1_source), 2);
  EXPECT_EQ(block().get(zt::field::gps_valid), 1);
  uint32_t nav = block().get(zt::field::gps_nav_record), table = block().get(zt::field::gps_waypoint_table);
  ASSERT_NE(nav, 0u);
  ASSERT_NE(table, 0u);
  auto at = [](uint32_t address, std::size_t offset, auto value) {
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address)) + offset, sizeof value);
    return value;
  };
  EXPECT_EQ(at(nav, 46, int32_t{}), 0) << "BRAVO lies due north";
  EXPECT_NEAR(at(nav, 62, double{}), 5.0, 1e-9);
  EXPECT_EQ(at(nav, 98, int32_t{}), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(table) + 69), "BRAVO");
}

TEST_F(SimulatorTest, NoGpsSourceWithoutTheGpsRecords) {
  SimState& s = sim->state();
  s.nav_source = 3;
  s.bearing1_source = 2;
  s.bearing2_source = 2;
  s.active_waypoint = 0;
  sim->publish_block();  // the records never placed
  EXPECT_EQ(block().get(zt::field::nav_source), 4);
  EXPECT_EQ(block().get(zt::field::bearing1_source), 0);
  EXPECT_EQ(block().get(zt::field::bearing2_source), 0);
  EXPECT_EQ(block().get(zt::field::gps_valid), 0);
  s.nav_source = 1;
  s.bearing2_source = 1;
  sim->publish_block();
  EXPECT_EQ(block().get(zt::field::nav_source), 1);
  EXPECT_EQ(block().get(zt::field::bearing2_source), 1);
}

// Fuel burns down while the engine runs; oil warms up and gains pressure; then it stops.
TEST_F(SimulatorTest, EngineModelFollowsTheLevers) {
  SimState& s = sim->state();
  s.battery = true;
  s.fuel_valve = 16383;
  s.condition_lever = 16383;
  double fuel = s.fuel_left_pct;
  fly(40);
  EXPECT_TRUE(engine_running(s));
  EXPECT_NEAR(s.ng_pct, 65, 1) << "flight idle";
  EXPECT_GT(s.oil_press_psi, 60);
  double idle_itt = s.itt_c, idle_torque = s.torque;
  s.power_lever = 16383;
  fly(20);
  EXPECT_GT(s.ng_pct, 98);
  EXPECT_GT(s.itt_c, idle_itt + 200);
  EXPECT_GT(s.torque, idle_torque + 0.5);
  EXPECT_GT(s.oil_temp_c, 30);
  EXPECT_LT(s.fuel_left_pct, fuel);
  EXPECT_EQ(s.fuel_left_pct, s.fuel_right_pct);
  sim->answer(65919, 0);  // fuel cut off
  fly(60);
  EXPECT_FALSE(engine_running(s));
  EXPECT_LT(s.torque, 0.01);
}

// The simulator's senses: pitch positive nose down, bank positive left wing down, vertical speed
// in 1/256 metre per second, temperatures in degrees Rankine.
TEST_F(SimulatorTest, TokensFollowTheSimulatorsSenses) {
  SimState& s = sim->state();
  s.pitch_deg = 5;    // nose up
  s.bank_deg = -20;   // left wing down
  s.vs_fpm = 1000;
  s.itt_c = 500;
  s.oil_press_psi = 100;
  s.baro_mb = 1013.25;
  s.altitude_ft = 3000;
  sim->publish();
  EXPECT_EQ(host->variable(78), -5);
  EXPECT_EQ(host->variable(80), 20);
  EXPECT_NEAR(host->variable(65), 1000 * 0.3048 / 60 * 256, 1e-9);
  EXPECT_NEAR(host->variable(631), (500 + 273.15) * 1.8, 1e-9);
  EXPECT_NEAR(host->variable(418), 14400, 1e-9);
  EXPECT_EQ(host->variable(74), 3000);
  s.baro_mb = 1023.25;  // a higher setting reads higher
  sim->publish();
  EXPECT_NEAR(host->variable(74), 3273, 1e-9);
}

// The radio model: left of the localizer the course lies right; above the glide path the
// deviation is positive; markers in sequence; the localizer and glide slope bring the aircraft
// down the path to the runway.
TEST_F(SimulatorTest, RadioNavigationAndTheApproach) {
  SimState& s = sim->state();
  s.battery = s.avionics = true;
  s.on_ground = false;
  s.x_nm = 8;
  s.y_nm = -0.3;  // south of a westbound course: left of it
  s.heading_deg = 270;
  s.altitude_ft = 500 + 2400;
  s.ias_kt = 110;
  update_radio(s);
  EXPECT_TRUE(s.radio.nav1_signal);
  EXPECT_EQ(s.radio.to_from, 1);
  EXPECT_GT(s.radio.nav1_deviation, 0);
  EXPECT_TRUE(s.radio.gs_valid);
  EXPECT_GT(s.radio.gs_deviation, 0) << "2400 ft at 7 nm is above a 3-degree path";

  s.lateral = Lateral::localizer;
  s.vertical = Vertical::glide_slope;
  s.power_lever = 0.25 * 16383;
  s.fuel_valve = 16383;
  s.condition_lever = 16383;
  s.ng_pct = 75;
  s.flap_lever = s.flaps = 12288;
  std::vector<int> markers;
  for (int i = 0; i < 18 * 400 && !s.on_ground; ++i) {
    advance(s, 1.0 / 18);
    if (s.radio.marker != 0 && (markers.empty() || markers.back() != s.radio.marker)) markers.push_back(s.radio.marker);
  }
  EXPECT_TRUE(s.on_ground);
  EXPECT_NEAR(s.y_nm, 0, 0.02) << "on the centreline";
  EXPECT_GT(s.x_nm, 0.0) << "on the runway (x 0..1)";
  EXPECT_LT(s.x_nm, 1.0);
  EXPECT_EQ(markers, (std::vector<int>{1, 2, 3}));
}

TEST(Scenario, ReadsTimedAndConditionalLines) {
  std::istringstream in(
      "# a scenario\n"
      "0:05  switch battery on   # comment\n"
      "1:02:03 set power 50\n"
      "12.5  phase Take-off roll\n"
      "when agl > 400  event 65759\n"
      "when ng >= 50 event 65820 -133\n"
      "\n"
      "10 end\n");
  Scenario sc = parse_scenario(in, "s.txt");
  ASSERT_EQ(sc.lines.size(), 6u);
  EXPECT_EQ(sc.lines[0].time, 5);
  EXPECT_EQ(sc.lines[0].line, 2);
  EXPECT_EQ(sc.lines[1].time, 3723);
  EXPECT_EQ(sc.lines[2].text, "Take-off roll");
  EXPECT_FALSE(sc.lines[3].timed);
  EXPECT_EQ(sc.lines[3].quantity, "agl");
  EXPECT_EQ(sc.lines[3].op, ">");
  EXPECT_EQ(sc.lines[3].threshold, 400);
  EXPECT_EQ(sc.lines[4].args, (std::vector<std::string>{"65820", "-133"}));
  EXPECT_NO_THROW(demo_scenario());
}

TEST(Scenario, BadLinesGiveFileLineAndReason) {
  struct Case {
    std::string line;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"x switch battery on", "'x' is not a number"},
      {"1:75 phase A", "in a field of minutes or seconds"},
      {"-3 phase A", "negative"},
      {"5", "no action after the trigger"},
      {"5 fly", "unknown action 'fly'"},
      {"5 switch battery", "usage: switch NAME on|off"},
      {"5 switch wipers on", "unknown switch 'wipers'"},
      {"5 switch battery maybe", "'maybe' is not on or off"},
      {"5 set power", "usage: set NAME VALUE"},
      {"5 set thrust 50", "unknown setting 'thrust'"},
      {"5 set power fifty", "'fifty' is not a number"},
      {"5 set power nan", "'nan' is not a number"},
      {"5 lateral sideways", "unknown lateral mode"},
      {"5 vertical up", "unknown vertical mode"},
      {"5 event 70000", "does not answer key event 70000"},
      {"5 event BATTERY", "'BATTERY' is not a whole number"},
      // Every number is the whole word, within the range of where it goes.
      {"5 event 4295033537", "'4295033537' is out of range (0 to 4294967295)"},
      {"5 event 65758x", "'65758x' is not a whole number"},
      {"5 event 65820 1e3", "'1e3' is not a whole number"},
      {"5 event 65820 2147483648", "'2147483648' is out of range"},
      {"5 fail -5 on", "'-5' is out of range (0 to 2147483647)"},
      {"5 fail 3.5 on", "'3.5' is not a whole number"},
      {"5 set decision_height 1e300", "'1e300' is not a whole number"},
      {"5 set decision_height 10000", "'10000' is out of range (-999 to 9999)"},
      {"5 set nav_source 5", "'5' is out of range (0 to 4)"},
      {"5 set power 150", "'150' is out of range (-100 to 100)"},
      {"5 set heading_bug inf", "'inf' is not a number"},
      {"5 set baro 1e999", "'1e999' is out of range"},
      {"5abc phase A", "'5abc' is not a number"},
      {"when agl > 4x end", "'4x' is not a number"},
      {"5 phase", "usage: phase TEXT"},
      {"5 end now", "usage: end"},
      {"when agl 400 end", "usage: when"},
      {"when height > 400 end", "unknown quantity 'height'"},
      {"when agl = 400 end", "'=' is not <, >, <= or >="},
  };
  for (const Case& c : cases) {
    std::istringstream in("# first line\n" + c.line + "\n");
    try {
      parse_scenario(in, "s.txt");
      ADD_FAILURE() << "no error for: " << c.line;
    } catch (const ScenarioError& e) {
      EXPECT_EQ(e.line(), 2);
      std::string what = e.what();
      EXPECT_EQ(what.rfind("s.txt:2: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << c.line << " gave: " << what;
    }
  }
}

// What a line's numbers and names are read as.
TEST(Scenario, NumbersAndNamesThatAreRead) {
  struct Case {
    std::string line;
    double value;
    uint32_t event;
  };
  const std::vector<Case> cases = {
      {"5 event BATTERY_TOGGLE", 1, zt::event::battery_toggle},
      {"5 event 0x102C1 -1", -1, zt::event::battery_toggle},
      {"5 event 65820 -2147483648", -2147483648.0, zt::event::power_lever_set},
      {"5 set decision_height -999", -999, 0},
      {"5 set power -100", -100, 0},
      {"5 set baro 1013.25", 1013.25, 0},
      {"5 fail 0x14 on", 20, 0},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.line + "\n");
    Scenario sc = parse_scenario(in, "s.txt");
    ASSERT_EQ(sc.lines.size(), 1u) << c.line;
    EXPECT_EQ(sc.lines[0].value, c.value) << c.line;
    EXPECT_EQ(sc.lines[0].event, c.event) << c.line;
  }
}

// A scenario line waits for the one before it, and fires once its time or condition holds.
TEST_F(SimulatorTest, ScenarioLinesFireInTurn) {
  std::istringstream in(
      "1 switch battery on\n"
      "when time > 0.5 phase Early\n"  // waits for line 1, then holds at once
      "3 phase Late\n"
      "2 set heading_bug 123\n"        // its time has passed: fires right after line 3
      "4 end\n");
  Flight flight(*host, *sim, parse_scenario(in, "t"));
  flight.step(0.5);
  EXPECT_FALSE(sim->state().battery);
  EXPECT_EQ(flight.waiting_line(), 1);
  flight.step(0.5);
  flight.step(0.5);
  EXPECT_TRUE(sim->state().battery);
  EXPECT_EQ(flight.phase(), "Early");
  while (flight.time() < 3.01) flight.step(0.5);
  flight.step(0.5);
  EXPECT_EQ(flight.phase(), "Late");
  EXPECT_EQ(sim->state().heading_bug, 123);
  EXPECT_EQ(host->variable(855), 123) << "published";
  EXPECT_FALSE(flight.finished());
  while (flight.time() < 4.5) flight.step(0.5);
  EXPECT_TRUE(flight.finished());
  EXPECT_EQ(flight.waiting_line(), 0);
}

// The probe: answers are off until switched on, so scripts see exactly what they set; `advance`
// advances the models and writes their tokens and fields; `sim` moves the stand-in.
TEST_F(SimulatorTest, ProbeCommands) {
  sim.reset();  // the probe attaches its own
  host->load(zt84test::test_module_path("testpanel"));
  probe("var 109 2000\nanswers off\n");
  host->key_event(*host->last(), 65892, 1);
  EXPECT_EQ(host->variable(109), 2000);
  probe("answers on\n");
  host->key_event(*host->last(), 65892, 1);
  EXPECT_EQ(host->variable(109), 2100);

  probe("sim switch battery on\nsim set condition 100\nsim event 65919 16383\nadvance 40\n");
  EXPECT_EQ(block().get(zt::field::bus_powered), 1);
  EXPECT_NEAR(host->variable(626), 65, 1) << "the engine at flight idle after 40 s";
  EXPECT_EQ(host->variable(109), 2100) << "the selector kept what it was set to";

  for (const char* bad : {"answers maybe", "advance", "advance -1", "sim", "sim switch wipers on"}) {
    EXPECT_THROW(probe(bad), panelhost::ProbeError) << bad;
  }
  try {
    probe("sim set power fifty");
  } catch (const panelhost::ProbeError& e) {
    EXPECT_EQ(std::string(e.what()), "'fifty' is not a number");
  }
}

}  // namespace
