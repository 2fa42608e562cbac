#pragma once

// Scenarios: text files of timed actions and targets that fly the simulator stand-in. One action
// a line; '#' starts a comment. A line waits until its trigger holds, after the line before it:
//
//   0:05  switch battery on              at a time (m:ss or seconds) since the start
//   when ng > 50  switch generator1 on   when a quantity passes a number (<, >, <=, >=)
//
// Actions: phase TEXT, switch NAME on|off, set NAME VALUE, lateral MODE, vertical MODE,
// event ID|NAME [VALUE] (a key event, answered as if a gauge had sent it; NAME the simulator's,
// as BATTERY_TOGGLE), fail KEY on|off, end.
// `panelhost fly --help` and docs/flying.md list the names (checked by tests/docs_test.cpp).

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "panelhost/host.h"
#include "panelhost/sim.h"

namespace panelhost::sim {

class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(const std::string& file, int line, const std::string& reason)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct ScenarioLine {
  int line = 0;
  bool timed = true;       // "at" (time) or "when" (condition)
  double time = 0;
  std::string quantity;    // when: the quantity, the comparison and the number
  std::string op;
  double threshold = 0;
  std::string action;
  std::vector<std::string> args;
  std::string text;        // the rest of the line after the action (phase names)
  double value = 0;        // set: the value; event: the event's value; fail: the key
  uint32_t event = 0;      // event: the key event
};

struct Scenario {
  std::string file;
  std::vector<ScenarioLine> lines;
};

Scenario parse_scenario(std::istream& in, const std::string& file);
Scenario read_scenario(const std::string& path);
// The built-in demo flight.
const char* demo_scenario_text();
Scenario demo_scenario();

// The names a scenario may use, with what they mean (for help texts).
struct NamedItem {
  const char* name;
  const char* meaning;
};
const std::vector<NamedItem>& scenario_settings();
const std::vector<NamedItem>& scenario_switches();
const std::vector<NamedItem>& scenario_quantities();

// A scenario flying a simulator stand-in on a host.
class Flight {
 public:
  Flight(Host& host, Simulator& sim, Scenario scenario);

  // One fixed step: read what the gauges wrote, fire the lines that are due, advance the models,
  // publish tokens and block.
  void step(double dt);
  bool finished() const { return finished_; }
  const std::string& phase() const { return sim_.state().phase; }
  double time() const { return sim_.state().time; }
  // The line that waits next (0 when all have fired).
  int waiting_line() const;
  // Fires every line now, whatever its trigger (one-off actions).
  void fire_now();

 private:
  bool due(const ScenarioLine& l) const;
  void fire(const ScenarioLine& l);

  Host& host_;
  Simulator& sim_;
  Scenario scenario_;
  std::size_t next_ = 0;
  bool finished_ = false;
};

}  // namespace panelhost::sim

namespace panelhost::sim {

// Runs one scenario action now ("switch battery on", "set power 50", "event ALT_SEL_INC"); throws
// ScenarioError (line 1 of `source`) when it cannot be read.
void run_action(Host& host, Simulator& sim, const std::string& action, const std::string& source);

// The simulator stand-in attached to a host by probe scripts (made on first use, answering off).
Simulator& attached_simulator(Host& host);

// Adds the probe commands of the stand-in:
//   answers on|off   the simulator answers the gauges' key events (off by default)
//   advance SECONDS  advance the flight model at the fixed step, writing its tokens and block fields
//   sim ACTION ...   a scenario action on the stand-in's state now (switch, set, lateral,
//                    vertical, event, phase); it reaches the gauges with the next
//                    `advance` (`advance 0` publishes without advancing); an `event` is
//                    answered at once
void register_probe_commands();

}  // namespace panelhost::sim
