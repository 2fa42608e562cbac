#pragma once

// `panelhost serve`: the panel flying as in `panelhost fly`, shown in browsers. A page lists the
// panel's windows and shows the chosen ones; each viewer has a WebSocket of its own over which
// the server sends each window's picture once whole, then its changed boxes as PNG images, and
// the viewer sends the mouse back.
//
// The server runs on a thread of its own. The flight loop calls take_input() and publish() once
// a frame; they only hand things over, so a slow or hostile viewer never holds the panel up.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "panelhost/flight_loop.h"

namespace CLI {
class App;
}

namespace panelhost::serve {

struct ServeOptions {
  fly::FlyOptions fly;            // the flight: panel, scenario, feed, windows, seconds, out, dump
  std::string bind = "127.0.0.1"; // the address listened on
  int port = 8084;                // 0: any free port (said on stdout)
  std::string token;              // when given: required in the page's address and the WebSocket's
};
// The Host a request names is checked against the connection it came on (DNS rebinding: a page of
// another site whose name was pointed at this machine names that site). Without a token only the
// address the connection reached (one of this machine's own, as an IP literal) and, on a loopback
// address, "localhost" are taken, with the server's port; with a token any name is, since such a
// page cannot know the token.

// What one viewer may do, and how far ahead of it the server may go.
struct Limits {
  int max_connections = 128;      // open connections, pages and viewers together
  int max_unfinished = 16;        // connections that have not (yet) sent a whole request; past this,
                                  // or past max_connections, a new connection drops the one that
                                  // has waited longest (idle kept-alive ones first)
  std::size_t message_bytes = 1024;  // the largest message a viewer may send
  double input_per_second = 100;  // messages a viewer may send a second besides its acknowledgements, on average ...
  double input_burst = 200;       // ... and at once
  int frames_ahead = 2;           // pictures sent that the viewer has not yet said it drew
  double http_timeout = 10;       // seconds to send a whole request (or, kept alive, the next one)
};

class ServeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Counts of one viewer, for the tests and the benchmark.
struct ViewerStats {
  uint64_t id = 0;
  uint64_t pictures = 0;  // binary messages sent: a window's whole picture or its changed boxes
  uint64_t bytes = 0;     // bytes of those messages
  uint32_t last_frame = 0;
};

struct ServerStats {
  uint64_t connections_refused = 0;       // closed at once: every connection a viewer or answering
  uint64_t connections_dropped = 0;       // waiting for a request, dropped for a newer connection
  uint64_t viewers_closed_for_cause = 0;  // hostile or malformed messages, too many of them
  uint64_t encode_ns = 0;                 // processor time spent encoding PNG images (server thread)
  uint64_t thread_cpu_ns = 0;             // processor time of the server's thread so far
  std::vector<ViewerStats> viewers;       // the viewers connected now
};

class Server {
 public:
  // Listens on options.bind:options.port for the session's panel; throws ServeError when the
  // address cannot be had or the token is not made of URL-safe characters.
  Server(fly::Session& session, const ServeOptions& options, const Limits& limits = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  uint16_t port() const;
  // The page's address ("http://127.0.0.1:8084/", with "?token=..." when there is one).
  std::string address() const;

  // The flight loop's side, once a frame, before the panel's frame: the viewers' mouse events in
  // order of arrival, and the repeat of a held button. True when any event reached the panel.
  bool take_input();
  // After the panel's frame: the pictures of the windows that viewers watch brought up to date
  // and their changed boxes handed to the server's thread.
  void publish(uint32_t frame);
  // Whether a viewer holds a button down (its repeats want frames).
  bool button_held() const;
  // Viewers' events waiting for take_input().
  std::size_t input_waiting() const;

  ServerStats stats() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Adds the `serve` subcommand to the program's command line.
CLI::App* add_serve_command(CLI::App& app, ServeOptions& options);
// Runs it until SIGINT or SIGTERM: flies the panel in real time, serving it. Exit status 0, or 2
// for bad input or an address that cannot be had.
int run_serve(ServeOptions options);

// Whether a request's Host header names `address` (the IP address the connection reached) and
// `port`: the address as a literal ("[...]" for IPv6), or "localhost" when it is a loopback
// address; a Host without a port names port 80. Names that resolve to the address are not taken.
bool host_names_address(std::string_view host, std::string_view address, uint16_t port);

// Constant-time comparison of a secret with what a request brought.
bool same_secret(std::string_view secret, std::string_view given);

}  // namespace panelhost::serve
