// Whole-panel benchmarks: every built gauge module loaded into one host, shown with its gallery
// inputs and laid out side by side on one panel picture. Run on one core, for example:
//   taskset -c 2 build/native/bench/panel_bench
// Targets: a full redraw within 5 ms, a typical frame (a few needles and sprites moving) within
// 1 ms, a frame where nothing changed draws no pixel, the update of every gauge within 20 us, and
// loading every module with its artwork within 100 ms. Each frame benchmark reports the heap
// allocations per frame (target: none).

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "panelhost/host.h"
#include "panelhost/probe.h"
#include "panelhost/render.h"

namespace {

namespace fs = std::filesystem;

// The built modules, by name.
std::vector<std::string> module_files() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(ZT84_MODULE_DIR))
    if (entry.path().extension() == ".gau") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

void name_block() {
  static bool named = false;
  if (named) return;
  setenv("ZT84_BLOCK_NAME", ("zt84-panel-bench-" + std::to_string(getpid())).c_str(), 1);
  panelhost::quiet_warnings(true);
  named = true;
}

// Every built gauge on one panel picture, side by side at its own size.
struct Panel {
  std::unique_ptr<panelhost::Host> host = std::make_unique<panelhost::Host>();
  std::vector<panelhost::Gauge*> gauges;
  std::vector<int> at;                 // each gauge's left edge on the panel
  std::vector<uint64_t> shown;         // the drawing of each gauge that the panel shows
  panelhost::Canvas picture;

  Panel() {
    name_block();
    for (const std::string& file : module_files()) gauges.push_back(&host->load(file));
    int x = 0, height = 0;
    for (panelhost::Gauge* g : gauges) {
      at.push_back(x);
      x += std::max(0, g->width());
      height = std::max(height, g->height());
    }
    picture.reset(x, height);
    shown.assign(gauges.size(), ~uint64_t{0});
  }

  // Each gauge's gallery inputs, as the gallery shows it.
  void gallery_inputs() {
    std::ostringstream ignored;
    for (panelhost::Gauge* g : gauges) {
      std::ifstream script(std::string(ZT84_SOURCE_GAUGES) + "/" + g->name + "/gallery.probe");
      if (script) panelhost::run_probe(script, *host, ignored);
    }
  }

  // Copies the gauges drawn since the panel last showed them onto the panel picture; returns how
  // many it copied.
  int compose() {
    int copied = 0;
    for (size_t i = 0; i < gauges.size(); ++i) {
      if (gauges[i]->redraws == shown[i]) continue;
      shown[i] = gauges[i]->redraws;
      const panelhost::Canvas& c = panelhost::picture(*gauges[i]);
      for (int y = 0; y < c.height; ++y)
        std::memcpy(picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width) + at[i],
                    c.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(c.width),
                    static_cast<size_t>(c.width) * sizeof(uint32_t));
      ++copied;
    }
    return copied;
  }

  uint64_t redraws() const {
    uint64_t n = 0;
    for (const panelhost::Gauge* g : gauges) n += g->redraws;
    return n;
  }
};

// ---- cold start ----------------------------------------------------------------------------
// Each start runs in a child process of its own, as the panel program starts: no module is loaded
// yet (a module that the process has loaded already would be loaded again from a private copy).
// These run first, before the other benchmarks load their panel into this process.

// The processor time of a cold start in a fresh child process, in seconds, and its wall time
// (which the machine's other work stretches); negative when it failed.
struct StartTimes {
  double cpu = -1, wall = -1;
};

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

StartTimes times_in_child(bool draw_first_frame) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    StartTimes times;
    {
      Panel p;
      if (draw_first_frame) {
        p.host->frame();
        p.compose();
      }
      times.cpu = cpu_seconds() - c0;
      times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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

void cold_start(benchmark::State& state, bool draw_first_frame) {
  name_block();
  double wall = 0;
  for (auto _ : state) {
    const StartTimes times = times_in_child(draw_first_frame);
    if (times.cpu < 0) {
      state.SkipWithError("the panel could not be started in a child process");
      return;
    }
    state.SetIterationTime(times.cpu);
    wall += times.wall;
  }
  state.counters["wall_ms"] = 1e3 * wall / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// Cold start: every module loaded (its artwork decoded) and the first frame drawn. The time is
// the child's processor time; wall_ms is its wall time.
void BM_PanelColdStart(benchmark::State& state) { cold_start(state, true); }
BENCHMARK(BM_PanelColdStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The loading part alone.
void BM_PanelLoad(benchmark::State& state) { cold_start(state, false); }
BENCHMARK(BM_PanelLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// ---- frames ------------------------------------------------------------------------------------

Panel& shared_panel() {
  static Panel panel = [] {
    Panel p;
    p.gallery_inputs();
    p.host->frame();
    p.compose();
    return p;
  }();
  return panel;
}

// A few needles and sprites moving, as in flight: attitude, heading, vertical speed and the
// engine readouts change a little every frame.
void flight_inputs(panelhost::Host& host, int64_t n) {
  const double t = static_cast<double>(n) / 60.0;
  host.set_variable(78, 2.0 * std::sin(t * 0.7));       // pitch
  host.set_variable(80, 15.0 * std::sin(t * 0.3));      // bank
  host.set_variable(79, std::fmod(90.0 + t * 3.0, 360.0));  // heading
  host.set_variable(65, 3.05 * 600 * std::sin(t * 0.2));  // vertical speed
  host.set_variable(631, 1700.0 + 20.0 * std::sin(t));  // turbine temperature
  host.set_variable(629, 0.8 + 0.01 * std::sin(t));     // torque
}

// Heap allocations per iteration, as counters.
class Allocations {
 public:
  Allocations() : before_(zt84bench::allocations()) {}
  void report(benchmark::State& state) const {
    if (!zt84bench::counting_allocations()) return;
    zt84bench::AllocCount after = zt84bench::allocations();
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["new_per_frame"] = static_cast<double>(after.news - before_.news) / n;
    state.counters["malloc_per_frame"] = static_cast<double>(after.mallocs - before_.mallocs) / n;
  }

 private:
  zt84bench::AllocCount before_;
};

// Every gauge drawn afresh and the panel picture composed.
void BM_PanelFullRedraw(benchmark::State& state) {
  Panel& p = shared_panel();
  Allocations count;
  for (auto _ : state) {
    for (panelhost::Gauge* g : p.gauges) panelhost::redraw(*p.host, *g);
    p.compose();
    benchmark::DoNotOptimize(p.picture.pixels.data());
  }
  count.report(state);
  state.counters["gauges"] = static_cast<double>(p.gauges.size());
  state.counters["pixels"] = static_cast<double>(p.picture.pixels.size());
}
BENCHMARK(BM_PanelFullRedraw)->Unit(benchmark::kMicrosecond);

// A frame of flight: update, generate and draw of every gauge; the gauges whose picture changed
// are redrawn and put on the panel.
void BM_PanelFlightFrame(benchmark::State& state) {
  Panel& p = shared_panel();
  int64_t n = 0;
  flight_inputs(*p.host, n);
  p.host->frame();
  p.compose();
  const uint64_t before = p.redraws();
  Allocations count;
  for (auto _ : state) {
    flight_inputs(*p.host, ++n);
    p.host->frame();
    p.compose();
  }
  count.report(state);
  state.counters["redrawn_per_frame"] =
      static_cast<double>(p.redraws() - before) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_PanelFlightFrame)->Unit(benchmark::kMicrosecond);

// A frame where nothing changed: no gauge is redrawn and no pixel of the panel is written.
void BM_PanelUnchangedFrame(benchmark::State& state) {
  Panel& p = shared_panel();
  p.host->frame();
  p.compose();
  const uint64_t before = p.redraws();
  int copied = 0;
  Allocations count;
  for (auto _ : state) {
    p.host->frame();
    copied += p.compose();
  }
  count.report(state);
  if (p.redraws() != before || copied != 0) state.SkipWithError("a frame where nothing changed drew");
  state.counters["redrawn"] = static_cast<double>(p.redraws() - before);
}
BENCHMARK(BM_PanelUnchangedFrame)->Unit(benchmark::kMicrosecond);

// The update of every gauge together: a frame with the host's drawing turned off (update,
// generate and the draw routine, which then draws nothing), the flight inputs changing.
void BM_PanelUpdate(benchmark::State& state) {
  Panel& p = shared_panel();
  p.host->set_drawing(false);
  int64_t n = 0;
  Allocations count;
  for (auto _ : state) {
    flight_inputs(*p.host, ++n);
    p.host->frame();
  }
  count.report(state);
  p.host->set_drawing(true);
}
BENCHMARK(BM_PanelUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
