#include "panelhost/fly.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "panelhost/live.h"
#include "panelhost/render.h"

namespace panelhost::fly {

double FrameTimes::median() const {
  if (ms.empty()) return 0;
  std::vector<double> s = ms;
  std::nth_element(s.begin(), s.begin() + static_cast<long>(s.size() / 2), s.end());
  return s[s.size() / 2];
}

double FrameTimes::worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }

std::string FrameTimes::summary() const {
  char text[160];
  std::snprintf(text, sizeof text, "frame time: median %.2f ms, worst %.2f ms over %zu frames", median(), worst(), ms.size());
  return text;
}

std::string default_gauge_dir() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return "gauges";
  return (self.parent_path().parent_path() / "gauges").string();
}

std::string default_panel() { return ZT84_SOURCE_PANEL; }

panel::Layout select_windows(panel::Layout layout, const std::vector<std::string>& names) {
  if (names.empty()) return layout;
  std::vector<panel::WindowLayout> chosen;
  for (const std::string& name : names) {
    auto it = std::find_if(layout.windows.begin(), layout.windows.end(), [&](const panel::WindowLayout& w) {
      return name == w.ident || name == w.title || name == std::to_string(w.number);
    });
    if (it == layout.windows.end()) {
      std::string known;
      for (const auto& w : layout.windows) known += (known.empty() ? "" : ", ") + std::to_string(w.number) + " " + w.ident;
      throw panel::LayoutError(layout.file, 0, "--window " + name + ": no such window (" + known + ")");
    }
    if (std::none_of(chosen.begin(), chosen.end(), [&](const auto& w) { return w.number == it->number; }))
      chosen.push_back(*it);
  }
  // Chosen windows are shown: an overhead kept hidden in the layout is what this process is for.
  for (auto& w : chosen) w.visible = true;
  layout.windows = std::move(chosen);
  return layout;
}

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
  flight = std::make_unique<sim::Flight>(host, *sim, std::move(scenario));
  sim->publish();
  apply_failures();
}

void Session::tick() {
  auto start = std::chrono::steady_clock::now();
  if (feed) {
    feed->tick(1.0 / kFrameRate);
    if (feed->stale_changed()) apply_failures();
  } else {
    flight->step(1.0 / kFrameRate);
  }
  host.set_clock(kEpoch + static_cast<int64_t>(std::floor(time())));
  host.frame();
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
  std::error_code ec;
  std::filesystem::create_directories(options.out, ec);
  if (ec) {
    std::cerr << "panelhost: cannot make " << options.out << ": " << ec.message() << "\n";
    return 2;
  }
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
  std::string panel_png = (std::filesystem::path(options.out) / "panel.png").string();
  std::string flight_png = (std::filesystem::path(options.out) / "flight.png").string();
  try {
    write_png(s.panel->draw_windows(false), panel_png);
    write_png(contact_sheet(shots, 4), flight_png);
  } catch (const std::runtime_error& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  if (!options.dump.empty()) {
    std::ofstream out(options.dump);
    out << s.dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    if (!out) {
      std::cerr << "panelhost: cannot write " << options.dump << "\n";
      return 2;
    }
  }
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

bool write_dump(Session& s, const std::string& path) {
  if (path.empty()) return true;
  std::ofstream out(path);
  out << s.dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  if (!out) {
    std::cerr << "panelhost: cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int fly_feed_headless(Session& s, const FlyOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.out, ec);
  if (ec) {
    std::cerr << "panelhost: cannot make " << options.out << ": " << ec.message() << "\n";
    return 2;
  }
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
    if (g_dump_now.exchange(false) && !options.dump.empty() && write_dump(s, options.dump))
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
  std::string panel_png = (std::filesystem::path(options.out) / "panel.png").string();
  try {
    write_png(s.panel->draw_windows(false), panel_png);
  } catch (const std::runtime_error& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  if (!write_dump(s, options.dump)) return 2;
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
  fly->add_option("--out", o.out, "folder for panel.png and flight.png")->capture_default_str();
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
