// The live window's whole frame: the shipped panel flown by the demo flight in a real SDL window,
// frames back to back rather than at the simulator's rate, each frame timed from its events to
// the changed rectangles sent to the window system. Needs a display; on a
// machine without one, a virtual one:
//   xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 2 build/release/bench/live_bench
// A first flight shows every picture once (first showings make textures and glyphs); the second,
// the same flight again in the same window with a fresh simulator, is the one measured: the
// whole frame's median, 99th percentile and worst (target: a median of 2 ms or less), where its
// time goes (simulation and gauges, bringing the windows' pictures up to date and laying what
// changed into the window's pixels, sending the changed rectangles to the window system), and
// the heap allocations of its frames (with ZT84_BENCH_ALLOC_TRACE=1, each one's call stack on
// standard error).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "alloc_count.h"
#include "bench_program.h"
#include "panelhost/flight_loop.h"
#include "panelhost/live.h"
#include "panelhost/render.h"
#include "panelhost/scenario.h"
#include "panelhost/sim.h"

namespace {

// The demo flight again from its start in the same session: a fresh simulator, the panel and the
// pictures it has shown kept.
void restart(panelhost::fly::Session& session) {
  session.flight.reset();
  session.sim.reset();  // its key-event listener goes before the new one comes
  session.sim = std::make_unique<panelhost::sim::Simulator>(session.host);
  session.flight = std::make_unique<panelhost::sim::Flight>(session.host, *session.sim, panelhost::sim::demo_scenario());
  session.sim->publish();
}

// The demo flight flown twice in one window: the first shows every picture once, the second (the
// flight again from its start with a fresh simulator) is measured: its frame times, and the
// allocations of its frames.
struct TwoFlights {
  panelhost::live::LiveTimes times;
  zt84bench::AllocCount at_start, at_end;
  long frames = 0;
  double per_frame(uint64_t zt84bench::AllocCount::*count) const {
    return frames > 0 ? static_cast<double>(at_end.*count - at_start.*count) / static_cast<double>(frames) : 0;
  }
};

bool fly_twice(panelhost::fly::Session& session, const panelhost::fly::FlyOptions& options, TwoFlights& out) {
  panelhost::live::FrameHook hook;
  hook.unpaced = true;
  hook.times = &out.times;
  bool second = false;
  long started = 0;
  hook.after_frame = [&](const panelhost::live::Frame& f) {
    if (!second) {
      if (!session.flight->finished()) return true;
      restart(session);
      f.times = {};
      second = true;
      started = f.number;
      out.at_start = zt84bench::allocations();
      zt84bench::trace_allocations(true);
      return true;
    }
    zt84bench::trace_allocations(false);
    out.at_end = zt84bench::allocations();
    out.frames = f.number - started;
    zt84bench::trace_allocations(true);
    return !session.flight->finished();
  };
  const int status = panelhost::live::fly_live(session, options, &hook);
  zt84bench::trace_allocations(false);
  return status == 0 && second;
}

void BM_LiveDemoFlight(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  for (auto _ : state) {
    panelhost::fly::FlyOptions options;
    options.gauge_dir = ZT84_MODULE_DIR;
    options.panel = ZT84_SOURCE_PANEL;
    panelhost::fly::Session session(options, nullptr);
    TwoFlights flights;
    if (!fly_twice(session, options, flights)) {
      state.SkipWithError("the window could not be opened");
      return;
    }
    const panelhost::live::LiveTimes& times = flights.times;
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
    state.counters["rects_per_frame"] = static_cast<double>(times.uploads) / frames;
    state.counters["pixels_per_frame"] = static_cast<double>(times.pixels) / frames;
    if (zt84bench::counting_allocations()) {
      state.counters["new_per_frame"] = flights.per_frame(&zt84bench::AllocCount::news);
      state.counters["malloc_per_frame"] = flights.per_frame(&zt84bench::AllocCount::mallocs);
    }
  }
}
BENCHMARK(BM_LiveDemoFlight)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return zt84bench::run_benchmarks(argc, argv, "live-bench"); }
