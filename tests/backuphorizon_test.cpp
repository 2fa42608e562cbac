// The standby attitude indicator, driven through the host.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gauge_test.h"
#include "panelhost/render.h"
#include "zt84/records.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

// Tests the gauge loaded as "backuphorizon" through the host. It sets pitch (token 78), bank (80)
// and a symbol setting (612), runs one frame and checks the elements and the rendered picture. The
// day and lit branches each hold a ring, ball, symbol and index, driven alike. The lighting
// variable picks which branch is drawn, and kBranches hands both lists to the shared lighting
// helpers. Probes classify rendered pixels by colour to check where the horizon stands, knob areas
// are checked for the events they send, and failure keys 8 and 20 are checked against both
// branches.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

enum Element {
  kBackground = 0,
  kLighting,
  kDayRing,
  kDayBall,
  kDaySymbol,
  kDayIndex,
  kLitRing,
  kLitBall,
  kLitSymbol,
  kLitIndex,
  kElementCount
};
// Indices of each branch in ring, ball, symbol, index order, matching the enum. The helpers use
// these lists to check that exactly one branch is drawn.
const zt84test::LightingBranches kBranches = {.day = {kDayRing, kDayBall, kDaySymbol, kDayIndex},
                                              .lit = {kLitRing, kLitBall, kLitSymbol, kLitIndex},
                                              .subtrees = true};

class BackupHorizonTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("backuphorizon");
  }
  json elements() { return gauge_dump(*gauge)["elements"]; }
  json run() {
    host->frame();
    return elements();
  }
  // The setting defaults to 0, so a call without it also resets the symbol's position.
  void attitude(double pitch, double bank, double setting = 0) {
    host->set_variable(78, pitch);
    host->set_variable(80, bank);
    host->set_variable(612, setting);
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(BackupHorizonTest, DescribesItself) {
  json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Standby Attitude Indicator");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 158);
  EXPECT_EQ(g["size"], json({158, 158}));
  // Neither branch hidden before the first frame. Both rings hang from the lighting icon; each
  // branch is a chain below its ring.
  const zt84test::ElementRow rows[kElementCount] = {
      {"static", 0x1000, 0, 0, 0x1, 0},   {"icon", 0x2000, 0, 0, 0x3, 1},     {"sprite", 0x1010, 0, 0, 0x83, 2},
      {"sprite", 0x1020, 0, 0, 0x83, 3},  {"slider", 0x1001, 0, 77, 0x83, 4}, {"static", 0x2005, 75, 26, 0x83, 5},
      {"sprite", 0x1110, 0, 0, 0x87, 2},  {"sprite", 0x1120, 0, 0, 0x87, 3},  {"slider", 0x1001, 0, 77, 0x87, 4},
      {"static", 0x2005, 75, 26, 0x87, 5}};
  zt84test::expect_elements(g["elements"], rows);

  // The parent covers the whole face with cursor -1. Two 20 by 40 child areas sit side by side at
  // x 108 and 128, each sending its own event id.
  const zt84test::AreaRow areas[] = {{"parent", 0, 0, 158, 158, -1, 0xAB0D},
                                      {"child", 108, 108, 20, 40, 2, 0, 0x20200000, 66319, false},
                                      {"child", 128, 108, 20, 40, 1, 0, 0x20200000, 66318, false}};
  zt84test::expect_areas(g["areas"], areas);
}

TEST_F(BackupHorizonTest, RingAndBallFollowBankAndPitchAndTheSymbolItsSetting) {
  struct Case {
    double pitch, bank, setting;
  };
  const Case cases[] = {{0, 0, 0}, {10, 0, 0}, {-7.5, 30, 0}, {3, -45, 120}, {-90, 180, -250}, {1e6, -1e6, 1e9}};
  for (const Case& c : cases) {
    attitude(c.pitch, c.bank, c.setting);
    json e = run();
    for (int ring : {kDayRing, kLitRing}) {
      // Rings turn with the bank only and never move. Balls move by the pitch and turn with the
      // bank. Symbols move by the setting. Even values of 1e6 and 1e9 pass through unchanged.
      EXPECT_EQ(e[ring]["x"], 0.0);
      EXPECT_EQ(e[ring]["y"], 0.0);
      EXPECT_EQ(e[ring]["angle"], c.bank);
    }
    for (int ball : {kDayBall, kLitBall}) {
      EXPECT_EQ(e[ball]["x"], 0.0);
      EXPECT_EQ(e[ball]["y"], c.pitch);
      EXPECT_EQ(e[ball]["angle"], c.bank);
    }
    for (int symbol : {kDaySymbol, kLitSymbol}) {
      EXPECT_EQ(e[symbol]["x"], 0.0);
      EXPECT_EQ(e[symbol]["y"], c.setting);
    }
  }
}

TEST_F(BackupHorizonTest, HostileValuesNeverStopTheGauge) {
  // Values that are no number are passed on and drawn as 0, never a fault.
  expect_hostile_values_safe(*gauge, {.tokens = {78, 80, 612}, .finite = false},
                             [&](const json&) { EXPECT_EQ(panelhost::picture(*gauge).width, 158); });
}

TEST_F(BackupHorizonTest, LightingShowsOneBranch) {
  // The first frame picks a branch; 0.5 after 0 is still 0 as a whole number and changes nothing.
  const zt84test::LightingStep steps[] = {{0, false},    {0.5, false}, {1, true},     {3, true},
                                          {-1, true},    {-0.5, false}, {kNaN, false}, {kInf, true},
                                          {0.99, false}, {2, true},     {0, false}};
  // The helper walks the steps in order, one frame each, checking which branch is drawn after
  // each.
  expect_lighting_walk(*gauge, kBranches, steps);
}

TEST_F(BackupHorizonTest, AReinstalledGaugeShowsTheLightingAtOnce) { expect_lighting_after_reinstall(*gauge, kBranches); }

// What the pilot sees, pixel by pixel: the horizon against the aircraft symbol's wing line.
enum class Shade { sky, ground, white, orange, other };

// Order matters. White is tested first because a white pixel would also pass the orange test.
// Orange comes before the sky and ground tests, since its red far exceeds its blue and it would
// otherwise count as ground.
Shade shade_at(const panelhost::Gauge& gauge, int x, int y) {
  panelhost::Rgba p = panelhost::rgba_at(panelhost::picture(gauge), x, y);
  if (p.r > 200 && p.g > 200 && p.b > 200) return Shade::white;
  if (p.r > 200 && p.g > 90 && p.g < 180 && p.b < 80) return Shade::orange;
  if (p.b > p.r + 60) return Shade::sky;
  if (p.r > p.b + 50) return Shade::ground;
  return Shade::other;
}

const char* name(Shade s) {
  // Indexed by the enum's value, so this array must follow the order of Shade.
  static const char* const names[] = {"sky", "ground", "white", "orange", "other"};
  return names[static_cast<int>(s)];
}

TEST_F(BackupHorizonTest, HorizonStandsWhereTheAircraftIs) {
  struct Probe {
    int x, y;
    Shade shade;
  };
  struct Case {
    const char* what;
    double pitch, bank, setting;
    std::vector<Probe> probes;
  };
  // Column 64 lies clear of the ladder and the symbol; the horizon is 1.111111 pixels a degree
  // from the wing line, which sits on row 79 at setting 0.
  const Case cases[] = {
      {"level", 0, 0, 0,
       {{64, 75, Shade::sky}, {64, 79, Shade::white}, {64, 83, Shade::ground}, {40, 79, Shade::orange},
        {120, 79, Shade::orange}, {40, 74, Shade::sky}, {40, 84, Shade::ground}}},
      {"10 degrees nose down raises the horizon", 10, 0, 0,
       {{64, 65, Shade::sky}, {64, 72, Shade::ground}, {64, 79, Shade::ground}, {72, 79, Shade::white}}},
      {"10 degrees nose up lowers it", -10, 0, 0,
       {{64, 87, Shade::sky}, {64, 94, Shade::ground}, {64, 79, Shade::sky}, {72, 79, Shade::white}}},
      {"30 degrees left wing down: the horizon rises on the left", 0, 30, 0,
       {{52, 56, Shade::sky}, {52, 70, Shade::ground}, {107, 89, Shade::sky}, {107, 103, Shade::ground}}},
      {"30 degrees right wing down: the horizon rises on the right", 0, -30, 0,
       {{107, 56, Shade::sky}, {107, 70, Shade::ground}, {52, 89, Shade::sky}, {52, 103, Shade::ground}}},
      {"the symbol raised 7 pixels", 0, 0, 100,
       {{40, 72, Shade::orange}, {40, 76, Shade::sky}, {40, 79, Shade::white}, {40, 82, Shade::ground}}},
  };
  for (const Case& c : cases) {
    attitude(c.pitch, c.bank, c.setting);
    run();
    for (const Probe& p : c.probes)
      EXPECT_STREQ(name(shade_at(*gauge, p.x, p.y)), name(p.shade)) << c.what << " at " << p.x << "," << p.y;
  }
}

TEST_F(BackupHorizonTest, KnobHalvesSendTheirKeyEventsOnly) {
  struct Case {
    int x, y;
    uint32_t event;
    json sent;
  };
  const Case cases[] = {
      {108, 108, zt::kMousePress, json::array({{66319, 0}})},  {127, 147, zt::kMouseRepeat, json::array({{66319, 0}})},
      {128, 108, zt::kMousePress, json::array({{66318, 0}})},  {147, 147, zt::kMouseRepeat, json::array({{66318, 0}})},
      {107, 120, zt::kMousePress, json::array()},              {148, 120, zt::kMousePress, json::array()},
      {120, 120, zt::kMouseMove, json::array()},
  };
  for (const Case& c : cases) {
    host->mouse(*gauge, c.x, c.y, c.event);
    EXPECT_EQ(gauge_dump(*gauge)["events"], c.sent) << c.x << "," << c.y;
  }
  // The host keeps the symbol's setting; the gauge shows whatever token 612 holds.
  EXPECT_EQ(run()[kDaySymbol]["y"], 0.0);
}

TEST_F(BackupHorizonTest, FailureEightFreezesBothBranchesAndTwentyLeavesThemAlone) {
  attitude(4, 12, 30);
  run();
  // Failure 20 leaves both branches following the new inputs and the lighting still at 0.
  host->set_failure(20, true);
  attitude(-6, -20, 40);
  json e = run();
  EXPECT_EQ(e[kDayBall]["y"], -6.0);
  EXPECT_EQ(e[kLitRing]["angle"], -20.0);
  EXPECT_EQ(e[kDaySymbol]["y"], 40.0);
  EXPECT_EQ(e[kDayRing]["drawn"], true);
  EXPECT_EQ(e[kLighting]["value"], 0.0);
  host->set_failure(20, false);

  // With failure 8 set, both branches keep the values of the frame before: bank -20, pitch -6 and
  // setting 40.
  host->set_failure(8, true);
  attitude(9, 33, -10);
  e = run();
  for (int ring : {kDayRing, kLitRing}) EXPECT_EQ(e[ring]["angle"], -20.0);
  for (int ball : {kDayBall, kLitBall}) {
    EXPECT_EQ(e[ball]["y"], -6.0);
    EXPECT_EQ(e[ball]["angle"], -20.0);
  }
  for (int symbol : {kDaySymbol, kLitSymbol}) EXPECT_EQ(e[symbol]["y"], 40.0);
  // The lighting switch has no row for 8: it still swaps the branches.
  host->set_variable(10, 1);
  e = run();
  EXPECT_EQ(e[kLitBall]["drawn"], true);
  EXPECT_EQ(e[kDayBall]["drawn"], false);
  // Clearing the failure lets the lit branch pick up the inputs set while frozen, 9 and 33.
  host->set_failure(8, false);
  e = run();
  EXPECT_EQ(e[kLitBall]["y"], 9.0);
  EXPECT_EQ(e[kLitRing]["angle"], 33.0);
}

}  // namespace
