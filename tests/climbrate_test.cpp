// The vertical speed indicator, driven through the host.

#include <cmath>
#include <limits>
#include <string>

#include "gauge_test.h"

namespace {

using zt84test::GaugeTest;

// Element indices in the dump: 0 is the static face, 1 the lighting icon, 2 and 3 the two needles.
constexpr int kDial = 1, kDayNeedle = 2, kLitNeedle = 3;
// 1 ft/min is 0.3048/60 m/s, so it is 256 × 0.00508 = 1.30048 units; for example, 1000 ft/min is a
// token value of 1300.48.
constexpr double kUnitsPerFpm = 256 * 0.3048 / 60;  // token 65 is in 1/256 m/s

// Angle of the line from the pivot at (72, 72) to a dial point. Screen y grows downward, so the
// angle runs clockwise. Negative results are moved into [0, 360): (72, 0) gives -90, which becomes
// 270.
double direction_to(int x, int y) {
  double d = std::atan2(y - 72.0, x - 72.0) * 180 / M_PI;
  return d < 0 ? d + 360 : d;
}

class ClimbrateTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("climbrate");
  }
  // Sets token 65 and runs one frame so the gauge reads it. Only the day needle is returned, so
  // callers see the unlit branch.
  nlohmann::json at_speed(double token_value) {
    host->set_variable(65, token_value);
    host->frame();
    return element(*gauge, kDayNeedle);
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(ClimbrateTest, DescribesItself) {
  nlohmann::json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Vertical Speed Indicator");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], nlohmann::json({147, 147}));
  ASSERT_EQ(g["areas"].size(), 1u);
  EXPECT_EQ(g["areas"][0]["help_id"], 0xAB76);
  EXPECT_EQ(g["areas"][0]["box"], nlohmann::json({0, 0, 147, 147}));
  std::vector<std::string> kinds;
  for (auto& e : g["elements"]) kinds.push_back(e["kind"]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"static", "icon", "needle", "needle"}));
}

TEST_F(ClimbrateTest, NeedleFollowsTheCalibratedDial) {
  struct Case {
    double fpm;
    double expected_angle;
  };
  const double between_100_and_300 = [] {
    // 200 ft/min lies half way between the rows at (12, 67) and (14, 58).
    double a = direction_to(12, 67), b = direction_to(14, 58);
    return a + (b - a) / 2;
  }();
  // Speeds past ±4000 ft/min expect the same angle as ±4000, because the needle stops at the ends
  // of the scale.
  const Case cases[] = {
      {2000, direction_to(67, 12)},  {0, direction_to(11, 71)},     {-1000, direction_to(28, 112)},
      {200, between_100_and_300},    {4000, direction_to(133, 63)}, {6000, direction_to(133, 63)},
      {-4000, direction_to(133, 80)}, {-9000, direction_to(133, 80)},
  };
  for (const Case& c : cases) {
    nlohmann::json needle = at_speed(c.fpm * kUnitsPerFpm);
    EXPECT_NEAR(needle["value"].get<double>(), std::clamp(c.fpm, -4000.0, 4000.0), 1e-6) << c.fpm;
    EXPECT_NEAR(needle["angle"].get<double>(), c.expected_angle, 1e-6) << c.fpm;
  }
}

TEST_F(ClimbrateTest, AbsurdSpeedsHoldTheEndsOrZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double raw;
    double fpm;
  } cases[] = {{1e300, 4000}, {-1e300, -4000}, {inf, 4000}, {-inf, -4000}, {std::nan(""), 0}};
  // The comparison is exact, so NaN must read exactly 0, not something merely near it.
  for (const auto& c : cases) EXPECT_EQ(at_speed(c.raw)["value"].get<double>(), c.fpm) << c.raw;
}

// The gauge is lit exactly when the whole-number lighting value is non-zero: the lit needle and
// the lit dial show together, and the day needle shows alone otherwise.
class ClimbrateLightingTest : public ClimbrateTest {
 protected:
  // The day needle is drawn while unlit and the lit needle while lit. The icon shows image 0 by
  // day and image 1 when lit.
  static inline const zt84test::LightingBranches kBranches = {
      .day = {kDayNeedle}, .lit = {kLitNeedle}, .icon = kDial, .icon_day = 0, .icon_lit = 1};
  // The needle that is drawn reads the speed; its hidden twin rests at 0.
  static void expect_needles(const nlohmann::json& el, bool lit) {
    int shown = lit ? kLitNeedle : kDayNeedle, rest = lit ? kDayNeedle : kLitNeedle;
    EXPECT_NEAR(el[shown]["value"].get<double>(), 1000, 1e-9);
    EXPECT_EQ(el[rest]["value"].get<double>(), 0);
  }
  void SetUp() override {
    ClimbrateTest::SetUp();
    // Every lighting test runs at 1000 ft/min, which is the value expect_needles checks on the
    // drawn needle.
    host->set_variable(65, 1000 * kUnitsPerFpm);
  }
};

TEST_F(ClimbrateLightingTest, LitExactlyWhileTheWholeNumberIsNonZero) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  // The whole number is the value truncated toward zero: 0.5 and -0.9 stay unlit, while -1, 3.7
  // and infinity light the gauge, and NaN counts as 0. Repeated steps check that an unchanged
  // value keeps its branch.
  const zt84test::LightingStep steps[] = {{0.5, false}, {1, true},    {1, true},   {0, false},    {2, true},
                                          {1, true},    {0.5, false}, {-1, true},  {-0.9, false}, {nan, false},
                                          {inf, true},  {3.7, true},  {0, false},  {0, false}};
  expect_lighting_walk(*gauge, kBranches, steps, expect_needles);
}

// Besides a kill while lit, this gauge is killed unlit and has the lighting set before its install.
TEST_F(ClimbrateLightingTest, AReinstalledGaugeShowsTheRightBranchAtOnce) {
  expect_lighting_after_reinstall(*gauge, kBranches, expect_needles);
  struct Case {
    double before_kill, after_install;
    bool lit;
  };
  // Each case pairs a lighting value at kill time with a different one set before install. The new
  // value must decide the branch in the first frame.
  for (const Case& c : {Case{2, 1, true}, Case{1, 1, true}, Case{1, 0.5, false}, Case{0, 1, true},
                        Case{0, 0, false}}) {
    SCOPED_TRACE("lighting " + std::to_string(c.before_kill) + " then " + std::to_string(c.after_install));
    // Variable 10 carries the lighting value.
    host->set_variable(10, c.before_kill);
    host->frame();
    host->kill(*gauge);
    host->set_variable(10, c.after_install);
    host->install(*gauge);
    host->frame();
    nlohmann::json el = gauge_dump(*gauge)["elements"];
    zt84test::expect_branch(el, kBranches, c.lit);
    expect_needles(el, c.lit);
  }
}

TEST_F(ClimbrateTest, FailuresActOnTheirElements) {
  host->set_variable(65, 1500 * kUnitsPerFpm);
  // Lit, so the lit needle is the one drawn and the one checked below.
  host->set_variable(10, 1);
  host->frame();
  // 19 freezes the needles where they are.
  host->set_failure(19, true);
  host->set_variable(65, -500 * kUnitsPerFpm);
  host->frame();
  // The speed is now -500 ft/min, but the frozen needle keeps reading 1500.
  EXPECT_NEAR(element(*gauge, kLitNeedle)["value"].get<double>(), 1500, 1e-9);
  host->set_failure(19, false);
  // 3 sets the needles to 0; 20 sets the lighting icon to 0.
  host->set_failure(3, true);
  host->set_failure(20, true);
  host->frame();
  EXPECT_EQ(element(*gauge, kLitNeedle)["value"], 0.0);
  // The needle zeroed by failure 3 points at the same mark as 0 ft/min does.
  EXPECT_NEAR(element(*gauge, kLitNeedle)["angle"].get<double>(), direction_to(11, 71), 1e-9);
  EXPECT_EQ(element(*gauge, kDial)["image"], 0);
  host->set_failure(3, false);
  host->frame();
  // Failure 19 was already cleared, so once 3 is cleared the needle follows the current speed
  // again.
  EXPECT_NEAR(element(*gauge, kLitNeedle)["value"].get<double>(), -500, 1e-9);
}

}  // namespace
