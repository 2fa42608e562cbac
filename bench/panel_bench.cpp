// Whole-panel benchmarks: the shipped panel (panel/panel.cfg, every module that it places, from
// the build's gauge folder) in one host, flown by the simulator stand-in's demo flight, each
// window kept as a picture that a frame brings up to date. Run on one core, for example:
//   taskset -c 2 build/release/bench/panel_bench
// Targets: a full redraw within 5 ms, a typical frame of the demo flight within 1 ms, a frame
// where nothing changed draws no pixel, the update of every gauge within 20 us, and loading every
// module with its artwork (cold start, to the first frame on the windows) within 100 ms. Each
// frame benchmark reports the heap allocations per frame of the host and the modules (target:
// none once the panel runs).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "bench_program.h"
#include "panelhost/host.h"
#include "panelhost/layout.h"
#include "panelhost/panel.h"
#include "panelhost/render.h"
#include "panelhost/scenario.h"
#include "panelhost/sim.h"
#include "zt84/platform.h"
#include "zt84/services.h"

namespace {

// ---- the panel -------------------------------------------------------------------------------------

constexpr int64_t kEpoch = zt::platform::kHostEpoch;  // the flight's clock at its start
using zt::kFrameRate;                                  // as panelhost fly runs

// The shipped panel in one host, and a picture of each window.
struct ShippedPanel {
  std::unique_ptr<panelhost::Host> host = std::make_unique<panelhost::Host>();
  std::unique_ptr<panelhost::panel::Panel> panel;
  std::vector<panelhost::panel::WindowPicture> pictures;

  ShippedPanel() {
    host->set_clock(kEpoch);
    panel = std::make_unique<panelhost::panel::Panel>(*host, panelhost::panel::read_layout(ZT84_SOURCE_PANEL),
                                                      ZT84_MODULE_DIR);
    pictures.resize(panel->windows().size());
  }

  // Brings every window's picture up to date; returns how many gauge boxes were drawn.
  int draw_windows() {
    int boxes = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) boxes += pictures[i].draw(*panel, panel->windows()[i]);
    return boxes;
  }

  int gauges() const { return static_cast<int>(host->gauges().size()); }

  uint64_t redraws() const {
    uint64_t n = 0;
    for (const auto& g : host->gauges()) n += g->redraws;
    return n;
  }

  std::size_t window_pixels() const {
    std::size_t n = 0;
    for (const auto& p : pictures) n += p.canvas().pixels.size();
    return n;
  }
};

// The demo flight flown on a panel, started again when it ends.
struct DemoFlight {
  ShippedPanel& p;
  std::unique_ptr<panelhost::sim::Simulator> sim;
  std::unique_ptr<panelhost::sim::Flight> flight;
  int flights = 0;

  explicit DemoFlight(ShippedPanel& panel) : p(panel) { start(); }

  void start() {
    flight.reset();
    sim.reset();
    sim = std::make_unique<panelhost::sim::Simulator>(*p.host);
    flight = std::make_unique<panelhost::sim::Flight>(*p.host, *sim, panelhost::sim::demo_scenario());
    sim->publish();
    ++flights;
  }

  // The simulator's part of a frame: the models advance and publish to the host.
  void step() {
    if (flight->finished()) start();
    flight->step(1.0 / kFrameRate);
    p.host->set_clock(kEpoch + static_cast<int64_t>(std::floor(flight->time())));
  }

  double time() const { return flight->time(); }
};

// ---- cold start ------------------------------------------------------------------------------------
// Each start runs in a child process of its own, as the panel program starts: no module is loaded
// yet (a module that the process has loaded already would be loaded again from a private copy).
// These run first, before the other benchmarks load their panel into this process.

struct StartTimes {
  double cpu = -1, wall = -1;  // seconds; negative when the start failed
  double load_cpu = 0, frame_cpu = 0, windows_cpu = 0;  // its parts' processor time
};

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

StartTimes times_in_child(bool first_frame) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    StartTimes times;
    {
      ShippedPanel p;
      const double c1 = cpu_seconds();
      times.load_cpu = c1 - c0;
      if (first_frame) {
        p.host->frame();
        const double c2 = cpu_seconds();
        p.draw_windows();
        times.frame_cpu = c2 - c1;
        times.windows_cpu = cpu_seconds() - c2;
      }
      times.cpu = cpu_seconds() - c0;
      times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (p.gauges() == 0) times = StartTimes{};
    }
    ssize_t written = write(out[1], &times, sizeof times);
    _exit(written == sizeof times ? 0 : 1);
  }
  close(out[1]);
  StartTimes times;
  if (child < 0 || read(out[0], &times, sizeof times) != sizeof times) times = StartTimes{};
  close(out[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return times;
}

void cold_start(benchmark::State& state, bool first_frame) {
  StartTimes sum{0, 0};
  double best = 1e9;
  for (auto _ : state) {
    const StartTimes times = times_in_child(first_frame);
    if (times.cpu < 0) {
      state.SkipWithError("the panel could not be started in a child process");
      return;
    }
    state.SetIterationTime(times.cpu);
    best = std::min(best, times.cpu);
    sum.wall += times.wall;
    sum.load_cpu += times.load_cpu;
    sum.frame_cpu += times.frame_cpu;
    sum.windows_cpu += times.windows_cpu;
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["wall_ms"] = 1e3 * sum.wall / n;
  state.counters["best_ms"] = 1e3 * best;  // the least disturbed start, on a loaded machine
  if (first_frame) {
    state.counters["load_ms"] = 1e3 * sum.load_cpu / n;
    state.counters["frame_ms"] = 1e3 * sum.frame_cpu / n;
    state.counters["windows_ms"] = 1e3 * sum.windows_cpu / n;
  }
}

// Cold start: every module of the panel loaded with its artwork, the first frame run and every
// window drawn (bitmaps are decoded when first drawn). The time is the child's processor time;
// wall_ms is its wall time.
void BM_PanelColdStart(benchmark::State& state) { cold_start(state, true); }
BENCHMARK(BM_PanelColdStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The loading part alone.
void BM_PanelLoad(benchmark::State& state) { cold_start(state, false); }
BENCHMARK(BM_PanelLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// ---- frames ----------------------------------------------------------------------------------------

// The panel shared by the frame benchmarks, flown through one whole demo flight first: every
// picture the flight shows has been shown once (first showings make textures), and the allocations
// of that flight are kept for the record.
struct Flown {
  ShippedPanel panel;
  DemoFlight flight{panel};
  double first_flight_news = 0;
  double first_flight_frames = 0;
};

std::unique_ptr<Flown> g_flown;

Flown& flown() {
  if (!g_flown) {
    g_flown = std::make_unique<Flown>();
    Flown* fl = g_flown.get();
    const zt84bench::AllocCount before = zt84bench::allocations();
    while (fl->flight.flights == 1) {
      fl->flight.step();
      fl->panel.host->frame();
      fl->panel.draw_windows();
      fl->first_flight_frames += 1;
    }
    fl->first_flight_news = static_cast<double>(zt84bench::allocations().news - before.news);
  }
  return *g_flown;
}

// The panel's part of each frame: its time (the benchmark's manual time, so that the simulator
// stand-in's step between frames is left out) and its heap allocations (host and modules; the
// stand-in's own are left out, as the simulator is not part of the panel).
class PanelPart {
 public:
  void start() {
    mark_ = zt84bench::allocations();
    zt84bench::trace_allocations(true);
    t0_ = std::chrono::steady_clock::now();
  }
  void stop(benchmark::State& state) {
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count());
    zt84bench::trace_allocations(false);
    const zt84bench::AllocCount now = zt84bench::allocations();
    news_ += now.news - mark_.news;
    mallocs_ += now.mallocs - mark_.mallocs;
  }
  void report(benchmark::State& state) const {
    if (!zt84bench::counting_allocations()) return;
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["new_per_frame"] = static_cast<double>(news_) / n;
    state.counters["malloc_per_frame"] = static_cast<double>(mallocs_) / n;
  }

 private:
  zt84bench::AllocCount mark_;
  std::chrono::steady_clock::time_point t0_;
  uint64_t news_ = 0, mallocs_ = 0;
};

// Every gauge drawn afresh and every window drawn whole.
void BM_PanelFullRedraw(benchmark::State& state) {
  Flown& f = flown();
  ShippedPanel& p = f.panel;
  PanelPart count;
  for (auto _ : state) {
    count.start();
    for (const auto& g : p.host->gauges()) panelhost::redraw(*p.host, *g);
    for (auto& picture : p.pictures) picture.invalidate();
    p.draw_windows();
    count.stop(state);
  }
  count.report(state);
  state.counters["gauges"] = p.gauges();
  state.counters["window_pixels"] = static_cast<double>(p.window_pixels());
}
BENCHMARK(BM_PanelFullRedraw)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The frames of the demo flight, from engine start to taxi-in: the simulator steps (not timed),
// then the host runs the frame (update, generate and draw of every gauge) and the windows are
// brought up to date. One iteration flies the whole flight; its time is the mean frame, and the
// counters give the median, the 99th percentile and the worst frame, in microseconds.
void BM_PanelDemoFlight(benchmark::State& state) {
  Flown& f = flown();
  ShippedPanel& p = f.panel;
  std::vector<double> frame_us;
  const uint64_t before = p.redraws();
  int64_t boxes = 0;
  zt84bench::AllocCount allocs{};
  for (auto _ : state) {
    f.flight.start();
    frame_us.clear();
    double total = 0;
    while (!f.flight.flight->finished()) {
      f.flight.step();
      const zt84bench::AllocCount a0 = zt84bench::allocations();
      zt84bench::trace_allocations(true);
      const auto t0 = std::chrono::steady_clock::now();
      p.host->frame();
      boxes += p.draw_windows();
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      zt84bench::trace_allocations(false);
      const zt84bench::AllocCount a1 = zt84bench::allocations();
      allocs.news += a1.news - a0.news;
      allocs.mallocs += a1.mallocs - a0.mallocs;
      total += s;
      frame_us.push_back(1e6 * s);
    }
    state.SetIterationTime(total / static_cast<double>(std::max<std::size_t>(1, frame_us.size())));
  }
  const double frames = static_cast<double>(std::max<std::size_t>(1, frame_us.size())) *
                        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  std::sort(frame_us.begin(), frame_us.end());
  auto at = [&](double q) { return frame_us.empty() ? 0.0 : frame_us[static_cast<std::size_t>(q * (frame_us.size() - 1))]; };
  state.counters["frames"] = static_cast<double>(frame_us.size());
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["worst_us"] = at(1.0);
  state.counters["redrawn_per_frame"] = static_cast<double>(p.redraws() - before) / frames;
  state.counters["boxes_per_frame"] = static_cast<double>(boxes) / frames;
  if (zt84bench::counting_allocations()) {
    state.counters["new_per_frame"] = static_cast<double>(allocs.news) / frames;
    state.counters["malloc_per_frame"] = static_cast<double>(allocs.mallocs) / frames;
    state.counters["first_flight_new_per_frame"] = f.first_flight_news / std::max(1.0, f.first_flight_frames);
  }
}
BENCHMARK(BM_PanelDemoFlight)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);

// A frame where nothing changed: no gauge is redrawn and no pixel of any window is written.
void BM_PanelUnchangedFrame(benchmark::State& state) {
  Flown& f = flown();
  ShippedPanel& p = f.panel;
  p.host->frame();
  p.draw_windows();
  const uint64_t before = p.redraws();
  int64_t boxes = 0;
  PanelPart count;
  for (auto _ : state) {
    count.start();
    p.host->frame();
    boxes += p.draw_windows();
    count.stop(state);
  }
  count.report(state);
  if (p.redraws() != before || boxes != 0) state.SkipWithError("a frame where nothing changed drew");
  state.counters["redrawn"] = static_cast<double>(p.redraws() - before);
  state.counters["boxes"] = static_cast<double>(boxes);
}
BENCHMARK(BM_PanelUnchangedFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The update of every gauge together: frames of the demo flight with the host's drawing off
// (update, generate and the draw routine, which then draws nothing).
void BM_PanelUpdate(benchmark::State& state) {
  Flown& f = flown();
  ShippedPanel& p = f.panel;
  p.host->set_drawing(false);
  PanelPart count;
  for (auto _ : state) {
    f.flight.step();
    count.start();
    p.host->frame();
    count.stop(state);
  }
  count.report(state);
  p.host->set_drawing(true);
}
BENCHMARK(BM_PanelUpdate)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  return zt84bench::run_benchmarks(argc, argv, "panel-bench", [] { g_flown.reset(); });
}
