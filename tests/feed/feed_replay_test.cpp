// The FlightGear feed, driven as FlightGear drives it: datagrams in the output protocol's format
// sent over loopback to the receiver.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <map>
#include <numbers>
#include <string>
#include <thread>

#include "feed_cases.h"
#include "zt84/tokens.h"
#include "zt84feed/feed.h"

using namespace zt84feed;
using namespace std::chrono_literals;

namespace {

// A line with every field empty except the given ones, as FlightGear would format it.
std::string line(const std::map<std::string, std::string>& values) {
  std::string out;
  auto props = properties();
  for (std::size_t i = 0; i < props.size(); ++i) {
    if (i) out += kSeparator;
    if (auto it = values.find(props[i].path); it != values.end()) out += it->second;
  }
  return out + "\n";
}

// A full line with plausible values for every property.
std::map<std::string, std::string> cruise() {
  std::map<std::string, std::string> v;
  for (const auto& p : properties()) v[p.path] = std::string(p.type) == "bool" ? "0" : "0.000000";
  v["/instrumentation/altimeter/setting-inhg"] = "29.920000";
  return v;
}

struct Loopback : ::testing::Test {
  Receiver rx{0};  // any free port on 127.0.0.1
  FeedState feed;
  StaleClock clock;
  void send(const std::string& d) { send_datagram("127.0.0.1", rx.port(), d); }
  // Waits until `n` datagrams have arrived.
  void receive(std::size_t n) {
    std::size_t got = 0;
    for (int tries = 0; got < n && tries < 200; ++tries) got += rx.poll(feed, clock, 10ms);
    ASSERT_EQ(got, n);
  }
};

TEST_F(Loopback, PropertiesArriveOnTheirTokensWithUnitsAndSigns) {
  // Values of this test's own beside the shared table, each sent in a line of its own.
  const feedcases::PropertyCase own[] = {
      {"/velocities/vertical-speed-fps", "10.000000", 65, 10 * 0.3048 * 256},
      {"/controls/engines/engine[0]/throttle", "0.500000", 128, 8191.5},
      {"/controls/flight/flaps", "1.000000", 328, 16383.0},
  };
  for (const auto& c : feedcases::with(own)) {
    SCOPED_TRACE(c.path);
    auto v = cruise();
    v[c.path] = c.text;
    send(line(v));
    receive(1);
    ASSERT_TRUE(feed.token(c.token));
    EXPECT_NEAR(*feed.token(c.token), c.expected, 1e-6);
  }
  EXPECT_EQ(feed.dropped(), 0u);

  // 180 degrees of angle of attack is out of range: that field keeps the last line's value and is
  // counted; the line's other fields apply.
  auto v = cruise();
  v["/orientation/alpha-deg"] = "180";
  v["/orientation/pitch-deg"] = "2.5";
  send(line(v));
  receive(1);
  EXPECT_EQ(feed.dropped(), 0u);
  EXPECT_DOUBLE_EQ(*feed.token(789), 0.0);
  EXPECT_DOUBLE_EQ(*feed.token(78), -2.5);

  v = cruise();
  v["/orientation/alpha-deg"] = "-5.0";
  v["/consumables/fuel/tank[1]/level-norm"] = "0.25";
  send(line(v));
  receive(1);
  EXPECT_NEAR(*feed.token(789), -5.0 * std::numbers::pi / 180.0, 1e-12);
  EXPECT_DOUBLE_EQ(*feed.field("right_fuel_quantity"), 25.0);
}

TEST_F(Loopback, FlagsSharingATokenCombine) {
  struct Flags { const char *to, *from, *outer, *middle, *inner; double to_from, marker; };
  const Flags cases[] = {
      {"0", "0", "0", "0", "0", 0, 0}, {"1", "0", "1", "0", "0", 1, 1},
      {"0", "1", "0", "1", "0", 2, 2}, {"0", "0", "0", "0", "1", 0, 3},
  };
  for (const auto& c : cases) {
    auto v = cruise();
    v["/instrumentation/nav[0]/to-flag"] = c.to;
    v["/instrumentation/nav[0]/from-flag"] = c.from;
    v["/instrumentation/marker-beacon/outer"] = c.outer;
    v["/instrumentation/marker-beacon/middle"] = c.middle;
    v["/instrumentation/marker-beacon/inner"] = c.inner;
    send(line(v));
    receive(1);
    EXPECT_EQ(*feed.token(43), c.to_from);
    EXPECT_EQ(*feed.token(354), c.marker);
  }
}

TEST_F(Loopback, GarbageIsCountedAndDroppedAndKeepsTheLastValues) {
  auto good = cruise();
  good["/instrumentation/airspeed-indicator/indicated-speed-kt"] = "120.0";
  send(line(good));
  receive(1);
  std::string full = line(good);
  auto bad_speed = [&](const char* text) {
    auto v = good;
    v["/instrumentation/airspeed-indicator/indicated-speed-kt"] = text;
    return line(v);
  };
  const std::string garbage[] = {
      "",                                           // empty datagram
      full.substr(0, full.size() - 1),              // no line end
      full.substr(0, full.size() / 2) + "\n",       // short
      full.substr(0, full.size() - 1) + "|1\n",     // one field too many
      std::string(3000, '7') + "\n",                // longer than any line
      bad_speed("12x"), bad_speed("nan12"), bad_speed("infinite"),
      bad_speed("-"), bad_speed("0x10"), bad_speed("/etc/passwd"),
      std::string("\0\xff\x01|", 4),
  };
  for (const auto& g : garbage) send(g);
  receive(std::size(garbage));
  EXPECT_EQ(feed.dropped(), std::size(garbage));
  EXPECT_EQ(feed.accepted(), 1u);
  EXPECT_DOUBLE_EQ(*feed.token(61), 120.0);

  // An empty field keeps its last value; the others of the line are taken.
  auto partial = good;
  partial["/instrumentation/airspeed-indicator/indicated-speed-kt"] = "";
  partial["/orientation/pitch-deg"] = "-3.5";
  send(line(partial));
  receive(1);
  EXPECT_EQ(feed.accepted(), 2u);
  EXPECT_DOUBLE_EQ(*feed.token(61), 120.0);
  EXPECT_DOUBLE_EQ(*feed.token(78), 3.5);
}

TEST_F(Loopback, AGapRaisesStaleAndItsReturnClearsIt) {
  StaleClock clk(200ms);
  auto t0 = StaleClock::Clock::now();
  EXPECT_TRUE(clk.stale());  // nothing has arrived yet
  EXPECT_EQ(clk.tick(t0), StaleClock::Change::none);
  send(line(cruise()));
  std::size_t got = 0;
  for (int i = 0; got == 0 && i < 100; ++i) got = rx.poll(feed, clk, 10ms);
  ASSERT_EQ(got, 1u);
  auto now = StaleClock::Clock::now();
  EXPECT_EQ(clk.tick(now), StaleClock::Change::recovered);
  EXPECT_EQ(clk.tick(now + 150ms), StaleClock::Change::none);
  EXPECT_EQ(clk.tick(now + 250ms), StaleClock::Change::went_stale);
  EXPECT_TRUE(clk.stale());
  EXPECT_EQ(clk.tick(now + 300ms), StaleClock::Change::none);
  clk.datagram(now + 400ms);
  EXPECT_EQ(clk.tick(now + 400ms), StaleClock::Change::recovered);
  EXPECT_FALSE(clk.stale());
}

// Only lines taken keep the feed live: garbage, however much of it, neither makes a feed live nor
// revives one gone stale (whose values are old).
TEST_F(Loopback, GarbageNeitherMakesTheFeedLiveNorRevivesIt) {
  StaleClock clk(200ms);
  for (int i = 0; i < 5; ++i) send("garbage\n");
  receive(5);
  EXPECT_EQ(clk.tick(StaleClock::Clock::now()), StaleClock::Change::none);
  EXPECT_TRUE(clk.stale());

  send(line(cruise()));
  std::size_t got = 0;
  for (int i = 0; got == 0 && i < 100; ++i) got = rx.poll(feed, clk, 10ms);
  ASSERT_EQ(got, 1u);
  EXPECT_EQ(clk.tick(StaleClock::Clock::now()), StaleClock::Change::recovered);
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(clk.tick(StaleClock::Clock::now()), StaleClock::Change::went_stale);
  auto full = line(cruise());
  for (const std::string& g : {full.substr(0, full.size() / 2) + "\n", std::string("\0\xff|\n", 4)}) send(g);
  got = 0;
  for (int i = 0; got < 2 && i < 100; ++i) got += rx.poll(feed, clk, 10ms);
  ASSERT_EQ(got, 2u);
  EXPECT_EQ(clk.tick(StaleClock::Clock::now()), StaleClock::Change::none);
  EXPECT_TRUE(clk.stale());
}

// A field out of its range keeps its last value and is counted for its property; the line's other
// fields apply. An aircraft without an altimeter publishes a setting of 0; one that publishes NaN,
// an infinity or a number no double holds has that field skipped the same way, not the line.
TEST_F(Loopback, AFieldOutOfRangeKeepsItsValueAndTheRestOfTheLineApplies) {
  auto v = cruise();
  v["/instrumentation/airspeed-indicator/indicated-speed-kt"] = "120.0";
  send(line(v));
  receive(1);
  const double baro = *feed.raw("/instrumentation/altimeter/setting-inhg");
  const struct {
    const char* path;
    const char* text;
  } cases[] = {
      {"/instrumentation/altimeter/setting-inhg", "0"},
      {"/instrumentation/airspeed-indicator/indicated-speed-kt", "5000"},
      {"/orientation/alpha-deg", "180"},
      {"/instrumentation/altimeter/setting-inhg", "-29.92"},
      {"/instrumentation/altimeter/setting-inhg", "nan"},
      {"/instrumentation/airspeed-indicator/indicated-speed-kt", "inf"},
      {"/orientation/alpha-deg", "-inf"},
      {"/instrumentation/altimeter/setting-inhg", "1e999"},
      {"/instrumentation/airspeed-indicator/indicated-speed-kt", "1e-999"},
  };
  double speed = 120.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.text);
    const double next = speed + 1;
    auto bad = cruise();
    bad["/instrumentation/airspeed-indicator/indicated-speed-kt"] = std::to_string(next);
    bad["/orientation/pitch-deg"] = std::to_string(-next / 100);
    bad[c.path] = c.text;
    send(line(bad));
    receive(1);
    EXPECT_EQ(feed.dropped(), 0u);
    // The field kept its value; the others took theirs.
    if (std::string(c.path).find("indicated-speed") == std::string::npos) speed = next;
    EXPECT_DOUBLE_EQ(*feed.token(61), speed);
    EXPECT_DOUBLE_EQ(*feed.raw("/instrumentation/altimeter/setting-inhg"), baro);
    EXPECT_NEAR(*feed.token(78), next / 100, 1e-6);
  }
  using Counts = std::vector<std::pair<std::string_view, std::size_t>>;
  Counts counts = feed.out_of_range();
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (Counts{{"/instrumentation/airspeed-indicator/indicated-speed-kt", 3},
                            {"/instrumentation/altimeter/setting-inhg", 4},
                            {"/orientation/alpha-deg", 2}}));
  EXPECT_EQ(feed.out_of_range_values(), 9u);
  EXPECT_EQ(feed.accepted(), 1 + std::size(cases));
}

// A flood of garbage from another process on the machine does not starve the simulator's lines: the
// frames (a poll every 55 ms, as the panel's) take most of the lines sent between 200,000 garbage
// datagrams, and count the garbage as dropped.
TEST_F(Loopback, AFloodOfGarbageDoesNotStarveTheLines) {
  constexpr int kLines = 200, kGarbageBetween = 1000;
  auto v = cruise();
  std::atomic<bool> done{false};
  std::thread flood([&] {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(rx.port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto send_one = [&](const std::string& d) {
      sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    const std::string garbage = "garbage\n";
    for (int i = 0; i < kLines; ++i) {
      for (int k = 0; k < kGarbageBetween; ++k) send_one(garbage);
      auto line_i = v;
      line_i["/instrumentation/airspeed-indicator/indicated-speed-kt"] = std::to_string(100 + i);
      send_one(line(line_i));
    }
    close(fd);
    done = true;
  });
  while (!done) {
    rx.poll(feed, clock);
    std::this_thread::sleep_for(55ms);
  }
  flood.join();
  for (int i = 0; i < 20; ++i) rx.poll(feed, clock, 10ms);
  EXPECT_GE(feed.accepted(), static_cast<std::size_t>(kLines / 2)) << feed.dropped() << " dropped";
  EXPECT_GT(feed.dropped(), 0u);
}

// The encoder takes the stand-in's answers in the panel's units and sends every setting in
// FlightGear's; the others keep what the feed said.
TEST_F(Loopback, AnswersGoOutInTheInputProtocolsUnits) {
  namespace T = zt::token;
  auto v = cruise();
  v["/autopilot/settings/heading-bug-deg"] = "359.5";
  v["/autopilot/settings/target-altitude-ft"] = "49950";
  v["/autopilot/settings/vertical-speed-fpm"] = "-500";
  v["/instrumentation/nav[0]/radials/selected-deg"] = "0";
  v["/controls/flight/flaps"] = "0.375";
  v["/controls/electric/battery-switch"] = "1";
  send(line(v));
  receive(1);
  ReplyEncoder enc;
  enc.follow(feed);
  EXPECT_EQ(enc.encode(), "359.500|49950.000|-500.000|29.920|0.000|0.375|0.000|0.000|1\n");
  struct Answer { int32_t token; double panel; const char* reply; };
  const Answer answers[] = {
      {T::selected_altitude, 50000, "359.500|50000.000|-500.000|29.920|0.000|0.375|0.000|0.000|1\n"},
      {T::selected_vertical_speed, -600, "359.500|50000.000|-600.000|29.920|0.000|0.375|0.000|0.000|1\n"},
      {T::nav1_course, 359, "359.500|50000.000|-600.000|29.920|359.000|0.375|0.000|0.000|1\n"},
      {T::flap_lever, 12288, "359.500|50000.000|-600.000|29.920|359.000|0.750|0.000|0.000|1\n"},
      {T::baro_setting, 1014, "359.500|50000.000|-600.000|29.950|359.000|0.750|0.000|0.000|1\n"},
      {T::power_lever, -2529, "359.500|50000.000|-600.000|29.950|359.000|0.750|-0.154|0.000|1\n"},
      {T::condition_lever, 16383, "359.500|50000.000|-600.000|29.950|359.000|0.750|-0.154|1.000|1\n"},
      {T::battery_switch, 0, "359.500|50000.000|-600.000|29.950|359.000|0.750|-0.154|1.000|0\n"},
      {T::heading_bug, 1, "1.000|50000.000|-600.000|29.950|359.000|0.750|-0.154|1.000|0\n"},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.token);
    auto slot = ReplyEncoder::slot_of_token(a.token);
    ASSERT_TRUE(slot);
    enc.take(*slot, a.panel);
    EXPECT_EQ(enc.encode(), a.reply);
  }
  for (int32_t not_a_setting : {T::altitude_armed, T::panel_lighting, T::pitch, 0})
    EXPECT_FALSE(ReplyEncoder::slot_of_token(not_a_setting)) << not_a_setting;
  EXPECT_EQ(ReplyEncoder::paths().size(), 9u);
}

// The protocol files FlightGear loads list the same properties, in the same order and with the
// same types, as the parser and the encoder expect.
struct Chunk { std::string type, format, node; };
std::vector<Chunk> chunks(const std::string& file, std::string& separator) {
  std::ifstream in(std::string(ZT84_FLIGHTGEAR_PROTOCOLS) + "/" + file);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string xml = ss.str();
  std::smatch m;
  if (std::regex_search(xml, m, std::regex("<var_separator>(.*)</var_separator>"))) separator = m[1];
  std::vector<Chunk> out;
  std::regex chunk("<chunk>\\s*<name>[^<]*</name>\\s*<type>([^<]*)</type>\\s*<format>([^<]*)</format>\\s*<node>([^<]*)</node>\\s*</chunk>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), chunk), end; it != end; ++it)
    out.push_back({(*it)[1], (*it)[2], (*it)[3]});
  return out;
}

TEST(ProtocolFiles, MatchTheTables) {
  std::string sep;
  auto out = chunks("zt84-panel-out.xml", sep);
  EXPECT_EQ(sep, std::string(1, kSeparator));
  ASSERT_EQ(out.size(), properties().size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].node, properties()[i].path);
    EXPECT_EQ(out[i].type, properties()[i].type);
    EXPECT_EQ(out[i].format, out[i].type == "bool" ? "%d" : "%f");
  }
  auto in = chunks("zt84-panel-in.xml", sep);
  EXPECT_EQ(sep, std::string(1, kSeparator));
  ASSERT_EQ(in.size(), ReplyEncoder::paths().size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(in[i].node, ReplyEncoder::paths()[i]);
    EXPECT_EQ(in[i].format, in[i].type == "bool" ? "%d" : "%.3f");
  }
}

TEST(Receiver, BadAddressesAreClearErrors) {
  EXPECT_THROW(Receiver(0, "not-an-address"), std::runtime_error);
  EXPECT_THROW(Receiver(0, "192.0.2.1"), std::runtime_error);  // not this machine's
  Receiver a(0);
  EXPECT_THROW(Receiver(a.port()), std::runtime_error);  // taken
}

}  // namespace
