#include "panelhost/fly.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "panelhost/live.h"
#include "panelhost/render.h"

namespace panelhost::fly {

namespace {

std::string clock_text(double seconds) {
  char t[32];
  int s = static_cast<int>(seconds);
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
  // The contact sheet: the first window a few seconds into each phase, and at the end.
  const panel::PanelWindow* main_window = nullptr;
  for (const auto& w : s.panel->windows())
    if (w.layout.visible) {
      main_window = &w;
      break;
    }
  if (main_window == nullptr) main_window = &s.panel->windows().front();
  constexpr double kSettle = 6.0;
  std::vector<std::pair<Canvas, std::string>> shots;
  std::string phase = s.flight->phase();
  double phase_start = 0;
  bool shot_taken = false;
  const double limit = options.seconds > 0 ? options.seconds : 3600.0;
  const long frames = std::lround(limit * kFrameRate);
  s.host.frame();
  for (long f = 0; f < frames && !(options.seconds <= 0 && s.flight->finished()); ++f) {
    s.tick();
    if (s.flight->phase() != phase) {
      phase = s.flight->phase();
      phase_start = s.time();
      shot_taken = false;
    }
    if (!shot_taken && s.time() >= phase_start + kSettle - 1e-9) {
      shots.emplace_back(shot_of(*s.panel, *main_window), clock_text(s.time()) + "  " + phase);
      shot_taken = true;
    }
  }
  shots.emplace_back(shot_of(*s.panel, *main_window), clock_text(s.time()) + "  " + phase + " (end)");
  std::string panel_png;
  std::string flight_png = (std::filesystem::path(out) / "flight.png").string();
  try {
    panel_png = write_panel_png(s, out);
    write_png(contact_sheet(shots, 4), flight_png);
  } catch (const std::runtime_error& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  if (!write_dump(s, options.dump, std::cerr)) return 2;
  std::cout << "panelhost fly: flew " << clock_text(s.time()) << " (" << phase << ") headless; the panel is in "
            << panel_png << ", the flight in " << flight_png << "\n"
            << "panelhost fly: " << s.times.summary() << "\n";
  return 0;
}

namespace {

std::atomic<bool> g_stop{false};
std::atomic<bool> g_dump_now{false};
extern "C" void stop_on_signal(int) { g_stop = true; }
extern "C" void dump_on_signal(int) { g_dump_now = true; }

}  // namespace

int fly_feed_headless(Session& s, const FlyOptions& options) {
  const std::string out = options.out.empty() ? default_out_folder() : options.out;
  if (!make_out_folder(out, std::cerr)) return 2;
  g_stop = false;
  g_dump_now = false;
  auto* old_int = std::signal(SIGINT, stop_on_signal);
  auto* old_term = std::signal(SIGTERM, stop_on_signal);
  auto* old_usr1 = std::signal(SIGUSR1, dump_on_signal);
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / kFrameRate));
  const auto start = clock::now();
  auto next = start;
  s.host.frame();
  while (!g_stop) {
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
  std::signal(SIGINT, old_int);
  std::signal(SIGTERM, old_term);
  std::signal(SIGUSR1, old_usr1);
  std::string panel_png;
  try {
    panel_png = write_panel_png(s, out);
  } catch (const std::runtime_error& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  if (!write_dump(s, options.dump, std::cerr)) return 2;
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
  fly->add_option("--panel", o.panel, "the panel layout (panel.cfg); default: the shipped panel/panel.cfg");
  auto* scenario = fly->add_option("--scenario", o.scenario, "a scenario file; default: the built-in demo flight");
  fly->add_option("--gauges", o.gauge_dir, "folder of the gauge modules (.gau); default: beside the program");
  fly->add_flag("--headless", o.headless, "no window: fly at the fixed step and write the pictures");
  fly->add_option("--seconds", o.seconds, "seconds to fly (default: until the scenario ends)")->check(CLI::Range(0.0, 86400.0));
  if (o.out.empty()) o.out = default_out_folder();
  fly->add_option("--out", o.out, "folder for panel.png and flight.png ($XDG_STATE_HOME/zt84/flight, else ~/.local/state/zt84/flight)")
      ->capture_default_str();
  fly->add_option("--dump", o.dump, "write the final state of every gauge (the probe's dump) to this file");
  fly->add_option("--window", o.windows,
                  "only this window of the panel (its ident, title or number; repeat for more): one process a screen");
  fly->add_option("--feed", o.feed.feed,
                  "fly from a simulator's datagrams instead of the stand-in's models: flightgear:PORT (FlightGear's "
                  "generic protocol share/flightgear/Protocol/zt84-panel-out.xml, over UDP)")
      ->excludes(scenario);
  fly->add_option("--feed-bind", o.feed.bind,
                  "the address the feed listens on (0.0.0.0: every interface, for a simulator on another machine)")
      ->capture_default_str();
  fly->add_option("--feed-reply", o.feed.reply,
                  "send the knobs' changes to the simulator at HOST:PORT (its input protocol zt84-panel-in.xml)");
  fly->add_option("--feed-stale", o.feed.stale_after,
                  "seconds without a datagram after which the feed is stale and the gauges show their failure flags")
      ->capture_default_str()
      ->check(CLI::Range(0.05, 3600.0));
  return fly;
}

int run_fly(FlyOptions options) {
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(options, &std::cerr);
  } catch (const panel::LayoutError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  } catch (const sim::ScenarioError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  } catch (const FeedError& e) {
    std::cerr << "panelhost fly: " << e.what() << "\n";
    return 2;
  }
  if (!options.headless) {
    int status = live::fly_live(*session, options);
    if (status >= 0) return status;
    std::cerr << "panelhost fly: no display; flying headless\n";
  }
  return session->feed ? fly_feed_headless(*session, options) : fly_headless(*session, options);
}

}  // namespace panelhost::fly
