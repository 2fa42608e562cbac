// The stand-by VOR indicator, driven through the host.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gauge_test.h"
#include "panelhost/render.h"
#include "zt84/records.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

enum Element {
  kFace = 0,
  kLighting,
  kDayCard,
  kDayToFrom,
  kDayGlideSlope,
  kDayDeviationNeedle,
  kDayGlideSlopeNeedle,
  kLitCard,
  kLitToFrom,
  kLitGlideSlope,
  kLitDeviationNeedle,
  kLitGlideSlopeNeedle,
  kElementCount
};
const zt84test::LightingBranches kBranches = {
    .day = {kDayCard, kDayToFrom, kDayGlideSlope, kDayDeviationNeedle, kDayGlideSlopeNeedle},
    .lit = {kLitCard, kLitToFrom, kLitGlideSlope, kLitDeviationNeedle, kLitGlideSlopeNeedle},
    .subtrees = true};

double direction(int px, int py, int x, int y) {
  double d = std::atan2(y - py, x - px) * 180 / M_PI;
  return d < 0 ? d + 360 : d;
}
double deviation_to(int x, int y) { return direction(127, 65, x, y); }
double glide_slope_to(int x, int y) { return direction(50, 130, x, y); }

// The direction a fraction t of the way from one direction to another, along the shorter arc.
double between(double from, double to, double t) {
  double d = from + t * std::remainder(to - from, 360.0);
  return d < 0 ? d + 360 : (d >= 360 ? d - 360 : d);
}

class BackupNavTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("backupnav");
  }
  json elements() { return gauge_dump(*gauge)["elements"]; }
  json run() {
    host->frame();
    return elements();
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(BackupNavTest, DescribesItself) {
  json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Stand By VOR 1");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], json({256, 256}));
  // No branch hidden before the first frame.
  const zt84test::ElementRow rows[kElementCount] = {
      {"static", 0x1103, 0, 0, 0x1, 0},      {"icon", 0x1405, 0, 0, 0x3, 1},     {"sprite", 0x1100, 0, 0, 0x3, 2},
      {"icon", 0x1220, 113, 176, 0x3, 3},    {"icon", 0x1300, 166, 109, 0x3, 4}, {"needle", 0x1170, 127, 65, 0x82, 5},
      {"needle", 0x1150, 50, 130, 0x82, 6},  {"sprite", 0x1400, 0, 0, 0x7, 2},   {"icon", 0x1220, 113, 176, 0x7, 3},
      {"icon", 0x1300, 166, 109, 0x7, 4},    {"needle", 0x1170, 127, 65, 0x86, 5}, {"needle", 0x1150, 50, 130, 0x86, 6}};
  zt84test::expect_elements(g["elements"], rows);

  // The knob's halves reach below the face, as the panel has them.
  const zt84test::AreaRow areas[] = {{"parent", 0, 0, 256, 256, -1, 43890},
                                      {"child", 16, 240, 16, 32, 2, 0, 0x20200000, 65662, false},
                                      {"child", 32, 240, 16, 32, 1, 0, 0x20200000, 65663, false}};
  zt84test::expect_areas(g["areas"], areas);
}

TEST_F(BackupNavTest, KillEndsTheElementsBeforeTheMouseAreasAndInstallsAgain) {
  using Trace = std::vector<std::string>;
  gauge->trace.clear();
  host->kill(*gauge);
  EXPECT_EQ(gauge->trace, (Trace{"kill_elements", "unregister_mouse_areas"}));
  EXPECT_FALSE(host->mouse(*gauge, 20, 250, zt::kMousePress));
  host->install(*gauge);
  host->set_variable(45, 90);
  EXPECT_EQ(run()[kDayCard]["angle"], 90.0);
  EXPECT_TRUE(host->mouse(*gauge, 20, 250, zt::kMousePress));
}

TEST_F(BackupNavTest, LightingShowsOneBranch) {
  const zt84test::LightingStep steps[] = {{0, false},   {0.5, false},  {1, true},      {1.7, true}, {-2, true},
                                          {0.2, false}, {kNaN, false}, {-kInf, true}, {0, false}};
  expect_lighting_walk(*gauge, kBranches, steps);
}

TEST_F(BackupNavTest, AReinstalledGaugeShowsTheLightingAtOnce) { expect_lighting_after_reinstall(*gauge, kBranches); }

TEST_F(BackupNavTest, ToFromWindowShowsTheWholeNumberState) {
  struct Case {
    int32_t state;
    int image;
  };
  // 0 no signal (the flag), 1 to, 2 from; a state that names no image shows the flag.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{-1, 0}, Case{INT32_MAX, 0},
                        Case{INT32_MIN, 0}, Case{1, 1}}) {
    host->set_variable_i32(43, c.state);
    json e = run();
    for (int n : {kDayToFrom, kLitToFrom}) {
      EXPECT_EQ(e[n]["value"], c.image) << c.state;
      EXPECT_EQ(e[n]["image"], c.image) << c.state;
    }
  }
}

TEST_F(BackupNavTest, ToFromReadsOnlyTheFirstFourBytesOfTheValue) {
  // A probe sets token 43 as a whole number; the bytes above the first four are left as they were.
  probe("var 43 i32 2\nframe");
  EXPECT_EQ(elements()[kDayToFrom]["image"], 2);
  probe("var 43 1\nframe");  // the host keeps 43 as a whole number however it is given
  EXPECT_EQ(elements()[kDayToFrom]["image"], 1);
}

TEST_F(BackupNavTest, GlideSlopeWindowShowsGsOnlyForOne) {
  struct Case {
    double value;
    int image;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{1.9, 1}, Case{0.99, 0}, Case{2, 0}, Case{-1, 0}, Case{kNaN, 0},
                        Case{kInf, 0}, Case{-kInf, 0}, Case{1e12, 0}}) {
    host->set_variable(44, c.value);
    json e = run();
    for (int n : {kDayGlideSlope, kLitGlideSlope}) EXPECT_EQ(e[n]["image"], c.image) << c.value;
  }
}

TEST_F(BackupNavTest, NeedlesFollowTheirCalibrationTables) {
  const double centre = deviation_to(127, 190), right = deviation_to(194, 168), left = deviation_to(50, 168);
  const double level = glide_slope_to(200, 129), up = glide_slope_to(188, 80), down = glide_slope_to(188, 180);
  struct Case {
    double deviation, deviation_angle;
    double glide_slope, glide_slope_angle;
  };
  const Case cases[] = {
      {0, centre, 0, level},
      {127, right, -120, up},
      {-128, left, 120, down},
      {63.5, between(centre, right, 0.5), 60, between(level, down, 0.5)},
      {-32, between(centre, left, 0.25), -90, between(level, up, 0.75)},
      {500, right, -1000, up},
      {-500, left, 1000, down},
      {kNaN, centre, kNaN, level},
      {kInf, centre, -kInf, level},  // the host reads values that are no number as 0
  };
  for (const Case& c : cases) {
    host->set_variable(40, c.deviation);
    host->set_variable(41, c.glide_slope);
    json e = run();
    for (int n : {kDayDeviationNeedle, kLitDeviationNeedle})
      EXPECT_NEAR(e[n]["angle"].get<double>(), c.deviation_angle, 1e-9) << c.deviation;
    for (int n : {kDayGlideSlopeNeedle, kLitGlideSlopeNeedle})
      EXPECT_NEAR(e[n]["angle"].get<double>(), c.glide_slope_angle, 1e-9) << c.glide_slope;
  }
  // Positive deviation swings the hanging needle right (its angle falls below straight down);
  // positive glide slope lowers the needle.
  EXPECT_LT(std::remainder(right - centre, 360.0), 0);
  EXPECT_GT(std::remainder(down - level, 360.0), 0);
}

TEST_F(BackupNavTest, CardsTurnWithTheSelectedCourse) {
  for (double course : {0.0, 40.0, 359.5, 725.0, -90.0}) {
    host->set_variable(45, course);
    json e = run();
    for (int n : {kDayCard, kLitCard}) {
      EXPECT_EQ(e[n]["angle"], course);
      EXPECT_EQ(e[n]["x"], 0.0);
      EXPECT_EQ(e[n]["y"], 0.0);
    }
  }
}

// The card turns about the face's centre pixel (127, 127). Its ring is the same after a quarter
// turn: the inner edge is a circle and the graduations stand every 5 degrees, so turned by a
// quarter, a half or three quarters of a turn they cover the same pixels as before (within the
// smoothing of their edges, which differs by a few levels between directions). A card off centre
// by a pixel moves them as it turns.
TEST_F(BackupNavTest, CardTurnsAboutTheCentreOfTheFace) {
  using panelhost::Rgba;
  auto picture_at = [&](double course) {
    host->set_variable(45, course);
    run();
    return panelhost::picture(*gauge);
  };
  for (double lighting : {0.0, 1.0}) {
    host->set_variable(10, lighting);
    // The card's inner edge (radius 92; the figures begin just outside it) and its graduations (108
    // to the window's edge, 122), where its mask (the face) shows it: the face's markings over it
    // do not turn.
    const panelhost::Image& mask = gauge->bitmaps.at(lighting == 0 ? 0x1103 : 0x1403);
    auto on_ring = [&](int dx, int dy) {
      double r = std::hypot(dx, dy);
      return ((r >= 86 && r <= 92) || (r >= 107 && r <= 122)) &&
             (mask.at(127 + dx, 127 + dy) & 0xFFFFFFu) == 0x010101u;
    };
    for (double course : {0.0, 37.0}) {
      const panelhost::Canvas base = picture_at(course);
      for (int quarters : {1, 2, 3}) {
        const panelhost::Canvas turned = picture_at(course + 90 * quarters);
        int differing = 0, compared = 0, worst = 0;
        for (int dy = -122; dy <= 122; ++dy) {
          for (int dx = -122; dx <= 122; ++dx) {
            if (!on_ring(dx, dy)) continue;
            Rgba a = panelhost::rgba_at(turned, 127 + dx, 127 + dy), b = panelhost::rgba_at(base, 127 + dx, 127 + dy);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            ++compared;
            worst = std::max(worst, d);
            if (d > 24) ++differing;
          }
        }
        SCOPED_TRACE("lighting " + std::to_string(lighting) + ", course " + std::to_string(course) + " and " +
                     std::to_string(course + 90 * quarters));
        EXPECT_GT(compared, 12000);
        EXPECT_EQ(differing, 0) << "worst " << worst;
      }
    }
  }
}

TEST_F(BackupNavTest, KnobHalvesSendTheCourseEvents) {
  struct Case {
    int x, y;
    uint32_t event;
    json sent;
  };
  const Case cases[] = {
      {16, 240, zt::kMousePress, json::array({{65662, 0}})}, {31, 255, zt::kMouseRepeat, json::array({{65662, 0}})},
      {32, 240, zt::kMousePress, json::array({{65663, 0}})}, {47, 250, zt::kMouseRepeat, json::array({{65663, 0}})},
      {15, 250, zt::kMousePress, json::array()},             {48, 250, zt::kMousePress, json::array()},
      {30, 239, zt::kMousePress, json::array()},             {20, 250, zt::kMouseMove, json::array()},
  };
  for (const Case& c : cases) {
    host->mouse(*gauge, c.x, c.y, c.event);
    EXPECT_EQ(gauge_dump(*gauge)["events"], c.sent) << c.x << "," << c.y;
  }
}

TEST_F(BackupNavTest, FailuresFlagTheWindowsAndFreezeTheNeedles) {
  host->set_variable_i32(43, 2);
  host->set_variable(44, 1);
  host->set_variable(40, 50);
  host->set_variable(41, -40);
  host->set_variable(45, 10);
  const json before = run();
  for (int key : {20, 21, 14}) {
    host->set_failure(key, true);
    host->set_variable(40, -70);
    host->set_variable(41, 90);
    host->set_variable(45, 200);
    json e = run();
    for (int n : {kDayToFrom, kLitToFrom, kDayGlideSlope, kLitGlideSlope}) EXPECT_EQ(e[n]["image"], 0) << key;
    for (int n : {kDayDeviationNeedle, kLitDeviationNeedle, kDayGlideSlopeNeedle, kLitGlideSlopeNeedle}) {
      EXPECT_EQ(e[n]["value"], before[n]["value"]) << key;
      EXPECT_EQ(e[n]["angle"], before[n]["angle"]) << key;
    }
    // The cards list no failures.
    EXPECT_EQ(e[kDayCard]["angle"], 200.0) << key;
    host->set_failure(key, false);
    host->set_variable(40, 50);
    host->set_variable(41, -40);
    e = run();
    EXPECT_EQ(e[kDayToFrom]["image"], 2) << key;
    EXPECT_EQ(e[kDayGlideSlope]["image"], 1) << key;
    EXPECT_EQ(e[kDayDeviationNeedle]["value"], 50.0) << key;
  }
  // 20 also sets the lighting switch's value to 0; the switch still acts.
  host->set_failure(20, true);
  host->set_variable(10, 1);
  json e = run();
  EXPECT_EQ(e[kLighting]["value"], 0.0);
  EXPECT_EQ(e[kLitCard]["drawn"], true);
}

}  // namespace
