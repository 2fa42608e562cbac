// The airspeed indicator, driven through the host.

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "gauge_test.h"
#include "zt84/records.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

enum Element { kDial = 1, kDayIndex, kLitIndex, kDayMaximum, kLitMaximum, kDayAirspeed, kLitAirspeed };
// Image 0 of the lighting icon is the lit dial; image 1 the black pixel that lets the day dial show.
const zt84test::LightingBranches kBranches = {.day = {kDayIndex, kDayMaximum, kDayAirspeed},
                                              .lit = {kLitIndex, kLitMaximum, kLitAirspeed},
                                              .icon = kDial,
                                              .icon_day = 1,
                                              .icon_lit = 0};

constexpr uint32_t kSetIndex = 66037;
constexpr double kPerKnot = 128;  // token 63 is in 1/128 knot

// Degrees clockwise from +x of the direction from the needles' pivot (101, 102) to a point.
double direction_to(int x, int y) {
  double d = std::atan2(y - 102.0, x - 101.0) * 180 / M_PI;
  return d < 0 ? d + 360 : d;
}

// The direction a fraction t of the way from one direction to another, along the shorter arc.
double between(double from, double to, double t) {
  double d = from + t * std::remainder(to - from, 360.0);
  return d < 0 ? d + 360 : (d >= 360 ? d - 360 : d);
}

class AirspeedTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("airspeed");
  }
  json elements() { return gauge_dump(*gauge)["elements"]; }
  void power(bool on) { block().set(zt::field::bus_powered, on ? 1 : 0); }
  // Enough frames for any needle to reach its value at its rate limit.
  json settled() {
    host->frame(80);
    return elements();
  }
  json events() { return gauge_dump(*gauge)["events"]; }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(AirspeedTest, DescribesItself) {
  json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "350 KTS Airspeed Indicator");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 57);
  EXPECT_EQ(g["size"], json({204, 204}));
  // Every needle turns about 101, 102.
  const zt84test::ElementRow rows[] = {
      {"static", 0x1000, 0, 0, 0x1, 0},        {"icon", 0x1010, 0, 0, 0x7, 1},
      {"needle", 0x1300, 101, 102, 0x83, 2},   {"needle", 0x1300, 101, 102, 0x40000087, 3},
      {"needle", 0x1200, 101, 102, 0x83, 4},   {"needle", 0x1200, 101, 102, 0x40000087, 5},
      {"needle", 0x1100, 101, 102, 0x83, 6},   {"needle", 0x1100, 101, 102, 0x40000087, 7}};
  zt84test::expect_elements(g["elements"], rows);

  const zt84test::AreaRow areas[] = {{"parent", 0, 0, 204, 204, -1, 0xAB02},
                                      {"child", 1, 164, 20, 28, 2, 0, 0x20200000, 0, true},
                                      {"child", 21, 164, 20, 28, 1, 0, 0x20200000, 0, true}};
  zt84test::expect_areas(g["areas"], areas);
}

TEST_F(AirspeedTest, AirspeedNeedleFollowsTheCalibratedDial) {
  power(true);
  const double at_100 = direction_to(180, 88), at_110 = direction_to(182, 104);
  struct Case {
    double knots, value, angle;
  };
  const Case cases[] = {
      {0, 0, direction_to(101, 21)},
      {50, 50, direction_to(129, 26)},
      {100, 100, at_100},
      {105, 105, between(at_100, at_110, 0.5)},  // the needle passes 0 degrees between these rows
      {102.5, 102.5, between(at_100, at_110, 0.25)},
      {110, 110, at_110},
      {235, 235, between(direction_to(51, 167), direction_to(45, 161), 0.5)},
      {350, 350, direction_to(51, 38)},
      {420, 350, direction_to(51, 38)},
      {-30, 0, direction_to(101, 21)},
      {kInf, 350, direction_to(51, 38)},
      {-kInf, 0, direction_to(101, 21)},
      {kNaN, 0, direction_to(101, 21)},
      {1e300, 350, direction_to(51, 38)},
  };
  for (const Case& c : cases) {
    host->set_variable(61, c.knots);
    json e = settled();
    for (int needle : {kDayAirspeed, kLitAirspeed}) {
      EXPECT_DOUBLE_EQ(e[needle]["value"].get<double>(), c.value) << c.knots;
      EXPECT_NEAR(e[needle]["angle"].get<double>(), c.angle, 1e-9) << c.knots;
    }
  }
  // The midpoint between the 100 and 110 kt rows lies just below 0 degrees.
  EXPECT_GT(between(at_100, at_110, 0.5), 355);
}

TEST_F(AirspeedTest, MaximumSpeedAndIndexNeedlesUseTheirTables) {
  power(true);
  struct Case {
    double maximum_units, maximum_value, maximum_angle;
    double index, index_value, index_angle;
  };
  const Case cases[] = {
      {230 * kPerKnot, 230 * kPerKnot, direction_to(51, 167), 120, 120, direction_to(190, 124)},
      {105 * kPerKnot, 105 * kPerKnot, between(direction_to(180, 88), direction_to(182, 104), 0.5), 105, 105,
       between(direction_to(191, 86), direction_to(192, 105), 0.5)},
      {44800, 44800, direction_to(51, 38), 350, 350, direction_to(46, 32)},
      {60000, 44800, direction_to(51, 38), 351, 350, direction_to(46, 32)},
      {1e12, 44800, direction_to(51, 38), kInf, 350, direction_to(46, 32)},
      {-1, 0, direction_to(101, 21), -10, 0, direction_to(101, 11)},
  };
  for (const Case& c : cases) {
    host->set_variable(63, c.maximum_units);
    host->set_variable(116, c.index);
    json e = settled();
    for (int needle : {kDayMaximum, kLitMaximum}) {
      EXPECT_DOUBLE_EQ(e[needle]["value"].get<double>(), c.maximum_value) << c.maximum_units;
      EXPECT_NEAR(e[needle]["angle"].get<double>(), c.maximum_angle, 1e-9) << c.maximum_units;
    }
    for (int needle : {kDayIndex, kLitIndex}) {
      EXPECT_DOUBLE_EQ(e[needle]["value"].get<double>(), c.index_value) << c.index;
      EXPECT_NEAR(e[needle]["angle"].get<double>(), c.index_angle, 1e-9) << c.index;
    }
  }
}

TEST_F(AirspeedTest, WithoutBusPowerTheAirspeedReadsZeroAndTheMaximumSpeedHolds) {
  struct Step {
    bool powered;
    double knots, maximum_units;
    double airspeed_shown, maximum_shown;
  };
  const Step steps[] = {
      {false, 150, 200 * kPerKnot, 0, 200 * kPerKnot},    // the first value is taken without power
      {false, 150, 250 * kPerKnot, 0, 200 * kPerKnot},    // then held
      {true, 150, 250 * kPerKnot, 150, 250 * kPerKnot},   // power on: both follow
      {true, 160, 50000, 160, 44800},                     // limited to 350 kt
      {false, 160, 100 * kPerKnot, 0, 44800},             // power off: held at the limit
      {true, 90, 0, 90, 0},                               // a powered 0 leaves nothing held ...
      {false, 90, 180 * kPerKnot, 0, 180 * kPerKnot},     // ... so the next value is taken again
      {false, 90, 190 * kPerKnot, 0, 180 * kPerKnot},
  };
  for (const Step& s : steps) {
    power(s.powered);
    host->set_variable(61, s.knots);
    host->set_variable(63, s.maximum_units);
    json e = settled();
    for (int needle : {kDayAirspeed, kLitAirspeed})
      EXPECT_EQ(e[needle]["value"].get<double>(), s.airspeed_shown) << s.powered << " " << s.knots;
    for (int needle : {kDayMaximum, kLitMaximum})
      EXPECT_EQ(e[needle]["value"].get<double>(), s.maximum_shown) << s.powered << " " << s.maximum_units;
  }
  // Any non-zero bus word counts as powered.
  block().set(zt::field::bus_powered, -7);
  host->set_variable(61, 120);
  EXPECT_EQ(settled()[kDayAirspeed]["value"], 120.0);
}

TEST_F(AirspeedTest, NeedlesTurnNoFasterThanTheirRateLimits) {
  power(true);
  struct Case {
    int needle;
    int32_t token;
    double from, to, limit;
  };
  // Each needle turns clockwise toward its new value by at most its limit per frame.
  const Case cases[] = {
      {kDayAirspeed, 61, 0, 150, 10},
      {kLitAirspeed, 61, 0, 150, 10},
      {kDayMaximum, 63, 100 * kPerKnot, 150 * kPerKnot, 5},
      {kLitMaximum, 63, 100 * kPerKnot, 150 * kPerKnot, 5},
  };
  for (const Case& c : cases) {
    host->set_variable(c.token, c.from);
    json e = settled();
    const double start = e[c.needle]["angle"].get<double>();
    host->set_variable(c.token, c.to);
    host->frame();
    const double target = direction_to(154, 164);
    double turn = std::remainder(target - start, 360.0);
    ASSERT_GT(turn, 3 * c.limit) << c.needle;
    for (int k = 1; k * c.limit < turn; ++k) {
      EXPECT_NEAR(elements()[c.needle]["angle"].get<double>(), between(start, start + c.limit, k), 1e-9)
          << c.needle << " frame " << k;
      host->frame();
    }
    EXPECT_NEAR(elements()[c.needle]["angle"].get<double>(), target, 1e-9) << c.needle;
    // The value itself is shown at once; only the needle's turn lags.
    EXPECT_DOUBLE_EQ(elements()[c.needle]["value"].get<double>(), c.to);
  }
  // The index needle has no limit: it turns from 0 to 150 kt in one frame.
  host->set_variable(116, 0);
  host->frame();
  host->set_variable(116, 150);
  host->frame();
  EXPECT_NEAR(elements()[kDayIndex]["angle"].get<double>(), direction_to(160, 171), 1e-9);
}

// A needle turns along its scale, by at most its limit a frame, always the scale's way from the old
// value to the new one: never backwards through the dial's empty sector between 350 and 0 kt.
TEST_F(AirspeedTest, NeedlesTurnAlongTheScaleNeverThroughTheEmptySector) {
  struct Case {
    int needle;
    int32_t token;
    double per_knot;       // the token's units a knot
    double limit;          // degrees a frame; 0: none
    double from, to;       // knots
    bool power_returns;    // `to` is set without bus power (the needle at 0), then power returns
  };
  const Case cases[] = {
      {kDayAirspeed, 61, 1, 10, 0, 300, false},
      {kLitAirspeed, 61, 1, 10, 300, 100, false},
      {kDayAirspeed, 61, 1, 10, 350, 0, false},
      {kDayAirspeed, 61, 1, 10, 0, 250, true},
      {kDayMaximum, 63, kPerKnot, 5, 0, 300, false},
      {kLitMaximum, 63, kPerKnot, 5, 300, 100, false},
      {kDayIndex, 116, 1, 0, 0, 300, false},
      {kDayIndex, 116, 1, 0, 300, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "needle " << c.needle << ": " << c.from << " to " << c.to << " kt"
                                    << (c.power_returns ? " as power returns" : ""));
    // The empty sector lies between the directions of 350 kt and 0 kt, clockwise.
    const bool index = c.needle == kDayIndex;
    const double sector_from = index ? direction_to(46, 32) : direction_to(51, 38);
    const double sector_to = index ? direction_to(101, 11) : direction_to(101, 21);
    power(true);
    host->set_variable(c.token, c.from * c.per_knot);
    double angle = settled()[c.needle]["angle"].get<double>();
    if (c.power_returns) {
      power(false);
      host->set_variable(c.token, c.to * c.per_knot);
      angle = settled()[c.needle]["angle"].get<double>();
      power(true);
    } else {
      host->set_variable(c.token, c.to * c.per_knot);
    }
    const double clockwise = c.to > (c.power_returns ? 0 : c.from) ? 1 : -1;
    double turned = 0;
    int frames = 0;
    for (; frames < 200; ++frames) {
      host->frame();
      double next = elements()[c.needle]["angle"].get<double>();
      double step = std::remainder(next - angle, 360.0);
      if (std::fabs(step) < 1e-9) break;
      // A needle without a limit jumps to its value in one frame; one with a limit turns.
      if (c.limit > 0) {
        EXPECT_LE(std::fabs(step), c.limit + 1e-9) << "frame " << frames;
        EXPECT_GT(step * clockwise, 0) << "frame " << frames << " turns against the scale";
      }
      EXPECT_FALSE(next > sector_from + 1e-6 && next < sector_to - 1e-6) << "frame " << frames << " shows " << next;
      turned += step;
      angle = next;
    }
    // Arrived, the long way round where the scale goes that way: 0 to 300 kt is most of a turn.
    EXPECT_LT(frames, 200);
    if (c.limit == 0) {
      EXPECT_EQ(frames, 1);
    }
    if (c.limit > 0 && std::fabs(c.to - (c.power_returns ? 0 : c.from)) >= 250) {
      EXPECT_GT(std::fabs(turned), 200);
    }
  }
}

TEST_F(AirspeedTest, IndexKnobStepsTenKnotsWithinTheDial) {
  struct Case {
    double index;
    bool up;
    std::vector<std::pair<uint32_t, uint32_t>> sent;
  };
  const Case cases[] = {
      {120, true, {{kSetIndex, 130}}},  {120, false, {{kSetIndex, 110}}}, {340, true, {{kSetIndex, 350}}},
      {340.9, true, {{kSetIndex, 350}}}, {341, true, {}},                   {349, true, {}},
      {350, true, {}},                   {350, false, {{kSetIndex, 340}}},  {10, false, {{kSetIndex, 0}}},
      {10.7, false, {{kSetIndex, 0}}},   {9.9, false, {}},                  {9, false, {}},
      {0, false, {}},                    {0, true, {{kSetIndex, 10}}},      {kNaN, true, {{kSetIndex, 10}}},
      {kNaN, false, {}},                 {kInf, true, {}},                  {kInf, false, {{kSetIndex, 2147483637u}}},
      {-kInf, false, {}},                {-25, true, {{kSetIndex, static_cast<uint32_t>(-15)}}},
  };
  for (bool held : {false, true}) {
    for (const Case& c : cases) {
      // The knob looks the index up at the click: no frame runs in between.
      host->set_variable(116, c.index);
      const int x = c.up ? 30 : 10, y = 178;
      host->mouse(*gauge, x, y, zt::kMouseRelease);  // each case starts with the button up
      EXPECT_TRUE(host->mouse(*gauge, x, y, held ? zt::kMouseRepeat : zt::kMousePress));
      json expected = json::array();
      // The dump shows the 32-bit values as signed numbers.
      for (auto [id, value] : c.sent) expected.push_back({id, static_cast<int32_t>(value)});
      EXPECT_EQ(events(), expected) << c.index << (c.up ? " up" : " down") << (held ? " held" : "");
    }
  }
}

TEST_F(AirspeedTest, LightingSwapsTheNeedlesAndTheDial) {
  const zt84test::LightingStep steps[] = {{0, false}, {1, true},   {0.5, false}, {2, true},    {1, true},
                                          {-1, true}, {-0.9, false}, {kNaN, false}, {kInf, true}, {0, false}};
  expect_lighting_walk(*gauge, kBranches, steps);
}

TEST_F(AirspeedTest, AReinstalledGaugeShowsTheLightingAtOnce) { expect_lighting_after_reinstall(*gauge, kBranches); }

TEST_F(AirspeedTest, FailuresFreezeTheSpeedNeedlesAndZeroTheLightingIcon) {
  power(true);
  host->set_variable(61, 120);
  host->set_variable(63, 200 * kPerKnot);
  settled();
  for (int key : {3, 6}) {
    host->set_failure(key, true);
    host->set_variable(61, 160);
    host->set_variable(63, 220 * kPerKnot);
    host->set_variable(116, 90);
    json e = settled();
    for (int n : {kDayAirspeed, kLitAirspeed}) EXPECT_EQ(e[n]["value"], 120.0) << key;
    for (int n : {kDayMaximum, kLitMaximum}) EXPECT_EQ(e[n]["value"], 200 * kPerKnot) << key;
    for (int n : {kDayIndex, kLitIndex}) EXPECT_EQ(e[n]["value"], 90.0) << key;  // no failure rows
    host->set_failure(key, false);
    e = settled();
    EXPECT_EQ(e[kDayAirspeed]["value"], 160.0) << key;
    EXPECT_EQ(e[kDayMaximum]["value"], 220 * kPerKnot) << key;
    host->set_variable(61, 120);
    host->set_variable(63, 200 * kPerKnot);
    settled();
  }
  // 20 sets the lighting icon's value to 0, the lit dial's image; the needles stay as lit.
  host->set_failure(20, true);
  host->frame();
  json e = elements();
  EXPECT_EQ(e[kDial]["image"], 0);
  EXPECT_EQ(e[kDayAirspeed]["drawn"], true);
}

}  // namespace
