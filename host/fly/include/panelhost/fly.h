#pragma once

// `panelhost fly`: the whole panel of a panel.cfg flying a scenario with the simulator stand-in,
// headless (pictures at the end) or live in a window.

#include <memory>
#include <string>
#include <vector>

#include "panelhost/host.h"
#include "panelhost/panel.h"
#include "panelhost/scenario.h"
#include "panelhost/sim.h"

namespace CLI {
class App;
}

namespace panelhost::fly {

struct FlyOptions {
  std::string panel;        // panel.cfg; empty: the shipped panel/panel.cfg
  std::string scenario;     // empty: the built-in demo
  std::string gauge_dir;    // where <module>.gau are; empty: beside the program
  bool headless = false;
  double seconds = 0;       // 0: until the scenario ends
  std::string out = "build/flight";
  std::string dump;         // the final state of every gauge, in the probe's dump format
};

// The simulator's frame rate: the fixed step of every run, and the rate of held-button repeats.
inline constexpr double kFrameRate = 18.0;
// The wall clock that modules read starts here and follows the flight's time.
inline constexpr int64_t kEpoch = 1700000000;

// Frame times of a run, in milliseconds.
struct FrameTimes {
  std::vector<double> ms;
  void add(double v) { ms.push_back(v); }
  double median() const;
  double worst() const;
  std::string summary() const;  // "frame time: median X ms, worst Y ms over N frames"
};

// One run: the host with the panel's gauges, the stand-in and the scenario flying it.
struct Session {
  Host host;
  std::unique_ptr<panel::Panel> panel;
  std::unique_ptr<sim::Simulator> sim;
  std::unique_ptr<sim::Flight> flight;
  FrameTimes times;

  // Loads the panel and the scenario; throws panel::LayoutError or sim::ScenarioError.
  explicit Session(const FlyOptions& options, std::ostream* warnings);
  // One simulator frame: the scenario and models step, then every gauge runs a frame.
  void tick();
  double time() const { return sim->state().time; }
};

// Adds the `fly` subcommand to the program's command line.
CLI::App* add_fly_command(CLI::App& app, FlyOptions& options);
// Runs it: headless when asked or when no display can be opened. Exit status 0, or 2 for bad input.
int run_fly(FlyOptions options);

// Headless: flies, then writes DIR/panel.png, DIR/flight.png and the dump. Deterministic.
int fly_headless(Session& session, const FlyOptions& options);

// A contact sheet: pictures with their labels, in rows.
Canvas contact_sheet(const std::vector<std::pair<Canvas, std::string>>& shots, int columns);

std::string default_gauge_dir();
std::string default_panel();

}  // namespace panelhost::fly
