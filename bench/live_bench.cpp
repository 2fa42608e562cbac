// The live window's whole frame: the shipped panel flown by the demo flight in a real SDL window
// (the renderer SDL picks, or SDL_RENDER_DRIVER's), frames back to back rather than at the
// simulator's rate, each frame timed from its events to its present. Needs a display; on a
// machine without one, a virtual one:
//   xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 2 build/release/bench/live_bench
// A first flight shows every picture once (first showings make textures and glyphs); the second
// is the one measured: the whole frame's median, 99th percentile and worst (target: a median of
// 2 ms or less), where its time goes (simulation and gauges, bringing the windows' pictures up to
// date and uploading what changed, copying and presenting), and its heap allocations (with
// ZT84_BENCH_ALLOC_TRACE=1, each one's call stack on standard error).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc_count.h"
#include "panelhost/flight_loop.h"
#include "panelhost/live.h"
#include "panelhost/render.h"

namespace {

char g_block_object[64];  // "/zt84-live-bench-<pid>", for shm_unlink

void remove_block() {
  if (g_block_object[0] != '\0') shm_unlink(g_block_object);
}

void remove_block_and_die(int sig) {
  remove_block();
  signal(sig, SIG_DFL);
  raise(sig);
}

// The modules share a block named for this process, removed however the program ends.
void name_block() {
  const std::string name = "zt84-live-bench-" + std::to_string(getpid());
  setenv("ZT84_BLOCK_NAME", name.c_str(), 1);
  std::snprintf(g_block_object, sizeof g_block_object, "/%s", name.c_str());
  std::atexit(remove_block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE})
    signal(sig, remove_block_and_die);
}

// Flies the whole demo flight in the window; with `count`, the allocations of its frames.
bool fly_demo(panelhost::live::LiveTimes& times, zt84bench::AllocCount* count) {
  panelhost::fly::FlyOptions options;
  options.gauge_dir = ZT84_MODULE_DIR;
  options.panel = ZT84_SOURCE_PANEL;
  panelhost::fly::Session session(options, nullptr);
  panelhost::live::FrameHook hook;
  hook.unpaced = true;
  hook.times = &times;
  const zt84bench::AllocCount before = zt84bench::allocations();
  hook.after_frame = [&](const panelhost::live::Frame&) { return !session.flight->finished(); };
  if (count != nullptr) zt84bench::trace_allocations(true);
  const int status = panelhost::live::fly_live(session, options, &hook);
  zt84bench::trace_allocations(false);
  if (count != nullptr) {
    const zt84bench::AllocCount after = zt84bench::allocations();
    count->news = after.news - before.news;
    count->mallocs = after.mallocs - before.mallocs;
  }
  return status == 0;
}

void BM_LiveDemoFlight(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  for (auto _ : state) {
    panelhost::live::LiveTimes first, times;
    zt84bench::AllocCount allocs;
    if (!fly_demo(first, nullptr) || !fly_demo(times, &allocs)) {
      state.SkipWithError("the window could not be opened");
      return;
    }
    const double frames = static_cast<double>(times.whole.count());
    state.SetIterationTime(times.whole.median() / 1000.0);
    state.counters["frames"] = frames;
    state.counters["median_ms"] = times.whole.median();
    state.counters["p99_ms"] = times.whole.p99();
    state.counters["worst_ms"] = times.whole.worst();
    state.counters["sim_median_ms"] = times.simulation.median();
    state.counters["draw_median_ms"] = times.drawing.median();
    state.counters["draw_p99_ms"] = times.drawing.p99();
    state.counters["present_median_ms"] = times.present.median();
    state.counters["present_p99_ms"] = times.present.p99();
    state.counters["presented"] = static_cast<double>(times.presents) / frames;
    state.counters["uploads_per_frame"] = static_cast<double>(times.uploads) / frames;
    if (zt84bench::counting_allocations()) {
      state.counters["new_per_frame"] = static_cast<double>(allocs.news) / frames;
      state.counters["malloc_per_frame"] = static_cast<double>(allocs.mallocs) / frames;
    }
  }
}
BENCHMARK(BM_LiveDemoFlight)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  name_block();
  panelhost::quiet_warnings(true);
  zt84bench::trace_allocations(false);  // reads ZT84_BENCH_ALLOC_TRACE
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  remove_block();
  return 0;
}
