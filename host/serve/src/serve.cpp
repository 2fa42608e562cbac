// `panelhost serve`: the command line and the flight loop that serves the panel.

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

#include "panelhost/input_file.h"
#include "panelhost/run_loop.h"
#include "panelhost/serve.h"

namespace panelhost::serve {
namespace {

// The scenario's frames (or --seconds of them) at the simulator's rate, as `fly` flies them; then
// the panel stands still and runs a frame only when a viewer's mouse asks for one. With a feed,
// frames go on until the end. Every turn publishes: also standing still, a new viewer's windows
// are drawn for it.
class ServedFlight : public fly::FrontEnd {
 public:
  ServedFlight(Server& server, const fly::FlyOptions& options)
      : server_(server), flight_frames_(options.seconds > 0 ? std::lround(options.seconds * fly::kFrameRate) : -1) {}
  void begin(fly::Session&) override { server_.publish(frame_); }
  bool turn(fly::Session& s) override {
    const bool input = server_.take_input();
    const bool flying = s.feed != nullptr || (flight_frames_ >= 0 ? flown_ < flight_frames_ : !s.flight->finished());
    if (flying) {
      s.tick();
      ++flown_;
    } else if (input) {
      s.host.frame();
    }
    if (flying || input) ++frame_;
    server_.publish(frame_);
    if (!flying && !held_still_said_) {
      std::cout << "panelhost serve: flew " << s.time() << " s (" << flown_ << " frames); the panel stands still"
                << std::endl;
      held_still_said_ = true;
    }
    return true;
  }
  uint32_t frames() const { return frame_; }

 private:
  Server& server_;
  const long flight_frames_;
  long flown_ = 0;
  uint32_t frame_ = 0;
  bool held_still_said_ = false;
};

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
  std::unique_ptr<fly::Session> session = fly::open_session(options.fly, "serve");
  if (session == nullptr) return 2;
  fly::Session& s = *session;
  std::unique_ptr<Server> server;
  try {
    server = std::make_unique<Server>(s, options);
  } catch (const ServeError& e) {
    fly::say_error("serve", e.what());
    return 2;
  }
  std::cout << "panelhost serve: the panel is at " << server->address() << std::endl;
  const bool loopback = options.bind.rfind("127.", 0) == 0 || options.bind == "::1";  // only this machine
  if (!loopback && options.token.empty())
    std::cerr << "panelhost serve: listening on " << escaped(options.bind)
              << " without --token: anyone who reaches this machine can see and work the panel (at its address, "
                 "not by a name; give a --token to use a name)"
              << std::endl;
  ServedFlight flight(*server, options.fly);
  fly::run_frames(s, options.fly, flight, "serve");
  server.reset();
  std::string panel_png;
  const int status = fly::write_end_outputs(s, options.fly, true, panel_png) ? 0 : 2;
  std::cout << "panelhost serve: stopped after " << flight.frames() << " frames; the panel is in " << panel_png << "\n"
            << "panelhost serve: " << s.times.summary() << std::endl;
  return status;
}

}  // namespace panelhost::serve
