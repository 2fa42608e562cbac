#include "panelhost/fly.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include <unistd.h>

#include "panelhost/activity.h"
#include "panelhost/input_file.h"
#include "panelhost/live.h"
#include "panelhost/output_file.h"
#include "panelhost/render.h"

namespace panelhost::fly {

namespace {

// A request to stop (INT, TERM, HUP, or the guard's death) ends a flight as its end would,
// writing its pictures and dump; a second one ends the process at once, and so does the first
// when a module's code holds the flight: if the process is still in a module's code a grace
// time after the request, it ends with the request's signal (the guard then removes the shared
// block). Outside modules' code (the end being written) the grace starts again. USR1 writes the
// dump now.
constexpr unsigned kStopGraceSeconds = 3;
std::atomic<bool> g_dump_now{false};
extern "C" void end_if_held(int) {
  if (module_calls().depth.load() == 0) {
    alarm(kStopGraceSeconds);
    return;
  }
  const int stop = stop_requested();
  std::signal(stop, SIG_DFL);
  std::raise(stop);
}
extern "C" void stop_on_signal(int signal) {
  if (stop_requested() != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  request_stop(signal);
  std::signal(SIGALRM, end_if_held);
  alarm(kStopGraceSeconds);
}
extern "C" void dump_on_signal(int) { g_dump_now = true; }

// The flight's signal handlers while it flies.
class FlightSignals {
 public:
  FlightSignals() {
    g_dump_now = false;
    for (int s : kStops) saved_[index(s)] = std::signal(s, stop_on_signal);
    saved_usr1_ = std::signal(SIGUSR1, dump_on_signal);
  }
  ~FlightSignals() {
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);
    for (int s : kStops) std::signal(s, saved_[index(s)]);
    std::signal(SIGUSR1, saved_usr1_);
  }
  FlightSignals(const FlightSignals&) = delete;
  FlightSignals& operator=(const FlightSignals&) = delete;

 private:
  static constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};
  static std::size_t index(int s) { return s == SIGINT ? 0 : s == SIGTERM ? 1 : 2; }
  void (*saved_[3])(int) = {};
  void (*saved_usr1_)(int) = nullptr;
};

// Writes a picture; false (and the reason said) when it cannot be written.
bool write_picture(const std::function<void()>& write) {
  try {
    write();
  } catch (const std::runtime_error& e) {
    std::cerr << "panelhost: " << escaped(e.what()) << "\n";
    return false;
  }
  return true;
}

// The folder and files that a flight writes, made or refused before it flies.
bool outputs_writable(const FlyOptions& options) {
  if (!make_out_folder(options.out, std::cerr)) return false;
  try {
    check_writable((std::filesystem::path(options.out) / "panel.png").string());
    if (!options.dump.empty()) check_writable(options.dump);
  } catch (const OutputError& e) {
    std::cerr << "panelhost: " << escaped(e.what()) << "\n";
    return false;
  }
  return true;
}

std::string clock_text(double seconds) {
  char t[32];
  // Whole seconds of a time summed from frame steps (200 s is 3599 steps of 1/18 and a little).
  int s = static_cast<int>(std::floor(seconds + 1e-6));
  std::snprintf(t, sizeof t, "%d:%02d", s / 60, s % 60);
  return t;
}

// Half-size picture of a window, for the contact sheet.
Canvas shot_of(const panel::Panel& p, const panel::PanelWindow& w) {
  Canvas full = p.draw_window(w);
  Canvas half;
  half.reset(std::max(1, full.width / 2), std::max(1, full.height / 2));
  panel::draw_scaled(half, full, 0, 0, half.width, half.height);
  return half;
}

}  // namespace

Canvas contact_sheet(const std::vector<std::pair<Canvas, std::string>>& shots, int columns) {
  constexpr int kGap = 10;
  int cell_w = 1, cell_h = 1;
  for (const auto& [c, label] : shots) {
    cell_w = std::max(cell_w, c.width);
    cell_h = std::max(cell_h, c.height);
  }
  int n = static_cast<int>(shots.size());
  columns = std::max(1, std::min(columns, n));
  int rows = std::max(1, (n + columns - 1) / columns);
  Canvas sheet;
  sheet.reset(kGap + columns * (cell_w + kGap), kGap + rows * (cell_h + kGap));
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), 0xFF1A1B1Cu);
  for (int i = 0; i < n; ++i) {
    int x = kGap + (i % columns) * (cell_w + kGap), y = kGap + (i / columns) * (cell_h + kGap);
    const auto& [c, label] = shots[static_cast<std::size_t>(i)];
    panel::draw_scaled(sheet, c, x, y, c.width, c.height);
    panel::draw_label(sheet, x, y, {label}, 12);
  }
  return sheet;
}

int fly_headless(Session& s, const FlyOptions& options) {
  const std::string out = options.out.empty() ? default_out_folder() : options.out;
  if (!make_out_folder(out, std::cerr)) return 2;
  FlightSignals signals;
  // The contact sheet: the first window a few seconds into each phase, and at the end.
  const panel::PanelWindow* main_window = nullptr;
  for (const auto& w : s.panel->windows())
    if (w.layout.visible) {
      main_window = &w;
      break;
    }
  if (main_window == nullptr) main_window = &s.panel->windows().front();
  constexpr double kSettle = 6.0;
  constexpr std::size_t kSheetShots = 48;
  // The latest kSheetShots shots: a flight of any number of phases makes a sheet of bounded size.
  std::deque<std::pair<Canvas, std::string>> shots;
  std::size_t shots_taken = 0;
  auto take_shot = [&](std::string label) {
    if (shots.size() == kSheetShots) shots.pop_front();
    shots.emplace_back(shot_of(*s.panel, *main_window), std::move(label));
    ++shots_taken;
  };
  std::string phase = s.flight->phase();
  double phase_start = 0;
  bool shot_taken = false;
  const double limit = options.seconds > 0 ? options.seconds : 3600.0;
  const long frames = std::lround(limit * kFrameRate);
  s.host.frame();
  for (long f = 0; f < frames && !(options.seconds <= 0 && s.flight->finished()) && stop_requested() == 0; ++f) {
    s.tick();
    if (g_dump_now.exchange(false) && !options.dump.empty() && write_dump(s, options.dump, std::cerr))
      std::cerr << "panelhost fly: dump written to " << options.dump << std::endl;
    if (s.flight->phase() != phase) {
      phase = s.flight->phase();
      phase_start = s.time();
      shot_taken = false;
    }
    if (!shot_taken && s.time() >= phase_start + kSettle - 1e-9) {
      take_shot(clock_text(s.time()) + "  " + phase);
      shot_taken = true;
    }
  }
  take_shot(clock_text(s.time()) + "  " + phase + " (end)");
  if (shots_taken > shots.size())
    std::cerr << "panelhost fly: the flight sheet shows the last " << shots.size() << " of " << shots_taken << " shots\n";
  std::string panel_png = (std::filesystem::path(out) / "panel.png").string();
  std::string flight_png = (std::filesystem::path(out) / "flight.png").string();
  // Each output whatever became of the others.
  bool written = write_picture([&] { panel_png = write_panel_png(s, out); });
  written = write_picture([&] { write_png(contact_sheet({shots.begin(), shots.end()}, 4), flight_png); }) && written;
  written = write_dump(s, options.dump, std::cerr) && written;
  if (!written) return 2;
  std::cout << "panelhost fly: flew " << clock_text(s.time()) << " (" << phase << ") headless; the panel is in "
            << panel_png << ", the flight in " << flight_png << "\n"
            << "panelhost fly: " << s.times.summary() << "\n";
  return 0;
}

int fly_feed_headless(Session& s, const FlyOptions& options) {
  const std::string out = options.out.empty() ? default_out_folder() : options.out;
  if (!make_out_folder(out, std::cerr)) return 2;
  FlightSignals signals;
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / kFrameRate));
  const auto start = clock::now();
  auto next = start;
  s.host.frame();
  while (stop_requested() == 0) {
    s.tick();
    if (auto report = s.feed->take_report()) std::cerr << "panelhost fly: " << *report << std::endl;
    if (g_dump_now.exchange(false) && !options.dump.empty() && write_dump(s, options.dump, std::cerr))
      std::cerr << "panelhost fly: dump written to " << options.dump << std::endl;
    if (options.seconds > 0 && clock::now() - start >= std::chrono::duration<double>(options.seconds)) break;
    next += period;
    auto now = clock::now();
    if (next > now) std::this_thread::sleep_for(next - now);
    else next = now;  // behind (a loaded machine): no catching up in a burst
  }
  std::string panel_png;
  bool written = write_picture([&] { panel_png = write_panel_png(s, out); });
  if (!write_dump(s, options.dump, std::cerr) || !written) return 2;
  std::cout << "panelhost fly: flew " << clock_text(s.time()) << " from the feed headless; the panel is in " << panel_png
            << "\n"
            << "panelhost fly: " << s.status() << "\n"
            << "panelhost fly: " << s.times.summary() << std::endl;
  return 0;
}

CLI::App* add_fly_command(CLI::App& app, FlyOptions& o) {
  auto* fly = app.add_subcommand(
      "fly", "fly the whole panel of a panel.cfg with the simulator stand-in: live in a window when a display is "
             "available, else (or with --headless) headless, writing DIR/panel.png and DIR/flight.png");
  add_flight_options(*fly, o);
  fly->add_flag("--headless", o.headless, "no window: fly at the fixed step and write the pictures");
  return fly;
}

void add_flight_options(CLI::App& fly, FlyOptions& o) {
  fly.add_option("--panel", o.panel, "the panel layout (panel.cfg); default: the shipped panel/panel.cfg");
  auto* scenario = fly.add_option("--scenario", o.scenario, "a scenario file; default: the built-in demo flight");
  fly.add_option("--gauges", o.gauge_dir, "folder of the gauge modules (.gau); default: beside the program");
  fly.add_option("--seconds", o.seconds, "seconds to fly (default: until the scenario ends)")->check(CLI::Range(0.0, 86400.0));
  if (o.out.empty()) o.out = default_out_folder();
  fly.add_option("--out", o.out, "folder for panel.png and flight.png ($XDG_STATE_HOME/zt84/flight, else ~/.local/state/zt84/flight)")
      ->capture_default_str();
  fly.add_option("--dump", o.dump, "write the final state of every gauge (the probe's dump) to this file");
  fly.add_option("--window", o.windows,
                  "only this window of the panel (its ident, title or number; repeat for more): one process a screen");
  fly.add_option("--feed", o.feed.feed,
                  "fly from a simulator's datagrams instead of the stand-in's models: flightgear:PORT (FlightGear's "
                  "generic protocol share/flightgear/Protocol/zt84-panel-out.xml, over UDP)")
      ->excludes(scenario);
  fly.add_option("--feed-bind", o.feed.bind,
                  "the address the feed listens on (0.0.0.0: every interface, for a simulator on another machine)")
      ->capture_default_str();
  fly.add_option("--feed-reply", o.feed.reply,
                  "send the knobs' changes to the simulator at HOST:PORT (its input protocol zt84-panel-in.xml)");
  fly.add_option("--feed-stale", o.feed.stale_after,
                  "seconds without a datagram after which the feed is stale and the gauges show their failure flags")
      ->capture_default_str()
      ->check(CLI::Range(0.05, 3600.0));
}

int run_fly(FlyOptions options) {
  note_activity("flying the panel");
  if (options.out.empty()) options.out = default_out_folder();
  if (options.headless && !outputs_writable(options)) return 2;
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(options, &std::cerr);
  } catch (const panel::LayoutError& e) {
    std::cerr << escaped(e.what()) << "\n";
    return 2;
  } catch (const sim::ScenarioError& e) {
    std::cerr << escaped(e.what()) << "\n";
    return 2;
  } catch (const FeedError& e) {
    std::cerr << "panelhost fly: " << e.what() << "\n";
    return 2;
  }
  if (!options.headless) {
    int status = live::fly_live(*session, options);
    if (status >= 0) return status;
    std::cerr << "panelhost fly: no display; flying headless\n";
    if (!outputs_writable(options)) return 2;
  }
  return session->feed ? fly_feed_headless(*session, options) : fly_headless(*session, options);
}

}  // namespace panelhost::fly
