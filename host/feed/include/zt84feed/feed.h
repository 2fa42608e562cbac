// The FlightGear feed: the properties FlightGear publishes over its generic protocol
// (share/flightgear/Protocol/zt84-panel-out.xml), a strict parser of its datagram lines, a UDP
// receiver, a staleness clock, and the encoder of the answers the panel sends back
// (zt84-panel-in.xml).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zt84feed {

// Where a property's value goes: a token the modules read, or a shared-block field the engine
// stand-in otherwise fills.
struct Target {
  int token = 0;               // 0: not a token
  const char* field = nullptr;  // shared-block field name, or nullptr
};

// One published property: its FlightGear path, where it goes, and the conversion from
// FlightGear's unit and sign to the panel's, written once here. A value outside [lo, hi]
// (FlightGear's unit) is not taken: the property keeps its last value, and the value is counted. `convert` may return NaN for "leave the
// target as it is" (the to/from and marker flags share a token).
struct Property {
  const char* path;
  const char* type;  // "float" or "bool", as in the protocol file
  Target target;
  double lo, hi;
  double (*convert)(double);
  const char* unit;  // the panel's unit, for documentation
};

std::span<const Property> properties();    // the output protocol's chunks, in order
constexpr char kSeparator = '|';           // between fields; a line ends with '\n'
constexpr std::size_t kMaxLine = 1024;     // a longer datagram is dropped

// The last good value of every property (in FlightGear's unit) and the panel values made from
// them.
class FeedState {
 public:
  FeedState();
  // Parses one datagram. Returns true when it was taken; a line that cannot be parsed (short,
  // long, a field that is not a number) is counted and dropped as a whole. Fields are taken one
  // by one: an empty one, or one out of its property's range (counted per property), keeps its
  // last value while the line's other fields apply.
  // A field of nan, inf or a number no double holds (1e999) is out of its property's range.
  bool accept(std::string_view datagram);
  // Whether a datagram is a line that accept() would take (nothing is kept).
  static bool parses(std::string_view datagram);
  // Datagrams dropped before they reached accept() (garbage, lines pushed out by newer ones).
  void count_dropped(std::size_t n) { dropped_ += n; }
  std::size_t accepted() const { return accepted_; }
  std::size_t dropped() const { return dropped_; }
  // The values not taken for being out of range: per property (those with any), and in all.
  std::vector<std::pair<std::string_view, std::size_t>> out_of_range() const;
  std::size_t out_of_range_values() const;
  // The panel value of a token / block field, if the feed has published it.
  std::optional<double> token(int token) const;
  std::optional<double> field(std::string_view name) const;
  std::optional<double> raw(std::string_view path) const;

 private:
  std::vector<std::optional<double>> raw_;
  std::vector<std::size_t> out_of_range_;
  std::size_t accepted_ = 0, dropped_ = 0;
};

// Says when the feed went stale (no line taken for `timeout`: garbage does not count) and when it
// recovered.
class StaleClock {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Change { none, went_stale, recovered };
  explicit StaleClock(Clock::duration timeout = std::chrono::seconds(1)) : timeout_(timeout) {}
  void datagram(Clock::time_point now) { last_ = now; }  // a line was taken
  Change tick(Clock::time_point now);  // call every frame
  bool stale() const { return stale_; }
  // Seconds since the last line taken (0 before the first).
  double silence(Clock::time_point now) const {
    return last_ ? std::chrono::duration<double>(now - *last_).count() : 0.0;
  }

 private:
  Clock::duration timeout_;
  std::optional<Clock::time_point> last_;
  bool stale_ = true;  // stale until the first datagram
};

// A UDP socket bound to an address (loopback by default) that hands datagrams to a FeedState. A
// thread of its own drains the socket as datagrams come, keeping the newest kQueuedLines lines
// that parse and only counting the rest, so that a flood from any local process neither fills
// the socket's buffer ahead of the simulator's lines nor holds a frame.
class Receiver {
 public:
  // Throws std::runtime_error with a clear message when the address or port is bad.
  explicit Receiver(uint16_t port, const std::string& address = "127.0.0.1");
  ~Receiver();
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  uint16_t port() const { return port_; }
  // Takes the lines that arrived since the last call into `state` (waits at most `wait` for the
  // first datagram) and counts the garbage there as dropped; returns how many datagrams arrived.
  std::size_t poll(FeedState& state, StaleClock& clock, std::chrono::milliseconds wait = {});
  static constexpr std::size_t kQueuedLines = 256;

 private:
  struct Inbox;
  void receive();
  int fd_ = -1;
  int wake_ = -1;
  uint16_t port_ = 0;
  std::unique_ptr<Inbox> inbox_;
  std::thread thread_;
};

// The input protocol: the settings the panel changes in the simulator. Every answer carries all
// of them (FlightGear's generic input reads whole lines), so the encoder keeps their current
// values, taken from the feed and changed by the panel's answers to its key events. The answer
// itself is the simulator stand-in's (its key-event table): the encoder only takes the answered
// token's new value, in the panel's unit, into its slot.
class ReplyEncoder {
 public:
  static constexpr std::size_t kSlots = 9;
  static std::span<const char* const> paths();  // the input protocol's chunks, in order
  // The slot that carries a token (the output protocol's property of the same path feeds it).
  static std::optional<std::size_t> slot_of_token(int token);
  void follow(const FeedState& feed);            // take the simulator's current settings
  void follow(const FeedState& feed, std::size_t slot);  // one of them (paths()[slot])
  double value(std::size_t slot) const { return v_.at(slot); }
  // Takes a slot's new value in the panel's unit (its token's), turned into FlightGear's.
  void take(std::size_t slot, double panel_value);
  std::string encode() const;

 private:
  // heading bug, selected altitude, selected vertical speed, altimeter inHg, course, flaps,
  // throttle, condition, battery
  std::array<double, kSlots> v_{0, 0, 0, 29.92, 0, 0, 0, 0, 0};
};

// Sends one datagram to HOST:PORT (loopback in the tests).
void send_datagram(const std::string& host, uint16_t port, std::string_view data);

}  // namespace zt84feed
