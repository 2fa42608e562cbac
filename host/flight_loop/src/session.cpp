// The flight loop: a run's session, its frames and frame times, and its end.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "panelhost/flight_loop.h"
#include "panelhost/output_file.h"
#include "panelhost/paths.h"
#include "panelhost/render.h"

namespace panelhost::fly {

// Keeps a flight's running state: a log-binned histogram of frame times, default places for the
// gauges, panel and outputs, the choice of layout windows, and the Session that joins host,
// simulator, optional feed, panel and scenario flight. The Session constructor builds these in a
// fixed order and publishes the simulator once. After that, tick advances either the feed or the
// scripted flight by one frame step, sets the host clock from the flight time and records the
// frame's time. Failures come from the pilot's set and, while the feed is stale, the stale-feed
// keys, and apply_failures keeps the host in step with their union. The write helpers turn a
// finished session into the panel picture and the JSON dump.
void FrameTimes::add(double ms) {
  // A NaN, infinite or negative time counts as 0 ms, so it lands in bin 0 and cannot raise the
  // worst.
  const double v = std::isfinite(ms) ? std::max(ms, 0.0) : 0.0;
  // Bins grow geometrically: for v = kLeast·kStep^1.5 the log ratio is 1.5, truncated to 1, plus 1
  // gives bin 2, while anything at or below kLeast goes to bin 0.
  const int bin = v <= kLeast ? 0 : static_cast<int>(std::log(v / kLeast) / std::log(kStep)) + 1;
  // Times beyond the last bin's range pile into bin kBins - 1 instead of indexing past the array.
  ++bins_[static_cast<size_t>(std::min(bin, kBins - 1))];
  ++count_;
  worst_ = std::max(worst_, v);
}

double FrameTimes::quantile(double q) const {
  if (count_ == 0) return 0;
  // With 10 frames, q = 0.99 gives ceil(9.9) = rank 10, the slowest frame, and q = 0 is held up to
  // rank 1.
  const long rank = std::clamp(static_cast<long>(std::ceil(q * static_cast<double>(count_))), 1L, count_);
  long seen = 0;
  for (int b = 0; b < kBins; ++b) {
    seen += bins_[static_cast<size_t>(b)];
    // Walks the running total until it first reaches the rank, so the bin found holds the rank-th
    // fastest frame.
    if (seen < rank) continue;
    // The middle of the bin (bin b > 0 holds (kLeast kStep^(b-1), kLeast kStep^b]), never past the worst.
    const double mid = b == 0 ? kLeast : kLeast * std::pow(kStep, b - 0.5);
    return std::min(mid, worst_);
  }
  return worst_;
}

std::string FrameTimes::summary() const {
  char text[200];
  std::snprintf(text, sizeof text, "frame time: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms over %ld frames",
                median(), p99(), worst(), count_);
  return text;
}

std::string default_gauge_dir() { return paths::where(paths::File::gauges); }

std::string default_panel() { return paths::where(paths::File::panel); }

// Takes the first of: a folder under XDG_STATE_HOME, the per-user state path under HOME, or a
// folder in the current directory; an unset or relative variable is passed over.
std::string default_out_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return (std::filesystem::path(state) / "zt84" / "flight").string();
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return (std::filesystem::path(home) / ".local/state/zt84/flight").string();
  return (std::filesystem::current_path() / "zt84-flight").string();
}

panel::Layout select_windows(panel::Layout layout, const std::vector<std::string>& names) {
  if (names.empty()) return layout;
  std::vector<panel::WindowLayout> chosen;
  for (const std::string& name : names) {
    auto it = std::find_if(layout.windows.begin(), layout.windows.end(), [&](const panel::WindowLayout& w) {
      // A name matches by ident, by title or by the window's number written in decimal, and the
      // first window that matches wins.
      return name == w.ident || name == w.title || name == std::to_string(w.number);
    });
    if (it == layout.windows.end()) {
      std::string known;
      for (const auto& w : layout.windows) known += (known.empty() ? "" : ", ") + std::to_string(w.number) + " " + w.ident;
      throw panel::LayoutError(layout.file, 0, "--window " + name + ": no such window (" + known + ")");
    }
    // Two names that reach the same window keep it once, and the chosen windows follow the order
    // the names were given in.
    if (std::none_of(chosen.begin(), chosen.end(), [&](const auto& w) { return w.number == it->number; }))
      chosen.push_back(*it);
  }
  // Chosen windows are shown: an overhead kept hidden in the layout is what this process is for.
  for (auto& w : chosen) w.visible = true;
  layout.windows = std::move(chosen);
  return layout;
}

// The layout and scenario are read before the host is touched, so bad input throws before any part
// is built; the flight is created last, then publish puts the simulator's values out before the
// first frame.
Session::Session(const FlyOptions& options, std::ostream* warnings) {
  panel::Layout layout =
      select_windows(panel::read_layout(options.panel.empty() ? default_panel() : options.panel), options.windows);
  sim::Scenario scenario = options.scenario.empty() ? sim::demo_scenario() : sim::read_scenario(options.scenario);
  quiet_warnings(true);
  host.set_clock(kEpoch);
  sim = std::make_unique<sim::Simulator>(host);
  // The feed first: a port that cannot be had is said before the gauges are loaded.
  if (!options.feed.feed.empty()) feed = std::make_unique<FeedLink>(host, *sim, options.feed);
  panel = std::make_unique<panel::Panel>(host, layout, options.gauge_dir.empty() ? default_gauge_dir() : options.gauge_dir,
                                         warnings);
  // A flight shows windows: one that cannot draw any is refused, not flown blind.
  if (panel->windows().empty())
    throw panel::LayoutError(layout.file, layout.windows.front().line,
                             std::string(options.windows.empty() ? "no window of the layout" : "no window chosen with --window") +
                                 " can be drawn (a window needs size_mm or a day background that can be read)");
  flight = std::make_unique<sim::Flight>(host, *sim, std::move(scenario));
  sim->publish();
  apply_failures();
}

// Exactly one source advances per frame of 1/kFrameRate seconds: the feed when there is one,
// otherwise the scenario flight.
void Session::tick() {
  auto start = std::chrono::steady_clock::now();
  if (feed) {
    feed->tick(1.0 / kFrameRate);
    // A feed turning stale or fresh changes the failure set, so the host is updated within the
    // same frame.
    if (feed->stale_changed()) apply_failures();
  } else {
    flight->step(1.0 / kFrameRate);
  }
  // The host clock moves in whole seconds from kEpoch, changing only when the flight time crosses
  // a second.
  host.set_clock(kEpoch + static_cast<int64_t>(std::floor(time())));
  host.frame();
  // The measured time covers the step and the host's frame together, read from the steady clock.
  times.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

void Session::set_failure(int32_t key, bool on) {
  if (on) pilot_failures_.insert(key);
  else pilot_failures_.erase(key);
  apply_failures();
}

std::set<int32_t> Session::failures() const {
  std::set<int32_t> all = pilot_failures_;
  if (feed && feed->stale()) all.insert(stale_failure_keys().begin(), stale_failure_keys().end());
  return all;
}

// applied_failures_ is what the host was last told, so a key that left the wanted set (a cleared
// failure, a feed that came back) is switched off before every wanted key is switched on.
void Session::apply_failures() {
  std::set<int32_t> wanted = failures();
  for (int32_t k : applied_failures_)
    if (!wanted.contains(k)) host.set_failure(k, false);
  for (int32_t k : wanted) host.set_failure(k, true);
  applied_failures_ = std::move(wanted);
}

nlohmann::json Session::dump() {
  nlohmann::json out = host.dump();
  nlohmann::json tokens = nlohmann::json::object();
  for (const sim::TokenInfo& t : sim::token_table())
    if (zt::token_kind(t.token) != VariableKind::text) tokens[std::to_string(t.token)] = host.variable(t.token);
  out["fly"] = {{"time", time()},
                {"tokens", std::move(tokens)},
                {"failures", failures()},
                {"feed", feed ? feed->dump() : nlohmann::json(nullptr)}};
  return out;
}

bool make_out_folder(const std::string& dir, std::ostream& errors) {
  std::error_code ec;
  // create_directories reports through ec instead of throwing, and a folder that already exists is
  // not an error.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    errors << "panelhost: cannot make " << dir << ": " << ec.message() << "\n";
    return false;
  }
  return true;
}

std::string write_panel_png(const Session& s, const std::string& dir) {
  std::string path = (std::filesystem::path(dir) / "panel.png").string();
  write_png(s.panel->draw_windows(false), path);
  return path;
}

bool write_dump(Session& s, const std::string& path, std::ostream& errors) {
  // No dump path means nothing to write, which counts as success.
  if (path.empty()) return true;
  try {
    // Compact JSON with invalid UTF-8 replaced rather than thrown on, then one trailing newline;
    // only an OutputError becomes a message and false.
    write_file(path, s.dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  } catch (const OutputError& e) {
    errors << "panelhost: " << e.what() << "\n";
    return false;
  }
  return true;
}

}  // namespace panelhost::fly
