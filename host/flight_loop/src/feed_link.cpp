// The panel flown from FlightGear's datagrams, through the simulator stand-in's tables.

#include "panelhost/feed_link.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "zt84/tokens.h"

namespace panelhost::fly {
namespace {

using Clock = std::chrono::steady_clock;


// Dropped lines are reported at most this often.
constexpr auto kDropReportPeriod = std::chrono::seconds(1);

// Accepts only plain decimal digits filling the whole text, so "5500" gives 5500 while "",
// "+5500", "5500x" and "70000" throw; the message quotes `whole`, the full option text, not just
// the port part. Port 0 passes here.
uint16_t parse_port(std::string_view text, const std::string& whole, const char* what) {
  unsigned port = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || port > 65535)
    throw FeedError(std::string(what) + ": '" + whole + "': the port is not a number from 0 to 65535");
  return static_cast<uint16_t>(port);
}

// parse_feed's FeedError is thrown outside the try and passes through unchanged; only the
// receiver's own runtime_error (a taken port, an unusable bind address) is rewrapped, so
// open_session reports it as a feed error.
zt84feed::Receiver open_receiver(const FeedOptions& o) {
  uint16_t port = parse_feed(o.feed);
  try {
    return zt84feed::Receiver(port, o.bind);
  } catch (const std::runtime_error& e) {
    throw FeedError(std::string("--feed-bind/--feed: ") + e.what());
  }
}

// One decimal: 2.46 gives "2.5 s".
std::string seconds_text(double s) {
  char t[32];
  std::snprintf(t, sizeof t, "%.1f s", s);
  return t;
}

}  // namespace

// A stale feed raises every key of the shared failure table, not a chosen subset.
std::span<const int32_t> stale_failure_keys() { return zt::kFailureKeys; }

// "flightgear:5500" leaves "5500" after the 11-character prefix; "flightgear:" alone leaves an
// empty port, which parse_port refuses.
uint16_t parse_feed(const std::string& text) {
  constexpr std::string_view kPrefix = "flightgear:";
  if (!text.starts_with(kPrefix))
    throw FeedError("--feed: '" + text + "' is not flightgear:PORT (the only feed is FlightGear's generic protocol)");
  return parse_port(std::string_view(text).substr(kPrefix.size()), text, "--feed");
}

std::pair<std::string, uint16_t> parse_host_port(const std::string& text) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos) throw FeedError("--feed-reply: '" + text + "' is not HOST:PORT");
  std::string host = text.substr(0, colon);
  in_addr a{};
  if (inet_pton(AF_INET, host.c_str(), &a) != 1)
    throw FeedError("--feed-reply: '" + host + "' is not an IPv4 address (such as 127.0.0.1)");
  uint16_t port = parse_port(std::string_view(text).substr(colon + 1), text, "--feed-reply");
  if (port == 0) throw FeedError("--feed-reply: '" + text + "': port 0 cannot be sent to");
  return {host, port};
}

// Members are built in declaration order, so the receiver is already bound when the checks below
// run; a throw from them destroys it again during unwinding.
FeedLink::FeedLink(Host& host, sim::Simulator& sim, const FeedOptions& o)
    : host_(host),
      sim_(sim),
      address_(o.bind),
      receiver_(open_receiver(o)),
      clock_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.stale_after))),
      started_(Clock::now()),
      held_(zt84feed::ReplyEncoder::paths().size()),
      answer_hold_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.answer_hold))) {
  // Written as !(x > 0) so that NaN is refused along with zero and negatives.
  if (!(o.stale_after > 0)) throw FeedError("--feed-stale: the time must be above 0 seconds");
  if (!o.reply.empty()) reply_to_ = parse_host_port(o.reply);

  // Each target of the feed's table goes into the state through the stand-in's row for it.
  auto answered = zt84feed::ReplyEncoder::paths();
  // One route per distinct target: a later property with the same token or field is skipped, so
  // the route keeps the index of the first, whose convert is used for answers.
  auto props = zt84feed::properties();
  for (std::size_t i = 0; i < props.size(); ++i) {
    const zt84feed::Target& t = props[i].target;
    bool seen = std::any_of(routes_.begin(), routes_.end(), [&](const Route& r) {
      return t.token != 0 ? r.token == t.token : r.field != nullptr && std::string_view(r.field) == t.field;
    });
    if (seen) continue;
    void (*assign)(sim::SimState&, double) = nullptr;
    if (t.token != 0) {
      const sim::TokenInfo* info = sim::token_info(t.token);
      if (info != nullptr) assign = info->assign;
    } else if (t.field != nullptr) {
      const sim::BlockRule* rule = sim::block_rule(t.field);
      if (rule != nullptr) assign = rule->assign;
    }
    // A table mismatch, not a bad option: std::logic_error, which open_session does not catch.
    if (assign == nullptr)
      throw std::logic_error(std::string("feed: the stand-in cannot take ") + props[i].path + " (no assign in its tables)");
    // The slot is the property path's index among the encoder's paths, or -1 when the simulator is
    // never sent this setting.
    auto slot = std::find_if(answered.begin(), answered.end(),
                             [&](const char* p) { return std::string_view(p) == props[i].path; });
    routes_.push_back({i, t.token, t.field, assign, slot == answered.end() ? -1 : static_cast<int>(slot - answered.begin())});
  }

  sim::SimState& s = sim_.state();
  s.phase = "FlightGear feed";
  for (sim::Station* st : {&s.nav1, &s.nav2, &s.adf1, &s.adf2}) st->ident.clear();
  s.route.clear();
  s.active_waypoint = -1;
  s.generator1 = true;
  s.avionics = true;
  s.fuel_valve = 16383;
  sim_.set_answer_listener([this](uint32_t event, int32_t value) { answer(event, value); });
  // The first take_report returns this line.
  report_ = "feed: listening on " + address_ + ":" + std::to_string(port()) + " (stale after " +
            seconds_text(o.stale_after) + " without a datagram)" +
            (reply_to_ ? "; answers to " + reply_to_->first + ":" + std::to_string(reply_to_->second) : "");
}

FeedLink::~FeedLink() { sim_.set_answer_listener({}); }

void FeedLink::apply() {
  sim::SimState& s = sim_.state();
  // Twice: an inverse that reads another value (indicated altitude reads the barometric setting,
  // radio altitude the altitude) sees that value's new state on the second pass.
  for (int pass = 0; pass < 2; ++pass)
    for (const Route& r : routes_) {
      if (r.slot >= 0 && held_[static_cast<std::size_t>(r.slot)]) continue;  // the panel's answer stands
      std::optional<double> v = r.token != 0 ? feed_.token(r.token) : feed_.field(r.field);
      if (v) r.assign(s, *v);
    }
}

void FeedLink::tick(double dt) {
  std::size_t got = receiver_.poll(feed_, clock_);
  datagrams_ += got;
  auto now = Clock::now();
  // A setting that the panel sent keeps the panel's value until the simulator's datagrams carry
  // it back (its datagrams from before it took the answer would turn the knob back for a frame
  // or two), and the next answers build on it: a held knob steps on.
  auto paths = zt84feed::ReplyEncoder::paths();
  // A hold ends when the datagrams echo the sent value within 5e-4 or when its deadline passes; a
  // slot not held follows the feed, so the next answer starts from the simulator's current value.
  for (std::size_t slot = 0; slot < held_.size(); ++slot) {
    if (held_[slot]) {
      std::optional<double> echo = feed_.raw(paths[slot]);
      if ((echo && std::abs(*echo - encoder_.value(slot)) < 5e-4) || now >= *held_[slot]) held_[slot].reset();
    }
    if (!held_[slot]) encoder_.follow(feed_, slot);
  }
  // stale_changed_ compares around this tick's clock step, so it is true for exactly the one tick
  // that crossed.
  bool was_stale = clock_.stale();
  auto change = clock_.tick(now);
  stale_changed_ = clock_.stale() != was_stale;

  // The feed's values are assigned after read_block and before publish, then what the feed lacks
  // is advanced by dt.
  sim_.read_block();
  apply();
  sim::advance_unpublished(sim_.state(), dt);
  sim_.publish();

  // A staleness change is always reported; new dropped lines or out-of-range values at most once
  // per kDropReportPeriod.
  if (change != zt84feed::StaleClock::Change::none) {
    report_ = status();
  } else if (feed_.dropped() + feed_.out_of_range_values() != reported_dropped_ &&
             now - last_drop_report_ >= kDropReportPeriod) {
    report_ = status();
  }
  // Any pending report, including an answer's send error or the constructor's line, records the
  // current counts, so those counts are not reported again.
  if (report_) {
    reported_dropped_ = feed_.dropped() + feed_.out_of_range_values();
    last_drop_report_ = now;
  }
}

// Nothing for an unknown event, one with no token, a token without an encoder slot, or a token
// without a value reader.
std::optional<Reply> reply_of(uint32_t event, const sim::SimState& answered) {
  const sim::KeyEventInfo* info = sim::key_event_info(event);
  if (info == nullptr || info->token == 0) return std::nullopt;
  std::optional<std::size_t> slot = zt84feed::ReplyEncoder::slot_of_token(info->token);
  const sim::TokenInfo* token = sim::token_info(info->token);
  if (!slot || token == nullptr || token->value == nullptr) return std::nullopt;
  return Reply{*slot, token->value(answered)};
}

void FeedLink::answer(uint32_t event, int32_t) {
  // The stand-in has answered the event; its state is read in place (gauges send events from
  // their frames, the lit panel's among them, and a frame allocates nothing).
  std::optional<Reply> reply = reply_of(event, sim_.state());
  if (!reply) return;  // not a setting of the simulator's: the stand-in's answer is all
  const double before = encoder_.value(reply->slot);
  encoder_.take(reply->slot, reply->panel_value);
  // Only an answer that changes the encoder's value starts a hold; an event that leaves the
  // setting as it was lets the feed keep following.
  if (encoder_.value(reply->slot) != before) held_[reply->slot] = Clock::now() + answer_hold_;
  // The panel shows at once the setting the simulator will hold: an answer that its unit cannot
  // carry exactly (1014 mb goes as 29.95 inHg) is taken as it will come back.
  for (const Route& r : routes_) {
    if (r.slot != static_cast<int>(reply->slot)) continue;
    const double held = zt84feed::properties()[r.property].convert(encoder_.value(reply->slot));
    if (!std::isfinite(held) || std::abs(held - reply->panel_value) <= 1e-6) continue;
    r.assign(sim_.state(), held);
    const sim::TokenInfo* token = r.token != 0 ? sim::token_info(r.token) : nullptr;
    if (token != nullptr && token->value != nullptr) host_.set_variable(r.token, token->value(sim_.state()));
  }
  // Without --feed-reply the encoder and holds still change, but nothing is sent.
  if (!reply_to_) return;
  try {
    zt84feed::send_datagram(reply_to_->first, reply_to_->second, encoder_.encode());
    ++replies_;
  } catch (const std::runtime_error& e) {
    // Only the first failed send becomes a report; later failures are only counted.
    if (reply_errors_++ == 0) report_ = std::string(e.what());
  }
}

std::string FeedLink::status() const {
  std::string s = "feed " + address_ + ":" + std::to_string(port()) + ": ";
  // Checked in order: no datagram ever arrived, datagrams arrived but none was accepted, then the
  // stale clock's silence.
  if (datagrams_ == 0) s += "STALE, waiting for the first datagram";
  else if (feed_.accepted() == 0) s += "STALE, no datagram taken yet";
  else if (clock_.stale()) s += "STALE, no datagram taken for " + seconds_text(clock_.silence(Clock::now()));
  else s += "live";
  s += ", " + std::to_string(datagrams_) + " datagrams, " + std::to_string(feed_.dropped()) + " dropped lines";
  if (std::size_t n = feed_.out_of_range_values(); n > 0) {
    s += ", " + std::to_string(n) + " values out of range (";
    bool first = true;
    for (const auto& [path, count] : feed_.out_of_range()) {
      s += (first ? "" : ", ") + std::string(path) + " " + std::to_string(count);
      first = false;
    }
    s += ")";
  }
  if (reply_to_) s += ", " + std::to_string(replies_) + " answers sent";
  return s;
}

std::optional<std::string> FeedLink::take_report() {
  // Moving out of an optional leaves it engaged, so the reset is what makes each report come out
  // once.
  std::optional<std::string> r = std::move(report_);
  report_.reset();
  return r;
}

nlohmann::json FeedLink::out_of_range_json() const {
  // Starts as an empty object so the dump shows {} rather than null when nothing was out of range.
  nlohmann::json counts = nlohmann::json::object();
  for (const auto& [path, count] : feed_.out_of_range()) counts[std::string(path)] = count;
  return counts;
}

nlohmann::json FeedLink::dump() const {
  return {{"address", address_},
          {"port", port()},
          {"datagrams", datagrams_},
          {"accepted", feed_.accepted()},
          {"dropped", feed_.dropped()},
          {"out_of_range", out_of_range_json()},
          {"stale", stale()},
          {"answers_sent", replies_},
          {"status", status()}};
}

}  // namespace panelhost::fly
