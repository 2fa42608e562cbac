// `panelhost serve`: the command line and the flight loop that serves the panel.

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "panelhost/fly.h"
#include "panelhost/serve.h"

namespace panelhost::serve {
namespace {

std::atomic<bool> g_stop{false};
std::atomic<bool> g_dump_now{false};
extern "C" void stop_serving(int) { g_stop = true; }
extern "C" void dump_now(int) { g_dump_now = true; }

}  // namespace

CLI::App* add_serve_command(CLI::App& app, ServeOptions& o) {
  auto* serve = app.add_subcommand(
      "serve", "fly the whole panel as `fly` does and show it in web browsers: open the address it prints; clicks "
               "and drags on the page go to the gauges");
  fly::add_flight_options(*serve, o.fly);
  serve->add_option("--bind", o.bind,
                    "the address to listen on; 0.0.0.0 for every interface (tablets on a trusted network: give a "
                    "--token too). Without a token a page is served only when it was asked for by this machine's "
                    "address as the browser reached it (or localhost), not by a name")
      ->capture_default_str();
  serve->add_option("--port", o.port, "the port to listen on (0: any free port)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  serve->add_option("--token", o.token,
                    "a secret that the page's address must carry (?token=SECRET): letters, digits and - _ . ~");
  return serve;
}

int run_serve(ServeOptions options) {
  std::unique_ptr<fly::Session> session;
  try {
    session = std::make_unique<fly::Session>(options.fly, &std::cerr);
  } catch (const panel::LayoutError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  } catch (const sim::ScenarioError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  } catch (const fly::FeedError& e) {
    std::cerr << "panelhost serve: " << e.what() << "\n";
    return 2;
  }
  fly::Session& s = *session;
  std::unique_ptr<Server> server;
  try {
    server = std::make_unique<Server>(s, options);
  } catch (const ServeError& e) {
    std::cerr << "panelhost serve: " << e.what() << "\n";
    return 2;
  }
  std::cout << "panelhost serve: the panel is at " << server->address() << std::endl;
  const bool loopback = options.bind.rfind("127.", 0) == 0 || options.bind == "::1";  // only this machine
  if (!loopback && options.token.empty())
    std::cerr << "panelhost serve: listening on " << options.bind
              << " without --token: anyone who reaches this machine can see and work the panel (at its address, "
                 "not by a name; give a --token to use a name)"
              << std::endl;

  g_stop = false;
  g_dump_now = false;
  auto* old_int = std::signal(SIGINT, stop_serving);
  auto* old_term = std::signal(SIGTERM, stop_serving);
  auto* old_usr1 = std::signal(SIGUSR1, dump_now);
  auto* old_pipe = std::signal(SIGPIPE, SIG_IGN);

  // The flight: the scenario's frames (or --seconds of them), as `fly` flies them headless; then
  // the panel stands still and runs a frame only when a viewer's mouse asks for one. With a feed,
  // frames go on until the end.
  const long flight_frames = options.fly.seconds > 0 ? std::lround(options.fly.seconds * fly::kFrameRate) : -1;
  long flown = 0;
  uint32_t frame = 0;
  bool held_still_said = false;
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fly::kFrameRate));
  auto next = clock::now();
  s.host.frame();
  server->publish(frame);
  while (!g_stop) {
    const bool input = server->take_input();
    const bool flying = s.feed != nullptr || (flight_frames >= 0 ? flown < flight_frames : !s.flight->finished());
    if (flying) {
      s.tick();
      ++flown;
    } else if (input) {
      s.host.frame();
    }
    if (flying || input) ++frame;
    server->publish(frame);  // also standing still: a new viewer's windows are drawn for it
    if (!flying && !held_still_said) {
      std::cout << "panelhost serve: flew " << s.time() << " s (" << flown << " frames); the panel stands still"
                << std::endl;
      held_still_said = true;
    }
    if (s.feed)
      if (auto report = s.feed->take_report()) std::cerr << "panelhost serve: " << *report << std::endl;
    if (g_dump_now.exchange(false) && !options.fly.dump.empty() && fly::write_dump(s, options.fly.dump, std::cerr))
      std::cerr << "panelhost serve: dump written to " << options.fly.dump << std::endl;
    next += period;
    auto now = clock::now();
    if (next > now) std::this_thread::sleep_for(next - now);
    else next = now;  // behind (a loaded machine): no catching up in a burst
  }
  std::signal(SIGINT, old_int);
  std::signal(SIGTERM, old_term);
  std::signal(SIGUSR1, old_usr1);
  std::signal(SIGPIPE, old_pipe);
  server.reset();
  int status = 0;
  std::string panel_png;
  if (!fly::make_out_folder(options.fly.out, std::cerr)) status = 2;
  try {
    if (status == 0) panel_png = fly::write_panel_png(s, options.fly.out);
  } catch (const std::runtime_error& e) {
    std::cerr << "panelhost serve: " << e.what() << "\n";
    status = 2;
  }
  if (!fly::write_dump(s, options.fly.dump, std::cerr)) status = 2;
  std::cout << "panelhost serve: stopped after " << frame << " frames; the panel is in " << panel_png << "\n"
            << "panelhost serve: " << s.times.summary() << std::endl;
  return status;
}

}  // namespace panelhost::serve
