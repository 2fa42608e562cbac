/*
 * Runs the fly subcommand: run_fly chooses live or headless, checks the output folder and files
 * before a headless run, opens the session and falls back to headless when no display opens.
 * Headless runs hand run_frames a FrontEnd. HeadlessFlight steps the scripted flight back to back
 * and photographs the first visible window a few seconds into each phase, while FeedFlight ticks
 * in real time until --seconds run out. Afterwards the end outputs are written, plus a contact
 * sheet of the shots for a scripted flight, and a summary goes to stdout; any failed write makes
 * the exit status 2.
 */
#include "panelhost/fly.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>

#include "panelhost/activity.h"
#include "panelhost/input_file.h"
#include "panelhost/live.h"
#include "panelhost/output_file.h"
#include "panelhost/render.h"
#include "panelhost/run_loop.h"

namespace panelhost::fly {

Canvas contact_sheet(const std::vector<std::pair<Canvas, std::string>>& shots, int columns) {
  constexpr int kGap = 10;
  // Every cell is as big as the largest shot, at least 1 x 1, so smaller shots sit at their cell's
  // top-left with space around them.
  int cell_w = 1, cell_h = 1;
  for (const auto& [c, label] : shots) {
    cell_w = std::max(cell_w, c.width);
    cell_h = std::max(cell_h, c.height);
  }
  int n = static_cast<int>(shots.size());
  // Columns are held to 1..n: 5 shots in 4 columns make 2 rows, and no shots at all still make one
  // empty cell.
  columns = std::max(1, std::min(columns, n));
  int rows = std::max(1, (n + columns - 1) / columns);
  Canvas sheet;
  // Gaps of kGap surround every cell: 4 columns of 100-pixel-wide shots make 10 + 4 * 110 = 450
  // pixels across.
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

namespace {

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
  // Probes panel.png and the dump path before any flying, so a run is not wasted on outputs it
  // cannot write; flight.png is not probed here.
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
  // Each side is halved but kept at least 1 pixel, so a 3-pixel-wide window gives a 1-pixel-wide
  // shot.
  half.reset(std::max(1, full.width / 2), std::max(1, full.height / 2));
  panel::draw_scaled(half, full, 0, 0, half.width, half.height);
  return half;
}

// The scenario's flight at the fixed step, frames back to back, with a shot of the first window
// a few seconds into each phase and at the end (the contact sheet).
class HeadlessFlight : public FrontEnd {
 public:
  HeadlessFlight(Session& s, const FlyOptions& options) : s_(s), options_(options) {
    for (const auto& w : s.panel->windows())
      if (w.layout.visible) {
        main_window_ = &w;
        break;
      }
    // With no visible window, the shots follow the first window the panel has.
    if (main_window_ == nullptr) main_window_ = &s.panel->windows().front();
    phase_ = s.flight->phase();
    // Without --seconds the frame budget is an hour of flight time, and turn also stops once the
    // scenario finishes.
    const double limit = options.seconds > 0 ? options.seconds : 3600.0;
    frames_ = std::lround(limit * kFrameRate);
  }
  bool paced() const override { return false; }
  bool turn(Session& s) override {
    // With --seconds the flight runs its full frame count even past the scenario's end.
    if (flown_ == frames_ || (options_.seconds <= 0 && s.flight->finished())) return false;
    s.tick();
    ++flown_;
    // A new phase restarts the settle timer and re-arms the shot; the first phase counts from
    // phase_start_ = 0.
    if (s.flight->phase() != phase_) {
      phase_ = s.flight->phase();
      phase_start_ = s.time();
      shot_taken_ = false;
    }
    // One shot per phase, kSettle seconds into it, with 1e-9 slack for a summed time a hair short
    // of the mark; a phase shorter than kSettle gets no shot of its own.
    if (!shot_taken_ && s.time() >= phase_start_ + kSettle - 1e-9) {
      take_shot(clock_text(s.time()) + "  " + phase_);
      shot_taken_ = true;
    }
    return true;
  }
  // The last shot, and the sheet of the latest kSheetShots.
  Canvas sheet() {
    take_shot(clock_text(s_.time()) + "  " + phase_ + " (end)");
    // shots_taken_ counts the shots the deque dropped too, so the message tells how many early
    // shots the sheet lost.
    if (shots_taken_ > shots_.size())
      std::cerr << "panelhost fly: the flight sheet shows the last " << shots_.size() << " of " << shots_taken_ << " shots\n";
    return contact_sheet({shots_.begin(), shots_.end()}, 4);
  }
  const std::string& phase() const { return phase_; }

 private:
  static constexpr double kSettle = 6.0;
  // A flight of any number of phases makes a sheet of bounded size.
  static constexpr std::size_t kSheetShots = 48;
  void take_shot(std::string label) {
    // Dropping the oldest at kSheetShots keeps the latest 48, a sheet of at most 12 rows of 4.
    if (shots_.size() == kSheetShots) shots_.pop_front();
    shots_.emplace_back(shot_of(*s_.panel, *main_window_), std::move(label));
    ++shots_taken_;
  }
  Session& s_;
  const FlyOptions& options_;
  const panel::PanelWindow* main_window_ = nullptr;
  std::deque<std::pair<Canvas, std::string>> shots_;
  std::size_t shots_taken_ = 0;
  std::string phase_;
  double phase_start_ = 0;
  bool shot_taken_ = false;
  long frames_ = 0;
  long flown_ = 0;
};

// A feed's flight: frames at the simulator's rate in real time until --seconds have passed.
class FeedFlight : public FrontEnd {
 public:
  explicit FeedFlight(const FlyOptions& options) : options_(options) {}
  bool turn(Session& s) override {
    // The deadline runs from construction on the steady clock; with no --seconds only the run
    // loop's stop ends the flight.
    if (options_.seconds > 0 && clock::now() - start_ >= std::chrono::duration<double>(options_.seconds)) return false;
    s.tick();
    return true;
  }

 private:
  using clock = std::chrono::steady_clock;
  const FlyOptions& options_;
  clock::time_point start_ = clock::now();
};

}  // namespace

int fly_headless(Session& s, FlyOptions options) {
  if (options.out.empty()) options.out = default_out_folder();
  if (!make_out_folder(options.out, std::cerr)) return 2;
  HeadlessFlight flight(s, options);
  run_frames(s, options, flight, "fly");
  std::string panel_png;
  std::string flight_png = (std::filesystem::path(options.out) / "flight.png").string();
  // Each output whatever became of the others.
  bool written = write_end_outputs(s, options, true, panel_png);
  // The write sits before && so the sheet is attempted even when the end outputs failed.
  written = write_picture([&] { write_png(flight.sheet(), flight_png); }) && written;
  if (!written) return 2;
  std::cout << "panelhost fly: flew " << clock_text(s.time()) << " (" << flight.phase() << ") headless; the panel is in "
            << panel_png << ", the flight in " << flight_png << "\n"
            << "panelhost fly: " << s.times.summary() << "\n";
  return 0;
}

int fly_feed_headless(Session& s, FlyOptions options) {
  if (options.out.empty()) options.out = default_out_folder();
  if (!make_out_folder(options.out, std::cerr)) return 2;
  FeedFlight flight(options);
  run_frames(s, options, flight, "fly");
  std::string panel_png;
  if (!write_end_outputs(s, options, true, panel_png)) return 2;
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

int run_fly(FlyOptions options) {
  note_activity("flying the panel");
  if (options.out.empty()) options.out = default_out_folder();
  // A headless run checks its outputs before the session is opened; a live run checks them only if
  // it falls back.
  if (options.headless && !outputs_writable(options)) return 2;
  std::unique_ptr<Session> session = open_session(options, "fly");
  if (session == nullptr) return 2;
  if (!options.headless) {
    int status = live::fly_live(*session, options);
    // A negative status means no display could be opened; zero or more is the live run's own exit
    // status.
    if (status >= 0) return status;
    std::cerr << "panelhost fly: no display; flying headless\n";
    if (!outputs_writable(options)) return 2;
  }
  // A session with a feed flies in real time from it; otherwise the scenario flies at the fixed
  // step.
  return session->feed ? fly_feed_headless(*session, options) : fly_headless(*session, options);
}

}  // namespace panelhost::fly
