#pragma once

// The flight loop that every front end of the whole panel shares (`panelhost fly` headless and
// live, and any other): the options of a run, the session that builds the panel with the
// simulator stand-in flying a scenario or a simulator's feed, one frame of it, the frame times,
// and the end of a run (the panel's picture, the dump). A front end adds only how it shows the
// panel and takes the pilot's input.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "panelhost/feed_link.h"
#include "panelhost/host.h"
#include "panelhost/panel.h"
#include "panelhost/scenario.h"
#include "panelhost/sim.h"
#include "zt84/platform.h"
#include "zt84/services.h"

namespace panelhost::fly {

struct FlyOptions {
  std::string panel;        // panel.cfg; empty: the shipped panel/panel.cfg
  std::string scenario;     // empty: the built-in demo
  std::string gauge_dir;    // where <module>.gau are; empty: beside the program
  bool headless = false;
  double seconds = 0;       // 0: until the scenario ends
  std::string out;          // pictures; empty: default_out_folder()
  std::string dump;         // the final state of every gauge, in the probe's dump format
  std::vector<std::string> windows;  // only these windows of the panel (ident, title or number)
  FeedOptions feed;         // with feed.feed set: the panel follows a simulator's datagrams
};

// The simulator's frame rate: the fixed step of every run, and the rate of held-button repeats.
using zt::kFrameRate;
// The wall clock that modules read starts here and follows the flight's time.
inline constexpr int64_t kEpoch = zt::platform::kHostEpoch;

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

// Only the windows named (by ident, title or number); throws panel::LayoutError naming the file
// when a name matches no window.
panel::Layout select_windows(panel::Layout layout, const std::vector<std::string>& names);

// The end of a run.
// Makes the folder for the run's pictures; false, with the reason on `errors`, when it cannot.
bool make_out_folder(const std::string& dir, std::ostream& errors);
// DIR/panel.png: every window of the panel as it is now. Returns its path; throws
// std::runtime_error naming the file when it cannot be written.
std::string write_panel_png(const Session& session, const std::string& dir);
// The session's dump (Session::dump) to a file; nothing when path is empty. False, with the
// reason on `errors`, when it cannot be written.
bool write_dump(Session& session, const std::string& path, std::ostream& errors);

// Where a run finds the gauge modules and the panel unless its options say: beside the program
// (panelhost/paths.h).
std::string default_gauge_dir();
std::string default_panel();
// Where a run's pictures go unless its options say: $XDG_STATE_HOME/zt84/flight, else
// ~/.local/state/zt84/flight, else zt84-flight in the current folder; always an absolute path.
std::string default_out_folder();

}  // namespace panelhost::fly
