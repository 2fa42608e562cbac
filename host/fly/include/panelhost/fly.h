#pragma once

// `panelhost fly`: the whole panel of a panel.cfg flying a scenario with the simulator stand-in,
// headless (pictures at the end) or live in a window.

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "panelhost/feed_link.h"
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
  std::vector<std::string> windows;  // only these windows of the panel (ident, title or number)
  FeedOptions feed;         // with feed.feed set: the panel follows a simulator's datagrams
};

// The simulator's frame rate: the fixed step of every run, and the rate of held-button repeats.
inline constexpr double kFrameRate = 18.0;
// The wall clock that modules read starts here and follows the flight's time.
inline constexpr int64_t kEpoch = 1700000000;

// Frame times of a run, in milliseconds, kept in a fixed number of counters however long the run:
// each time counts in a bin 1 % wide (from 1 us to 100 s; shorter and longer times count in the
// end bins), so the median and the 99th percentile are known within 1 %, the worst exactly.
// Adding a time allocates nothing.
class FrameTimes {
 public:
  void add(double ms);
  long count() const { return count_; }
  double median() const { return quantile(0.5); }
  double p99() const { return quantile(0.99); }
  double worst() const { return worst_; }
  // The time below which the share q (0 to 1) of the frames took, within 1 %; 0 before any frame.
  double quantile(double q) const;
  // "frame time: median X ms, 99th percentile Y ms, worst Z ms over N frames"
  std::string summary() const;

 private:
  static constexpr double kLeast = 1e-3;  // ms
  static constexpr double kStep = 1.01;   // one bin's upper edge over its lower edge
  static constexpr int kBins = 1853;      // kLeast * kStep^kBins > 100 s
  std::array<uint32_t, kBins> bins_{};
  long count_ = 0;
  double worst_ = 0;
};

// One run: the host with the panel's gauges, the stand-in and the scenario flying it.
struct Session {
  Host host;
  std::unique_ptr<panel::Panel> panel;
  std::unique_ptr<sim::Simulator> sim;
  std::unique_ptr<sim::Flight> flight;
  std::unique_ptr<FeedLink> feed;  // with a feed: the simulator flies, not the scenario
  FrameTimes times;

  // Loads the panel and the scenario, and opens the feed; throws panel::LayoutError,
  // sim::ScenarioError or FeedError.
  explicit Session(const FlyOptions& options, std::ostream* warnings);
  // One simulator frame: the scenario and models step (or the feed's datagrams are taken), then
  // every gauge runs a frame.
  void tick();
  double time() const { return sim->state().time; }

  // The pilot's failure keys (the live window's F keys); kept apart from a stale feed's, which
  // the host sees together with them.
  void set_failure(int32_t key, bool on);
  bool failure(int32_t key) const { return pilot_failures_.contains(key); }
  std::set<int32_t> failures() const;
  // The feed's status line, or empty without a feed.
  std::string status() const { return feed ? feed->status() : std::string(); }
  // The dump of `--dump`: the host's dump, and the tokens, failures and feed of the run.
  nlohmann::json dump();

 private:
  void apply_failures();
  std::set<int32_t> pilot_failures_;
  std::set<int32_t> applied_failures_;
};

// Adds the `fly` subcommand to the program's command line.
CLI::App* add_fly_command(CLI::App& app, FlyOptions& options);
// Runs it: headless when asked or when no display can be opened. Exit status 0, or 2 for bad input.
int run_fly(FlyOptions options);

// Headless: flies, then writes DIR/panel.png, DIR/flight.png and the dump. Deterministic.
int fly_headless(Session& session, const FlyOptions& options);
// Headless with a feed: frames at the simulator's rate in real time until --seconds have passed
// or SIGINT/SIGTERM comes, the feed's status changes on stderr; then DIR/panel.png and the dump.
// SIGUSR1 writes the dump at once (and says so on stderr).
int fly_feed_headless(Session& session, const FlyOptions& options);

// Only the windows named (by ident, title or number); throws panel::LayoutError naming the file
// when a name matches no window.
panel::Layout select_windows(panel::Layout layout, const std::vector<std::string>& names);

// A contact sheet: pictures with their labels, in rows.
Canvas contact_sheet(const std::vector<std::pair<Canvas, std::string>>& shots, int columns);

std::string default_gauge_dir();
std::string default_panel();

}  // namespace panelhost::fly
