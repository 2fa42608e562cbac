/*
 * Reads scenario text into a list of lines and plays them against a Simulator. Each line is a
 * trigger, either a time or "when" a named quantity is compared with a number, followed by an
 * action. Named tables of settings, switches, quantities, modes and key events check each action
 * at parse time, and the first problem becomes a ScenarioError with the file and line. Flight
 * keeps an index to the next line; each step reads the block, fires lines while the next one is
 * due, advances the models and publishes, so lines fire strictly in order.
 */
#include "panelhost/scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "panelhost/input_file.h"
#include "panelhost/numbers.h"
#include "zt84/tokens.h"

namespace panelhost::sim {
namespace {

// A setting takes a number within lo..hi, a whole number where `whole` says so.
struct Setting {
  const char* name;
  const char* meaning;
  void (*set)(SimState&, double);
  double lo, hi;
  // Whole settings are read with parse_whole, others as numbers, both checked against lo..hi.
  bool whole = false;
};

// Maps 0..40 degrees onto 0..16384: 15 degrees gives 6144, and 40 gives 16384.
double notch_lever(double degrees) { return std::clamp(degrees, 0.0, 40.0) / 40.0 * 16384.0; }

const std::vector<Setting>& settings() {
  static const std::vector<Setting> table = {
      {"heading_bug", "heading bug, degrees", [](SimState& s, double v) { s.heading_bug = std::fmod(v + 360.0, 360.0); }, -360, 360},
      {"course", "NAV 1 course, degrees", [](SimState& s, double v) { s.course = std::fmod(v + 360.0, 360.0); }, -360, 360},
      {"selected_altitude", "altitude selector, feet", [](SimState& s, double v) { s.selected_altitude = v; }, 0, 50000},
      {"selected_vs", "selected vertical speed, feet per minute", [](SimState& s, double v) { s.selected_vs = v; }, -9900, 9900},
      {"baro", "barometric setting, millibars", [](SimState& s, double v) { s.baro_mb = v; }, 940, 1050},
      {"speed_index", "airspeed index, knots", [](SimState& s, double v) { s.speed_index = v; }, 0, 350},
      {"power", "power lever, percent (negative: reverse, down to -100)",
       [](SimState& s, double v) { s.power_lever = v >= 0 ? std::min(v, 100.0) * 163.83 : std::max(v, -100.0) * 25.29; }, -100, 100},
      {"condition", "condition lever, percent (0 cut-off, 100 flight idle)",
       [](SimState& s, double v) { s.condition_lever = std::clamp(v, 0.0, 100.0) * 163.83; }, 0, 100},
      {"fuel_valve", "fuel cut-off valve: 0 closed, 1 open", [](SimState& s, double v) { s.fuel_valve = v != 0 ? 16383 : 0; }, 0, 1, true},
      {"flaps", "flap lever, degrees (0, 15, 30, 40)", [](SimState& s, double v) { s.flap_lever = notch_lever(v); }, 0, 40},
      {"decision_height", "decision height, feet", [](SimState& s, double v) { s.decision_height = static_cast<int>(v); }, -999, 9999, true},
      {"nav_source", "navigation source: 0..2 NAV 1, 3 GPS, 4 heading", [](SimState& s, double v) { s.nav_source = static_cast<int>(v); }, 0, 4, true},
      {"bearing1", "bearing pointer 1 source: 0 VOR 1, 1 ADF 1, 2 GPS", [](SimState& s, double v) { s.bearing1_source = static_cast<int>(v); }, 0, 2, true},
      {"bearing2", "bearing pointer 2 source: 0 VOR 2, 1 ADF 2, 2 GPS", [](SimState& s, double v) { s.bearing2_source = static_cast<int>(v); }, 0, 2, true},
      {"pitch", "pitch held in the pitch mode, degrees nose up", [](SimState& s, double v) { s.target_pitch = v; }, -90, 90},
      {"waypoint", "active GPS waypoint (index in the route; -1 none)",
       [](SimState& s, double v) { s.active_waypoint = std::clamp(static_cast<int>(v), -1, static_cast<int>(s.route.size()) - 1); }, -1, 999, true},
      {"fuel", "both tanks, percent", [](SimState& s, double v) { s.fuel_left_pct = s.fuel_right_pct = std::clamp(v, 0.0, 100.0); }, 0, 100},
  };
  return table;
}

struct Switch {
  const char* name;
  const char* meaning;
  void (*set)(SimState&, Host&, bool);
};

const std::vector<Switch>& switches() {
  static const std::vector<Switch> table = {
      {"battery", "battery switch", [](SimState& s, Host&, bool on) { s.battery = on; }},
      {"generator1", "generator 1 switch", [](SimState& s, Host&, bool on) { s.generator1 = on; }},
      {"generator2", "generator 2 switch (the overhead panel's own, in the shared block)",
       [](SimState& s, Host& h, bool on) {
         s.gen2_switch = on;
         // The block is written too: read_block takes this field back from the block, which would
         // otherwise undo the switch.
         h.block().set(zt::field::gen2_switch, static_cast<int8_t>(on ? 1 : 0));
       }},
      {"avionics", "AVIONIC 1 / GEN 2 tie switch", [](SimState& s, Host&, bool on) { s.avionics = on; }},
      {"panel_lights", "panel lights (lit variant 1) and the panel lighting token",
       [](SimState& s, Host& h, bool on) {
         s.panel_lights_on = on;
         // Lighting is 1 while either panel or flood lights are on.
         s.panel_lighting = on || s.flood_lights_on ? 1 : 0;
         // Written to the block for the same reason as the generator 2 switch.
         h.block().set(zt::field::panel_lights_on, on ? 1 : 0);
       }},
      {"flood_lights", "flood lights (lit variant 2) and the panel lighting token",
       [](SimState& s, Host& h, bool on) {
         s.flood_lights_on = on;
         s.panel_lighting = on || s.panel_lights_on ? 1 : 0;
         h.block().set(zt::field::flood_lights_on, on ? 1 : 0);
       }},
      {"lamp_test", "lamp test", [](SimState& s, Host&, bool on) { s.lamp_test = on; }},
      {"flight_director", "flight director", [](SimState& s, Host&, bool on) { s.flight_director = on; }},
      {"altitude_arm", "altitude selector armed", [](SimState& s, Host&, bool on) { s.altitude_armed = on; }},
  };
  return table;
}

struct Quantity {
  const char* name;
  const char* meaning;
  double (*get)(const SimState&);
};

const std::vector<Quantity>& quantities() {
  static const std::vector<Quantity> table = {
      {"time", "seconds since the start", [](const SimState& s) { return s.time; }},
      {"altitude", "altitude, feet above sea level", [](const SimState& s) { return s.altitude_ft; }},
      {"agl", "height above the field, feet", [](const SimState& s) { return s.altitude_ft - s.field_elevation_ft; }},
      {"ias", "indicated airspeed, knots", [](const SimState& s) { return s.ias_kt; }},
      {"vs", "vertical speed, feet per minute", [](const SimState& s) { return s.vs_fpm; }},
      {"ng", "gas-generator speed, percent", [](const SimState& s) { return s.ng_pct; }},
      {"heading", "heading, degrees", [](const SimState& s) { return s.heading_deg; }},
      {"dme", "distance to the NAV 1 station, nautical miles",
       [](const SimState& s) { return std::hypot(s.x_nm - s.nav1.x_nm, s.y_nm - s.nav1.y_nm); }},
      {"localizer", "NAV 1 deviation, -127..127 (positive: the course lies right); -999 without a signal",
       [](const SimState& s) { return s.radio.nav1_signal ? s.radio.nav1_deviation : -999.0; }},
      {"glide_slope", "glide-slope deviation, -127..127 (positive: above the path); -999 without one",
       [](const SimState& s) { return s.radio.gs_valid ? s.radio.gs_deviation : -999.0; }},
      {"waypoint", "active GPS waypoint index", [](const SimState& s) { return static_cast<double>(s.active_waypoint); }},
      {"waypoint_distance", "distance to the active waypoint, nautical miles",
       [](const SimState& s) { return s.radio.waypoint_distance_nm; }},
      {"on_ground", "1 on the ground, 0 in the air", [](const SimState& s) { return s.on_ground ? 1.0 : 0.0; }},
      {"x", "nautical miles east of the field", [](const SimState& s) { return s.x_nm; }},
      {"y", "nautical miles north of the field", [](const SimState& s) { return s.y_nm; }},
  };
  return table;
}

template <typename T>
const T* named(const std::vector<T>& table, const std::string& name) {
  // Linear search; returns the first row with that name, or null.
  for (const T& t : table)
    if (name == t.name) return &t;
  return nullptr;
}

template <typename T>
std::string names_of(const std::vector<T>& table) {
  std::string s;
  // Comma-separated names, used in the messages for unknown names.
  for (const T& t : table) s += (s.empty() ? "" : ", ") + std::string(t.name);
  return s;
}

const std::vector<NamedItem>& items_of(const auto& table, std::vector<NamedItem>& cache) {
  // Filled on the first call only; each caller passes its own static cache.
  if (cache.empty())
    for (const auto& t : table) cache.push_back({t.name, t.meaning});
  return cache;
}

struct Reader {
  const std::string& file;
  int line = 0;
  // The line is the one being read, so messages point at it.
  [[noreturn]] void fail(const std::string& why) const { throw ScenarioError(file, line, why); }

  // A finite number (within lo..hi).
  double number(const std::string& w, double lo = -HUGE_VAL, double hi = HUGE_VAL) const {
    try {
      // Parsed first to reject non-finite values; with bounds it is parsed again within lo..hi,
      // and that range error becomes this line's failure.
      double v = parse_number(w);
      if (!std::isfinite(v)) fail("'" + w + "' is not a number");
      return lo == -HUGE_VAL && hi == HUGE_VAL ? v : parse_number(w, lo, hi);
    } catch (const NumberError& e) {
      fail(e.what());
    }
  }

  int64_t whole(const std::string& w, int64_t lo, int64_t hi) const {
    try {
      return parse_whole(w, lo, hi);
    } catch (const NumberError& e) {
      fail(e.what());
    }
  }

  // "m:ss", "h:mm:ss" or seconds.
  double time(const std::string& w) const {
    double total = 0;
    std::size_t start = 0;
    int parts = 0;
    for (;;) {
      std::size_t colon = w.find(':', start);
      std::string part = w.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      double v = number(part);
      if (v < 0) fail("time '" + w + "' is negative");
      if (parts > 0 && v >= 60) fail("time '" + w + "' has " + part + " in a field of minutes or seconds");
      total = total * 60 + v;
      ++parts;
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    // Checked after the loop, so "1:2:3:4" fails here.
    if (parts > 3) fail("time '" + w + "' is not m:ss");
    return total;
  }

  bool on_off(const std::string& w) const {
    if (w == "on") return true;
    if (w == "off") return false;
    fail("'" + w + "' is not on or off");
  }
};

std::vector<std::string> words_of(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  // Splits on any whitespace.
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// The text after the first n words of a line.
std::string after_words(const std::string& line, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return {};
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return {};
  }
  std::size_t start = line.find_first_not_of(" \t", pos);
  return start == std::string::npos ? std::string() : line.substr(start);
}

const Lateral* lateral_named(const std::string& n) {
  static const std::pair<const char*, Lateral> modes[] = {
      {"wings_level", Lateral::wings_level}, {"heading", Lateral::heading}, {"localizer", Lateral::localizer}, {"gps", Lateral::gps}};
  // Returns a pointer into the static array, so it stays valid.
  for (const auto& [name, mode] : modes)
    if (n == name) return &mode;
  return nullptr;
}

const Vertical* vertical_named(const std::string& n) {
  static const std::pair<const char*, Vertical> modes[] = {{"pitch", Vertical::pitch},
                                                           {"climb", Vertical::climb},
                                                           {"altitude", Vertical::altitude},
                                                           {"vs", Vertical::vertical_speed},
                                                           {"glide_slope", Vertical::glide_slope}};
  for (const auto& [name, mode] : modes)
    if (n == name) return &mode;
  return nullptr;
}

// A key event by the simulator's name (BATTERY_TOGGLE).
const zt::KeyEventName* event_named(const std::string& name) {
  // The vocabulary's key-event list, searched by exact name.
  for (const zt::KeyEventName& e : zt::kKeyEvents)
    if (name == e.name) return &e;
  return nullptr;
}

// Checks a line's action and reads its numbers into it.
void check_action(const Reader& r, ScenarioLine& l) {
  const std::string& a = l.action;
  auto need = [&](std::size_t lo, std::size_t hi, const char* usage) {
    if (l.args.size() < lo || l.args.size() > hi) r.fail(std::string("usage: ") + usage);
  };
  if (a == "phase") {
    if (l.text.empty()) r.fail("usage: phase TEXT");
  } else if (a == "switch") {
    need(2, 2, "switch NAME on|off");
    if (!named(switches(), l.args[0])) r.fail("unknown switch '" + l.args[0] + "' (" + names_of(switches()) + ")");
    r.on_off(l.args[1]);
  } else if (a == "set") {
    need(2, 2, "set NAME VALUE");
    const Setting* setting = named(settings(), l.args[0]);
    if (!setting) r.fail("unknown setting '" + l.args[0] + "' (" + names_of(settings()) + ")");
    // The value is stored as a double in both cases.
    l.value = setting->whole ? static_cast<double>(r.whole(l.args[1], static_cast<int64_t>(setting->lo),
                                                             static_cast<int64_t>(setting->hi)))
                             : r.number(l.args[1], setting->lo, setting->hi);
  } else if (a == "lateral") {
    need(1, 1, "lateral wings_level|heading|localizer|gps");
    if (!lateral_named(l.args[0])) r.fail("unknown lateral mode '" + l.args[0] + "' (wings_level, heading, localizer, gps)");
  } else if (a == "vertical") {
    need(1, 1, "vertical pitch|climb|altitude|vs|glide_slope");
    if (!vertical_named(l.args[0])) r.fail("unknown vertical mode '" + l.args[0] + "' (pitch, climb, altitude, vs, glide_slope)");
  } else if (a == "event") {
    need(1, 2, "event ID|NAME [VALUE]");
    const zt::KeyEventName* named_event = event_named(l.args[0]);
    // A name or a numeric id; either must have a row in the key-event table.
    l.event = named_event != nullptr ? named_event->id : static_cast<uint32_t>(r.whole(l.args[0], 0, UINT32_MAX));
    if (!key_event_info(l.event)) r.fail("the simulator does not answer key event " + l.args[0]);
    // Without a value the event carries 1.
    l.value = l.args.size() == 2 ? static_cast<double>(r.whole(l.args[1], INT32_MIN, INT32_MAX)) : 1;
  } else if (a == "fail") {
    need(2, 2, "fail KEY on|off");
    // The failure key is kept in value.
    l.value = static_cast<double>(r.whole(l.args[0], 0, INT32_MAX));
    r.on_off(l.args[1]);
  } else if (a == "end") {
    need(0, 0, "end");
  } else {
    r.fail("unknown action '" + a + "' (phase, switch, set, lateral, vertical, event, fail, end)");
  }
}

}  // namespace

const std::vector<NamedItem>& scenario_settings() {
  static std::vector<NamedItem> cache;
  // The same cache is returned on every call after the first.
  return items_of(settings(), cache);
}
const std::vector<NamedItem>& scenario_switches() {
  static std::vector<NamedItem> cache;
  return items_of(switches(), cache);
}
const std::vector<NamedItem>& scenario_quantities() {
  static std::vector<NamedItem> cache;
  return items_of(quantities(), cache);
}

Scenario parse_scenario(std::istream& in, const std::string& file) {
  Reader r{file};
  Scenario sc;
  sc.file = file;
  std::string raw;
  while (std::getline(in, raw)) {
    ++r.line;
    // A UTF-8 byte-order mark, as editors on Windows write one, starts the file.
    if (r.line == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    // Everything from '#' on is a comment, including inside phase text.
    std::string line = raw.substr(0, raw.find('#'));
    std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    ScenarioLine l;
    l.line = r.line;
    std::size_t used = 0;
    if (w[0] == "when") {
      // A when line needs quantity, operator, number and action.
      if (w.size() < 5) r.fail("usage: when QUANTITY <|>|<=|>= NUMBER ACTION ...");
      if (!named(quantities(), w[1])) r.fail("unknown quantity '" + w[1] + "' (" + names_of(quantities()) + ")");
      if (w[2] != "<" && w[2] != ">" && w[2] != "<=" && w[2] != ">=") r.fail("'" + w[2] + "' is not <, >, <= or >=");
      l.timed = false;
      l.quantity = w[1];
      l.op = w[2];
      l.threshold = r.number(w[3]);
      used = 4;
    } else {
      l.time = r.time(w[0]);
      used = 1;
    }
    if (w.size() <= used) r.fail("no action after the trigger");
    l.action = w[used];
    // The words after the action.
    l.args.assign(w.begin() + static_cast<long>(used) + 1, w.end());
    // The raw rest of the line, for phase text; trailing blanks and a carriage return from CRLF
    // files are trimmed.
    l.text = after_words(line, used + 1);
    while (!l.text.empty() && (l.text.back() == ' ' || l.text.back() == '\t' || l.text.back() == '\r')) l.text.pop_back();
    check_action(r, l);
    sc.lines.push_back(std::move(l));
  }
  return sc;
}

Scenario read_scenario(const std::string& path) {
  // Only a regular file of a scenario's size is read: not a folder, a pipe or a device.
  if (std::string why = unreadable_file(path, kMaxLayoutBytes); !why.empty()) throw ScenarioError(path, 0, why);
  std::ifstream in(path);
  if (!in.is_open()) throw ScenarioError(path, 0, "cannot read the file");
  return parse_scenario(in, path);
}

Scenario demo_scenario() {
  std::istringstream in(demo_scenario_text());
  return parse_scenario(in, "demo");
}

Flight::Flight(Host& host, Simulator& sim, Scenario scenario) : host_(host), sim_(sim), scenario_(std::move(scenario)) {}

// 0 once every line has fired.
int Flight::waiting_line() const { return next_ < scenario_.lines.size() ? scenario_.lines[next_].line : 0; }

bool Flight::due(const ScenarioLine& l) const {
  const SimState& s = sim_.state();
  // The 1e-9 slack lets an accumulation of fixed steps reach a time exactly.
  if (l.timed) return s.time + 1e-9 >= l.time;
  // The quantity was checked at parse time, so the lookup finds it.
  double v = named(quantities(), l.quantity)->get(s);
  if (l.op == "<") return v < l.threshold;
  if (l.op == ">") return v > l.threshold;
  if (l.op == "<=") return v <= l.threshold;
  return v >= l.threshold;
}

void Flight::fire(const ScenarioLine& l) {
  SimState& s = sim_.state();
  const std::string& a = l.action;
  if (a == "phase") {
    s.phase = l.text;
  } else if (a == "switch") {
    named(switches(), l.args[0])->set(s, host_, l.args[1] == "on");
  } else if (a == "set") {
    named(settings(), l.args[0])->set(s, l.value);
  } else if (a == "lateral") {
    s.lateral = *lateral_named(l.args[0]);
  } else if (a == "vertical") {
    s.vertical = *vertical_named(l.args[0]);
  } else if (a == "event") {
    // Goes through answer(), as a gauge's event would.
    sim_.answer(l.event, static_cast<int32_t>(l.value));
  } else if (a == "fail") {
    host_.set_failure(static_cast<int32_t>(l.value), l.args[1] == "on");
  } else if (a == "end") {
    finished_ = true;
  }
}

// Fires every remaining line regardless of trigger; the probe's "sim" command builds a one-line
// scenario and runs it this way.
void Flight::fire_now() {
  while (!finished_ && next_ < scenario_.lines.size()) fire(scenario_.lines[next_++]);
}

void Flight::step(double dt) {
  // Gauge-written fields are read first so due lines and the models see them.
  sim_.read_block();
  while (!finished_ && next_ < scenario_.lines.size() && due(scenario_.lines[next_])) fire(scenario_.lines[next_++]);
  // Fired actions take effect in this same step.
  advance(sim_.state(), dt);
  sim_.publish();
}

}  // namespace panelhost::sim
