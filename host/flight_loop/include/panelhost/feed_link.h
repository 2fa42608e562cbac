#pragma once

// The panel flown from a real simulator: FlightGear's datagrams (host/feed) taken into the
// simulator stand-in's state through its tables (each token's and block field's `assign`), so
// that the stand-in publishes them to the gauges as it publishes its own models; what FlightGear
// does not publish, the stand-in keeps or derives (torque, the generator and avionics switches).
// Key events answered by the stand-in go back to FlightGear over its input protocol. A feed
// without datagrams for a while is stale: the gauges show the simulator's failure flags.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "panelhost/host.h"
#include "panelhost/sim.h"
#include "zt84feed/feed.h"

namespace panelhost::fly {

struct FeedOptions {
  std::string feed;                  // "flightgear:PORT"; empty: no feed
  std::string bind = "127.0.0.1";    // the address listened on; 0.0.0.0 for every interface
  std::string reply;                 // "HOST:PORT" for the answers; empty: none sent
  double stale_after = 1.0;          // seconds without a datagram before the feed is stale
  // How long a setting that the panel sent keeps the panel's value while the simulator's
  // datagrams do not carry it back yet (they usually do within a few of its frames).
  double answer_hold = 3.0;
};

// Bad feed options (an unreadable --feed, --feed-bind or --feed-reply, a port taken).
class FeedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The failure keys that a stale feed sets: every key that the gauges' failure lists name, so each
// gauge shows what it shows when the simulator's instruments fail.
std::span<const int32_t> stale_failure_keys();

// What goes back to the simulator after the stand-in answered a key event (its key-event table
// is the one rule): the input protocol's slot that carries the event's token, and the token's new
// value from the answered state. Nothing for an event whose token is not a simulator setting.
struct Reply {
  std::size_t slot;
  double panel_value;  // in the panel's unit; the encoder turns it into FlightGear's
};
std::optional<Reply> reply_of(uint32_t event, const sim::SimState& answered);

class FeedLink {
 public:
  // Opens the receiver; throws FeedError. Sets the stand-in up for a simulator that flies the
  // aircraft: no built-in world (no station identifiers, no GPS route), generator 1, avionics
  // and fuel valve on.
  FeedLink(Host& host, sim::Simulator& sim, const FeedOptions& options);
  ~FeedLink();
  FeedLink(const FeedLink&) = delete;
  FeedLink& operator=(const FeedLink&) = delete;

  // One frame: takes the datagrams waiting, takes their values into the stand-in's state,
  // derives the rest, publishes tokens and block, and follows staleness.
  void tick(double dt);

  bool stale() const { return clock_.stale(); }
  // Whether stale() changed in the last tick.
  bool stale_changed() const { return stale_changed_; }
  // The status line: "feed 127.0.0.1:5500: live, 1200 datagrams, 3 dropped lines" or
  // "feed 127.0.0.1:5500: STALE, no datagram taken for 2.5 s, ...", with ", 4 values out of range
  // (PATH 4)" while any were.
  std::string status() const;
  // A line for the log when something changed (went stale, recovered, lines dropped, an answer
  // that could not be sent), at most one per tick.
  std::optional<std::string> take_report();

  uint16_t port() const { return receiver_.port(); }
  const std::string& address() const { return address_; }
  std::size_t datagrams() const { return datagrams_; }
  const zt84feed::FeedState& state() const { return feed_; }
  std::size_t replies_sent() const { return replies_; }
  nlohmann::json dump() const;  // counts (out_of_range: per property) and status

 private:
  struct Route {
    std::size_t property;  // the first property with this target (the feed combines the rest)
    int32_t token;
    const char* field;
    void (*assign)(sim::SimState&, double);
    int slot;  // the setting's place in the answers (-1: not answered)
  };
  void apply();
  void answer(uint32_t event, int32_t value);

  Host& host_;
  sim::Simulator& sim_;
  std::string address_;
  zt84feed::Receiver receiver_;
  zt84feed::FeedState feed_;
  zt84feed::StaleClock clock_;
  zt84feed::ReplyEncoder encoder_;
  std::optional<std::pair<std::string, uint16_t>> reply_to_;
  std::vector<Route> routes_;
  std::chrono::steady_clock::time_point started_;
  // Per setting of the answers: held until the simulator carries the answer back, or until then.
  std::vector<std::optional<std::chrono::steady_clock::time_point>> held_;
  std::chrono::steady_clock::duration answer_hold_;
  nlohmann::json out_of_range_json() const;
  std::size_t datagrams_ = 0, replies_ = 0, reply_errors_ = 0;
  std::size_t reported_dropped_ = 0;  // dropped lines and out-of-range values when last reported
  std::chrono::steady_clock::time_point last_drop_report_;
  bool stale_changed_ = false;
  std::optional<std::string> report_;
  std::string reply_error_;
};

// "flightgear:PORT" -> the port; "HOST:PORT" -> host and port. Throw FeedError.
uint16_t parse_feed(const std::string& text);
std::pair<std::string, uint16_t> parse_host_port(const std::string& text);

}  // namespace panelhost::fly
