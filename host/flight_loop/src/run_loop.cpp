// The paced loop that every front end of the whole panel runs under.

#include "panelhost/run_loop.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include <unistd.h>

#include "panelhost/activity.h"
#include "panelhost/input_file.h"

namespace panelhost::fly {
namespace {

std::atomic<bool> g_dump_now{false};

// A request to stop ends a run as its end would; a second one ends the process at once, and so
// does the first when a module's code holds the run: if the process is still in a module's code
// a grace time after the request, it ends with the request's signal (the guard then removes the
// shared block). Outside modules' code (the end being written) the grace starts again.
constexpr unsigned kStopGraceSeconds = 3;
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

// The run's signal handlers while it flies; the ones before come back after.
class RunSignals {
 public:
  RunSignals() {
    g_dump_now = false;
    for (std::size_t i = 0; i < std::size(kStops); ++i) saved_[i] = std::signal(kStops[i], stop_on_signal);
    saved_usr1_ = std::signal(SIGUSR1, dump_on_signal);
    saved_pipe_ = std::signal(SIGPIPE, SIG_IGN);  // a viewer or peer gone is an error on its socket
  }
  ~RunSignals() {
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);
    for (std::size_t i = 0; i < std::size(kStops); ++i) std::signal(kStops[i], saved_[i]);
    std::signal(SIGUSR1, saved_usr1_);
    std::signal(SIGPIPE, saved_pipe_);
  }
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;

 private:
  static constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};
  void (*saved_[std::size(kStops)])(int) = {};
  void (*saved_usr1_)(int) = nullptr;
  void (*saved_pipe_)(int) = nullptr;
};

}  // namespace

void say_error(std::string_view command, std::string_view message) {
  std::cerr << "panelhost " << command << ": " << escaped(message) << "\n";
}

std::unique_ptr<Session> open_session(const FlyOptions& options, std::string_view command) {
  try {
    return std::make_unique<Session>(options, &std::cerr);
  } catch (const panel::LayoutError& e) {
    std::cerr << escaped(e.what()) << "\n";  // FILE:LINE: reason
  } catch (const sim::ScenarioError& e) {
    std::cerr << escaped(e.what()) << "\n";
  } catch (const FeedError& e) {
    say_error(command, e.what());
  }
  return nullptr;
}

void run_frames(Session& s, const FlyOptions& options, FrontEnd& front, std::string_view command) {
  RunSignals signals;
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / kFrameRate));
  auto next = clock::now();
  s.host.frame();
  front.begin(s);
  while (stop_requested() == 0) {
    if (!front.turn(s)) break;
    if (s.feed)
      if (auto report = s.feed->take_report()) std::cerr << "panelhost " << command << ": " << *report << std::endl;
    if (g_dump_now.exchange(false) && !options.dump.empty() && write_dump(s, options.dump, std::cerr))
      std::cerr << "panelhost " << command << ": dump written to " << options.dump << std::endl;
    if (!front.paced()) continue;
    next += period;
    auto now = clock::now();
    if (next > now) std::this_thread::sleep_for(next - now);
    else next = now;  // behind (a loaded machine): no catching up in a burst
  }
}

bool write_end_outputs(Session& s, const FlyOptions& options, bool picture, std::string& panel_png) {
  bool written = true;
  if (picture) {
    written = make_out_folder(options.out, std::cerr);
    if (written) {
      try {
        panel_png = write_panel_png(s, options.out);
      } catch (const std::runtime_error& e) {
        std::cerr << "panelhost: " << escaped(e.what()) << "\n";
        written = false;
      }
    }
  }
  return write_dump(s, options.dump, std::cerr) && written;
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

}  // namespace panelhost::fly
