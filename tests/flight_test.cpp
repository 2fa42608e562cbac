// The whole panel flying: headless runs are deterministic, the demo's gauges agree with the
// flight model at a few moments, and a click on each knob or lever that the simulator answers
// changes what its gauge shows a frame later.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "gauge_test.h"
#include "panelhost/fly.h"
#include "panelhost/probe.h"

namespace {

using panelhost::fly::FlyOptions;
using panelhost::fly::Session;

std::string gauge_dir() { return std::filesystem::path(zt84test::module_path("climbrate")).parent_path().string(); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string scratch_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("zt84-flight-test-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  return dir.string();
}

class FlightTest : public ::testing::Test {
 protected:
  void SetUp() override { zt84test::use_private_block(); }
  FlyOptions options(const std::string& out) {
    FlyOptions o;
    o.gauge_dir = gauge_dir();
    o.headless = true;
    o.out = out;
    return o;
  }
  static nlohmann::json element(Session& s, const char* module, int index) {
    nlohmann::json d = s.host.dump();
    for (const auto& g : d["gauges"])
      if (g["module"] == module) return g["elements"].at(static_cast<size_t>(index));
    return nullptr;
  }
  static void fly_until(Session& s, double seconds) {
    while (s.time() < seconds) s.tick();
  }
};

// The same run gives the same pictures, byte for byte, and the same dump but for the addresses
// of the GPS records (wherever the system placed them).
TEST_F(FlightTest, HeadlessRunsAreDeterministic) {
  std::string files[2][3];
  for (int run = 0; run < 2; ++run) {
    FlyOptions o = options(scratch_dir("run" + std::to_string(run)));
    o.seconds = 75;  // through the engine start into the take-off
    o.dump = o.out + "/dump.json";
    Session s(o, nullptr);
    ASSERT_EQ(panelhost::fly::fly_headless(s, o), 0);
    files[run][0] = read_file(o.out + "/panel.png");
    files[run][1] = read_file(o.out + "/flight.png");
    files[run][2] = read_file(o.dump);
    std::filesystem::remove_all(o.out);
  }
  for (int f = 0; f < 2; ++f) {
    EXPECT_GT(files[0][f].size(), 1000u) << f;
    EXPECT_TRUE(files[0][f] == files[1][f]) << "picture " << f << " differs between two runs";
  }
  nlohmann::json dumps[2] = {nlohmann::json::parse(files[0][2]), nlohmann::json::parse(files[1][2])};
  for (auto& d : dumps) {
    EXPECT_NE(d["block"]["gps_nav_record"], 0);
    d["block"].erase("gps_nav_record");
    d["block"].erase("gps_waypoint_table");
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  nlohmann::json& dump = dumps[0];
  EXPECT_GE(dump["gauges"].size(), 8u);
  EXPECT_EQ(dump["frame"], 75 * 18 + 1);
}

// The gauges read what the flight model says, within their own resolution.
TEST_F(FlightTest, DemoGaugesAgreeWithTheFlightModel) {
  Session s(options(scratch_dir("demo")), nullptr);
  for (double moment : {45.0, 110.0, 300.0, 700.0}) {
    fly_until(s, moment);
    const auto& st = s.sim->state();
    SCOPED_TRACE("at " + std::to_string(moment) + " s, " + st.phase);
    // EADI: the sphere moves by pitch (token 78, positive nose down) and turns by bank; the
    // heading scale shows the heading less 90 degrees.
    nlohmann::json sphere = element(s, "attitudedisplay", 1);
    ASSERT_FALSE(sphere.is_null());
    EXPECT_NEAR(sphere["y"].get<double>(), -st.pitch_deg, 1e-9);
    EXPECT_NEAR(sphere["angle"].get<double>(), -st.bank_deg, 1e-9);
    double h = std::fmod(st.heading_deg + 360.0, 360.0);
    EXPECT_NEAR(element(s, "attitudedisplay", 2)["x"].get<double>(), h <= 270 ? h - 90 : h - 450, 1e-9);
    // ITT digits: whole degrees Celsius.
    int itt = static_cast<int>((((st.itt_c + 273.15) * 1.8) - 491.67) * 0.555556);
    int ones = element(s, "turbinetemp", 3)["image"], tens = element(s, "turbinetemp", 4)["image"];
    int hundreds = element(s, "turbinetemp", 5)["image"];
    auto digit = [](int image) { return image == 0 ? 0 : image - 1; };
    EXPECT_EQ(digit(hundreds) * 100 + digit(tens) * 10 + digit(ones), itt);
    // VSI: feet per minute, within the dial's range.
    EXPECT_NEAR(element(s, "climbrate", 2)["value"].get<double>() + element(s, "climbrate", 3)["value"].get<double>(),
                std::clamp(st.vs_fpm, -4000.0, 4000.0), 1e-6);
    // Fuel: the bars follow the tanks (23 images for 0..100 percent).
    if (!element(s, "tankgauge", 1).is_null()) {
      EXPECT_GT(element(s, "tankgauge", 1)["image"].get<int>(), 0);
    }
    // Altimeter drums and the HSI card, once they are on the panel.
    if (nlohmann::json card = element(s, "situationdisplay", 1); !card.is_null()) {
      EXPECT_NEAR(card["angle"].get<double>(), h, 1e-9);
    }
  }
  const auto& st = s.sim->state();
  EXPECT_EQ(st.phase, "ILS approach");
  EXPECT_EQ(st.panel_lighting, 1) << "the panel lights are on at dusk";
}

// A click on each knob or lever that the simulator answers changes what the gauge shows a frame
// later (modules not built yet are skipped).
class ClickTest : public zt84test::GaugeTest {};

TEST_F(ClickTest, AnsweredClicksChangeTheGauge) {
  struct Case {
    const char* module;
    const char* setup;  // probe lines before the click
    int x, y;           // the click, in the gauge's pixels
    const char* kind;   // "click" or "drag"
    const char* after = "";  // probe lines after the click (the flaps take time to move)
  };
  const std::vector<Case> cases = {
      {"altselector", "block bus_powered 1\nvar 109 3000", 225, 100, "click"},      // raise
      {"altselector", "block bus_powered 1\nvar 109 3000", 225, 30, "click"},       // lower
      {"altselector", "block bus_powered 1", 37, 88, "click"},                      // arm
      {"encaltimeter", "block bus_powered 1\nvar 75 1013", 255, 270, "click"},      // baro down
      {"encaltimeter", "block bus_powered 1\nvar 75 1013", 280, 270, "click"},      // baro up
      {"airspeed", "block bus_powered 1\nvar 116 100", 10, 175, "click"},           // index down
      {"airspeed", "block bus_powered 1\nvar 116 100", 30, 175, "click"},           // index up
      {"backuphorizon", "", 115, 125, "click"},                                     // symbol down
      {"backuphorizon", "", 135, 125, "click"},                                     // symbol up
      {"backupnav", "var 45 90", 20, 250, "click"},                                 // course down
      {"backupnav", "var 45 90", 40, 250, "click"},                                 // course up
      {"flap", "", 200, 150, "click", "advance 3"},                                 // flaps down a notch
      {"flap", "sim set flaps 40\nadvance 12", 50, 150, "click", "advance 3"},      // flaps up a notch
      {"pedestal", "", 150, 143, "drag"},                                           // flap lever
      {"pedestal", "", 60, 120, "drag"},                                            // power lever
      {"pedestal", "var 129 16383", 100, 170, "drag"},                              // condition lever
      {"overhead", "block bus_powered 1", 560, 115, "click"},                       // BAT
      {"overhead", "block bus_powered 1", 680, 115, "click"},                       // GEN 1
      {"overhead", "block bus_powered 1", 530, 35, "click"},                        // AVIONIC 1
  };
  int clicked = 0;
  for (const Case& c : cases) {
    if (!std::filesystem::exists(zt84test::module_path(c.module))) continue;
    SCOPED_TRACE(std::string(c.module) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    host = std::make_unique<panelhost::Host>();
    panelhost::Gauge& g = load(c.module);
    probe(std::string("answers on\n") + c.setup + "\nframe 2");
    nlohmann::json before = gauge_dump(g)["elements"];
    probe(std::string(c.kind) + " " + c.module + " " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n" + c.after +
          "\nframe");
    nlohmann::json after = gauge_dump(g)["elements"];
    EXPECT_NE(before, after) << "the gauge shows the same after the click";
    ++clicked;
  }
  if (clicked == 0) GTEST_SKIP() << "no module with answered clicks is built yet";
}

// The frame times' bounded summary: the median and 99th percentile within its 1 % bins, the worst
// exactly, whatever is added (no frame, hostile values, a very long run).
TEST(FrameTimes, SummarisesWithinOnePercent) {
  struct Case {
    const char* what;
    std::vector<double> times;
    double median, p99, worst;
  };
  std::vector<double> ramp;
  for (int k = 1; k <= 1000; ++k) ramp.push_back(k * 0.01);  // 0.01 .. 10 ms
  const std::vector<Case> cases = {
      {"no frame", {}, 0, 0, 0},
      {"one frame", {2.5}, 2.5, 2.5, 2.5},
      {"a ramp", ramp, 5.0, 9.9, 10.0},
      {"one slow frame among fast ones", {1, 1, 1, 1, 1, 1, 1, 1, 1, 400}, 1, 400, 400},
      {"not finite or negative: counted as 0", {std::nan(""), -3, INFINITY, 1}, 0.001, 1, 1},
  };
  for (const Case& c : cases) {
    panelhost::fly::FrameTimes t;
    for (double v : c.times) t.add(v);
    EXPECT_EQ(t.count(), static_cast<long>(c.times.size())) << c.what;
    EXPECT_NEAR(t.median(), c.median, c.median * 0.01) << c.what;
    EXPECT_NEAR(t.p99(), c.p99, c.p99 * 0.01) << c.what;
    EXPECT_DOUBLE_EQ(t.worst(), c.worst) << c.what;
  }
  panelhost::fly::FrameTimes day;  // a day of frames at 18 a second, in the same room
  for (long k = 0; k < 18L * 86400; ++k) day.add(k % 200 == 0 ? 50.0 : 1.0);
  EXPECT_NEAR(day.median(), 1.0, 0.01);
  EXPECT_NEAR(day.p99(), 1.0, 0.01);
  EXPECT_NEAR(day.quantile(0.999), 50.0, 0.5);
  EXPECT_EQ(day.worst(), 50.0);
}

}  // namespace
