// The FlightGear feed. Each property's unit and sign conversion is written once, in the table.

#include "zt84feed/feed.h"

#include "zt84/tokens.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <numbers>
#include <stdexcept>

namespace zt84feed {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMetresPerFoot = 0.3048;
// The altimeter's own scale: 29.92 inHg is 1013.25 mb, as its two readouts relate them. FlightGear
// holds the setting in inches; a setting in hundredths of an inch is taken a hair above its
// millibars (a ten-billionth), so that the readouts' truncation shows the hundredth it is and not the
// one below (29.92 is 1013 and 29.92, not 29.91), and the millibars the panel answers a knob with
// go back as the next hundredth at or above them (1014 mb: 29.95, which the readouts show as 1014
// and 29.95): the setting FlightGear then holds is the one the panel showed.
constexpr double kMillibarsPerInHg = 1013.25 / 29.92;
double inhg_to_millibars(double inhg) { return inhg * kMillibarsPerInHg * (1.0 + 1e-10); }
double millibars_to_inhg(double mb) { return std::ceil(mb / kMillibarsPerInHg * 100.0 - 1e-6) / 100.0; }

double same(double v) { return v; }
double negate(double v) { return -v; }
double wrap360(double v) {
  double d = std::fmod(v, 360.0);
  return d < 0 ? d + 360.0 : d;
}
double needle(double norm) { return norm * 127.0; }
double rankine(double fahrenheit) { return fahrenheit + 459.67; }
double lever(double norm) { return norm * 16383.0; }

namespace T = zt::token;

const Property kProperties[] = {
    {"/orientation/pitch-deg", "float", {T::pitch}, -90, 90, negate, "degrees, positive nose down"},
    {"/orientation/roll-deg", "float", {T::bank}, -180, 180, negate, "degrees, positive left wing down"},
    {"/orientation/heading-magnetic-deg", "float", {T::heading}, -360, 720, wrap360, "degrees 0..360"},
    {"/orientation/alpha-deg", "float", {T::angle_of_attack}, -90, 90, [](double d) { return d * std::numbers::pi / 180.0; }, "radians"},
    {"/instrumentation/airspeed-indicator/indicated-speed-kt", "float", {T::indicated_airspeed}, -50, 1000, same, "knots"},
    {"/instrumentation/altimeter/indicated-altitude-ft", "float", {T::indicated_altitude}, -2000, 100000, same, "feet"},
    {"/instrumentation/altimeter/setting-inhg", "float", {T::baro_setting}, 25, 35, inhg_to_millibars,
     "millibars"},
    {"/velocities/vertical-speed-fps", "float", {T::vertical_speed}, -2000, 2000, [](double f) { return f * kMetresPerFoot * 256.0; },
     "1/256 metre per second, positive up"},
    {"/position/altitude-agl-ft", "float", {T::radio_altitude}, -1000, 100000,
     [](double f) { return std::max(0.0, f) * kMetresPerFoot; }, "metres above the ground"},
    {"/instrumentation/nav[0]/in-range", "bool", {T::nav1_signal}, 0, 1, same, "1 while a station is received"},
    {"/instrumentation/nav[0]/heading-needle-deflection-norm", "float", {T::nav1_deviation}, -1, 1, needle,
     "-127..127, positive: the course lies to the right"},
    {"/instrumentation/nav[0]/gs-in-range", "bool", {T::glide_slope_valid}, 0, 1, same, "1 while the glide slope is received"},
    // FlightGear's needle points up when the aircraft is below the path.
    {"/instrumentation/nav[0]/gs-needle-deflection-norm", "float", {T::glide_slope_deviation}, -1, 1, [](double n) { return -n * 127.0; },
     "-127..127, positive: the aircraft is above the path"},
    {"/instrumentation/nav[0]/to-flag", "bool", {T::nav1_to_from}, 0, 1, [](double b) { return b != 0 ? 1.0 : 0.0; },
     "0 none, 1 to, 2 from"},
    {"/instrumentation/nav[0]/from-flag", "bool", {T::nav1_to_from}, 0, 1, [](double b) { return b != 0 ? 2.0 : kNaN; },
     "0 none, 1 to, 2 from"},
    {"/instrumentation/nav[0]/radials/selected-deg", "float", {T::nav1_course}, -360, 720, wrap360, "degrees"},
    {"/instrumentation/nav[1]/in-range", "bool", {T::nav2_signal}, 0, 1, same, "1 while a station is received"},
    {"/instrumentation/dme/indicated-distance-nm", "float", {T::dme1_distance}, 0, 500, same, "nautical miles"},
    {"/instrumentation/dme/indicated-ground-speed-kt", "float", {T::dme1_speed}, 0, 2000, same, "knots"},
    {"/instrumentation/adf/in-range", "bool", {T::adf1_signal}, 0, 1, same, "1 while a station is received"},
    {"/instrumentation/adf/indicated-bearing-deg", "float", {T::adf1_bearing}, -360, 720, wrap360,
     "degrees clockwise from the nose"},
    {"/instrumentation/marker-beacon/outer", "bool", {T::marker_beacon}, 0, 1, [](double b) { return b != 0 ? 1.0 : 0.0; },
     "0 none, 1 outer, 2 middle, 3 inner"},
    {"/instrumentation/marker-beacon/middle", "bool", {T::marker_beacon}, 0, 1, [](double b) { return b != 0 ? 2.0 : kNaN; },
     "0 none, 1 outer, 2 middle, 3 inner"},
    {"/instrumentation/marker-beacon/inner", "bool", {T::marker_beacon}, 0, 1, [](double b) { return b != 0 ? 3.0 : kNaN; },
     "0 none, 1 outer, 2 middle, 3 inner"},
    {"/autopilot/settings/heading-bug-deg", "float", {T::heading_bug}, -360, 720, wrap360, "degrees"},
    {"/autopilot/settings/target-altitude-ft", "float", {T::selected_altitude}, -2000, 60000, same, "feet"},
    {"/autopilot/settings/vertical-speed-fpm", "float", {T::selected_vertical_speed}, -10000, 10000, same, "feet per minute"},
    {"/engines/engine[0]/n1", "float", {T::gas_generator_speed}, 0, 150, same, "percent"},
    {"/engines/engine[0]/itt-degf", "float", {T::turbine_temperature}, -100, 3000, rankine, "degrees Rankine"},
    {"/engines/engine[0]/oil-temperature-degf", "float", {T::oil_temperature}, -100, 500, rankine, "degrees Rankine"},
    {"/engines/engine[0]/oil-pressure-psi", "float", {T::oil_pressure}, 0, 500, [](double p) { return p * 144.0; },
     "pounds per square foot"},
    {"/controls/engines/engine[0]/throttle", "float", {T::power_lever}, -1, 1, lever, "-16383..16383"},
    {"/controls/engines/engine[0]/condition", "float", {T::condition_lever}, 0, 1, lever, "0..16383"},
    {"/controls/flight/flaps", "float", {T::flap_lever}, 0, 1, lever, "0..16383"},
    {"/surface-positions/flap-pos-norm", "float", {T::flap_position}, 0, 1, lever, "0..16383"},
    {"/controls/electric/battery-switch", "bool", {T::battery_switch}, 0, 1, same, "1 on"},
    {"/controls/lighting/panel-norm", "float", {T::panel_lighting}, 0, 1, [](double n) { return n > 0 ? 1.0 : 0.0; },
     "1 while the panel lights are on"},
    {"/consumables/fuel/tank[0]/level-norm", "float", {0, "left_fuel_quantity"}, 0, 1, [](double n) { return n * 100.0; },
     "percent"},
    {"/consumables/fuel/tank[1]/level-norm", "float", {0, "right_fuel_quantity"}, 0, 1, [](double n) { return n * 100.0; },
     "percent"},
    {"/gear/gear[0]/wow", "bool", {0, "radio_alt_zero"}, 0, 1, same, "1 while the aircraft is on the ground"},
};
constexpr std::size_t kCount = std::size(kProperties);

// One field: empty (keeps the last value), a number, a number that no double holds finitely
// (nan, inf, 1e999, 1e-999: the property's fault, as a value out of its range), or garbage.
enum class Parse { empty, value, not_finite, bad };
Parse parse_field(std::string_view f, double& out) {
  while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
  while (!f.empty() && (f.back() == ' ' || f.back() == '\t' || f.back() == '\r')) f.remove_suffix(1);
  if (f.empty()) return Parse::empty;
  if (f.front() == '+') f.remove_prefix(1);
  auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), out);
  if (end != f.data() + f.size()) return Parse::bad;
  if (ec == std::errc::result_out_of_range) return Parse::not_finite;
  if (ec != std::errc()) return Parse::bad;
  return std::isfinite(out) ? Parse::value : Parse::not_finite;
}

std::optional<std::size_t> index_of(std::string_view path) {
  for (std::size_t i = 0; i < kCount; ++i)
    if (path == kProperties[i].path) return i;
  return std::nullopt;
}

}  // namespace

std::span<const Property> properties() { return kProperties; }

FeedState::FeedState() : raw_(kCount), out_of_range_(kCount) {}

namespace {
// A line's fields, as parsed: the values taken and the fields out of their range.
struct ParsedLine {
  std::array<std::optional<double>, kCount> next{};
  std::array<bool, kCount> outside{};
};

bool parse_line(std::string_view d, ParsedLine& line) {
  bool ok = d.size() <= kMaxLine && !d.empty() && d.back() == '\n';
  if (ok) d.remove_suffix(1);
  std::size_t i = 0;
  while (ok) {
    auto sep = d.find(kSeparator);
    std::string_view f = d.substr(0, sep);
    if (i >= kCount) { ok = false; break; }  // long line
    double v = 0;
    switch (parse_field(f, v)) {
      case Parse::empty: break;
      case Parse::bad: ok = false; break;
      // A value outside its property's range is that property's fault, not the line's.
      case Parse::not_finite: line.outside[i] = true; break;
      case Parse::value:
        if (v < kProperties[i].lo || v > kProperties[i].hi) line.outside[i] = true;
        else line.next[i] = v;
    }
    ++i;
    if (sep == std::string_view::npos) break;
    d.remove_prefix(sep + 1);
  }
  return ok && i == kCount;  // else a short line
}
}  // namespace

bool FeedState::parses(std::string_view datagram) {
  ParsedLine line;
  return parse_line(datagram, line);
}

bool FeedState::accept(std::string_view d) {
  ParsedLine line;
  if (!parse_line(d, line)) { ++dropped_; return false; }
  for (std::size_t k = 0; k < kCount; ++k) {
    if (line.next[k]) raw_[k] = line.next[k];
    if (line.outside[k]) ++out_of_range_[k];
  }
  ++accepted_;
  return true;
}

std::vector<std::pair<std::string_view, std::size_t>> FeedState::out_of_range() const {
  std::vector<std::pair<std::string_view, std::size_t>> out;
  for (std::size_t k = 0; k < kCount; ++k)
    if (out_of_range_[k] > 0) out.emplace_back(kProperties[k].path, out_of_range_[k]);
  return out;
}

std::size_t FeedState::out_of_range_values() const {
  std::size_t n = 0;
  for (std::size_t c : out_of_range_) n += c;
  return n;
}

std::optional<double> FeedState::raw(std::string_view path) const {
  auto i = index_of(path);
  return i ? raw_[*i] : std::nullopt;
}

// Later chunks feeding the same target win unless they leave it (NaN): the from flag over the to
// flag, the inner marker over the middle over the outer.
std::optional<double> FeedState::token(int token) const {
  std::optional<double> out;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kProperties[i].target.token != token || !raw_[i]) continue;
    double v = kProperties[i].convert(*raw_[i]);
    if (!std::isnan(v)) out = v;
  }
  return out;
}

std::optional<double> FeedState::field(std::string_view name) const {
  for (std::size_t i = 0; i < kCount; ++i)
    if (kProperties[i].target.field && name == kProperties[i].target.field && raw_[i])
      return kProperties[i].convert(*raw_[i]);
  return std::nullopt;
}

StaleClock::Change StaleClock::tick(Clock::time_point now) {
  bool stale = !last_ || now - *last_ > timeout_;
  if (stale == stale_) return Change::none;
  stale_ = stale;
  return stale ? Change::went_stale : Change::recovered;
}

namespace {
sockaddr_in address_of(const std::string& host, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1)
    throw std::runtime_error("feed: \"" + host + "\" is not an IPv4 address");
  return a;
}
}  // namespace

// The receiving thread's side: the lines that parse, the newest kept, and what else arrived.
struct Receiver::Inbox {
  struct Line {
    std::array<char, kMaxLine + 1> bytes;
    std::size_t size = 0;
  };
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Line> lines = std::vector<Line>(kQueuedLines);  // a ring
  std::size_t first = 0, count = 0;
  std::size_t garbage = 0;     // datagrams that are no line, since the last poll
  std::size_t superseded = 0;  // lines pushed out of the ring by newer ones
};

Receiver::Receiver(uint16_t port, const std::string& address) {
  sockaddr_in a = address_of(address, port);
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error(std::string("feed: cannot open a socket: ") + std::strerror(errno));
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::string why = std::strerror(errno);
    ::close(fd_);
    throw std::runtime_error("feed: cannot listen on " + address + ":" + std::to_string(port) + ": " + why);
  }
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Room for a burst while the thread is not running (as much as the system allows).
  int buffer = 4 << 20;
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    std::string why = std::strerror(errno);
    ::close(fd_);
    throw std::runtime_error("feed: cannot make an event: " + why);
  }
  inbox_ = std::make_unique<Inbox>();
  thread_ = std::thread([this] { receive(); });
}

Receiver::~Receiver() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (wake_ >= 0) ::close(wake_);
  if (fd_ >= 0) ::close(fd_);
}

// The thread: the socket drained as fast as datagrams come, so that a flood of garbage from any
// process cannot fill the socket's buffer and push FlightGear's lines out there; garbage is only
// counted, and the lines wait in the ring for the next frame, the newest kept when they are more
// than it holds.
void Receiver::receive() {
  constexpr unsigned kBatch = 32;
  std::vector<std::array<char, kMaxLine + 1>> buffers(kBatch);
  std::array<mmsghdr, kBatch> messages{};
  std::array<iovec, kBatch> vectors{};
  for (unsigned i = 0; i < kBatch; ++i) {
    vectors[i] = {buffers[i].data(), buffers[i].size()};
    messages[i].msg_hdr.msg_iov = &vectors[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  for (;;) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents != 0) return;
    for (;;) {
      int got = ::recvmmsg(fd_, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
      if (got <= 0) break;
      std::size_t garbage = 0;
      std::lock_guard lock(inbox_->mutex);
      for (int i = 0; i < got; ++i) {
        const std::size_t size = std::min<std::size_t>(messages[static_cast<std::size_t>(i)].msg_len, kMaxLine + 1);
        const char* bytes = buffers[static_cast<std::size_t>(i)].data();
        if (!FeedState::parses(std::string_view(bytes, size))) {
          ++garbage;
          continue;
        }
        Inbox& in = *inbox_;
        if (in.count == in.lines.size()) {  // the oldest line gives way
          in.first = (in.first + 1) % in.lines.size();
          --in.count;
          ++in.superseded;
        }
        Inbox::Line& line = in.lines[(in.first + in.count) % in.lines.size()];
        std::memcpy(line.bytes.data(), bytes, size);
        line.size = size;
        ++in.count;
      }
      inbox_->garbage += garbage;
      inbox_->arrived.notify_all();
      if (static_cast<unsigned>(got) < kBatch) break;
    }
  }
}

std::size_t Receiver::poll(FeedState& state, StaleClock& clock, std::chrono::milliseconds wait) {
  Inbox& in = *inbox_;
  std::unique_lock lock(in.mutex);
  if (wait.count() > 0)
    in.arrived.wait_for(lock, wait, [&] { return in.count + in.garbage + in.superseded > 0; });
  const std::size_t n = in.count + in.garbage + in.superseded;
  state.count_dropped(in.garbage + in.superseded);
  bool taken = false;
  for (; in.count > 0; --in.count, in.first = (in.first + 1) % in.lines.size()) {
    const Inbox::Line& line = in.lines[in.first];
    taken = state.accept(std::string_view(line.bytes.data(), line.size)) || taken;
  }
  in.garbage = in.superseded = 0;
  // Only a line taken keeps the feed live: garbage does not.
  if (taken) clock.datagram(StaleClock::Clock::now());
  return n;
}

namespace {
// The settings the panel sends back, in the input protocol's order: each is the output protocol's
// property of the same path (so its token is that property's), turned back into FlightGear's unit.
struct ReplySlot {
  const char* path;
  double (*to_flightgear)(double);  // from the panel's unit
  bool whole;                       // sent as a whole number (%d), else %.3f
};
const ReplySlot kReplySlots[] = {
    {"/autopilot/settings/heading-bug-deg", same, false},
    {"/autopilot/settings/target-altitude-ft", same, false},
    {"/autopilot/settings/vertical-speed-fpm", same, false},
    {"/instrumentation/altimeter/setting-inhg", millibars_to_inhg, false},
    {"/instrumentation/nav[0]/radials/selected-deg", same, false},
    {"/controls/flight/flaps", [](double l) { return l / 16383.0; }, false},
    {"/controls/engines/engine[0]/throttle", [](double l) { return l / 16383.0; }, false},
    {"/controls/engines/engine[0]/condition", [](double l) { return l / 16383.0; }, false},
    {"/controls/electric/battery-switch", [](double b) { return b != 0 ? 1.0 : 0.0; }, true},
};
static_assert(std::size(kReplySlots) == ReplyEncoder::kSlots);

constexpr auto kInputPaths = [] {
  std::array<const char*, std::size(kReplySlots)> paths{};
  for (std::size_t i = 0; i < paths.size(); ++i) paths[i] = kReplySlots[i].path;
  return paths;
}();
}  // namespace

std::span<const char* const> ReplyEncoder::paths() { return kInputPaths; }

std::optional<std::size_t> ReplyEncoder::slot_of_token(int token) {
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    auto i = index_of(kReplySlots[slot].path);
    if (i && kProperties[*i].target.token == token) return slot;
  }
  return std::nullopt;
}

void ReplyEncoder::follow(const FeedState& feed) {
  for (std::size_t i = 0; i < v_.size(); ++i)
    if (auto r = feed.raw(kInputPaths[i])) v_[i] = *r;
}

void ReplyEncoder::follow(const FeedState& feed, std::size_t slot) {
  if (slot >= v_.size()) return;
  if (auto r = feed.raw(kInputPaths[slot])) v_[slot] = *r;
}

void ReplyEncoder::take(std::size_t slot, double panel_value) {
  if (slot < v_.size()) v_[slot] = kReplySlots[slot].to_flightgear(panel_value);
}

std::string ReplyEncoder::encode() const {
  // Formats as in the input protocol: %.3f for floats, %d for the battery switch.
  std::string out;
  char buf[48];
  for (std::size_t i = 0; i < v_.size(); ++i) {
    if (i) out += kSeparator;
    if (kReplySlots[i].whole) std::snprintf(buf, sizeof buf, "%d", v_[i] != 0 ? 1 : 0);
    else std::snprintf(buf, sizeof buf, "%.3f", v_[i]);
    out += buf;
  }
  out += '\n';
  return out;
}

void send_datagram(const std::string& host, uint16_t port, std::string_view data) {
  sockaddr_in a = address_of(host, port);
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("feed: cannot open a socket: ") + std::strerror(errno));
  ssize_t sent = ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int err = errno;
  ::close(fd);
  if (sent != static_cast<ssize_t>(data.size()))
    throw std::runtime_error(std::string("feed: cannot send to ") + host + ": " + std::strerror(err));
}

}  // namespace zt84feed
