// The radio magnetic indicator, driven through the host: branches by lighting, the heading flag
// that the needles read one frame late, the selectors and their lamps, and the second ADF.

#include <cmath>
#include <cstdlib>
#include <string>

#include "gauge_test.h"
#include "zt84/records.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

enum Element {
  kBackground = 0,
  kLighting,
  kDayCard,
  kDaySingle,
  kDayDouble,
  kDayFlag,
  kLitCard,
  kLitSingle,
  kLitDouble,
  kLitFlag,
  kLeftAdfLamp,
  kLeftVorLamp,
  kRightAdfLamp,
  kRightVorLamp,
  kElementCount
};
const zt84test::LightingBranches kBranches = {.day = {kDayCard, kDaySingle, kDayDouble, kDayFlag},
                                              .lit = {kLitCard, kLitSingle, kLitDouble, kLitFlag}};

class BearingIndicatorTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("bearingindicator");
  }
  void TearDown() override {
    GaugeTest::TearDown();
    setenv("ZT84_ADF2_LIBRARY", ZT84_ADF2_STAND_IN_PATH, 1);
  }

  json els() { return gauge_dump(*gauge)["elements"]; }
  json run(const std::string& script) {
    probe(script + "\nframe");
    return els();
  }

  panelhost::Gauge* gauge = nullptr;
};

TEST_F(BearingIndicatorTest, DescribesTheDayAndLitBranchesAndTheSelectors) {
  json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Radio Magnetic Indicator");
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], json({229, 211}));
  const zt84test::ElementRow rows[kElementCount] = {
      {"static", 0x1000, 0, 0, 0x3, 0},      {"icon", 0x1300, 0, 0, 0x3, 1},
      {"sprite", 0x1100, 32, 14, 0x3, 2},    {"needle", 0x1250, 113, 95, 0x83, 3},
      {"needle", 0x1200, 113, 95, 0x83, 4},  {"icon", 0x1400, 42, 27, 0x83, 5},
      {"sprite", 0x1100, 32, 14, 0x2000007, 2}, {"needle", 0x1250, 113, 95, 0x87, 3},
      {"needle", 0x1260, 113, 95, 0x87, 4},  {"icon", 0x1400, 42, 27, 0x87, 5},
      {"icon", 0x1404, 20, 140, 0x87, 2},    {"icon", 0x140C, 53, 180, 0x87, 2},
      {"icon", 0x1404, 201, 140, 0x87, 2},   {"icon", 0x140C, 162, 180, 0x87, 2},
  };
  ASSERT_NO_FATAL_FAILURE(zt84test::expect_elements(g["elements"], rows));
  auto& card = *reinterpret_cast<zt::SpriteElement*>(gauge->nodes[kDayCard].element);
  EXPECT_EQ(card.source_angle.token, 81);
  EXPECT_EQ(card.scale_angle, 1.0);
  EXPECT_EQ(card.header.offset.x, 113);
  EXPECT_EQ(card.header.offset.y, 95);
  EXPECT_EQ(card.texture_words[0], 81);

  const zt84test::AreaRow areas[] = {{"parent", 0, 0, 229, 211, -1, 0xAB5A},
                                      {"child", 13, 164, 40, 30, 5, 0, zt::kMousePress, 0, true},
                                      {"child", 175, 164, 40, 30, 5, 0, zt::kMousePress, 0, true}};
  zt84test::expect_areas(g["areas"], areas);
}

TEST_F(BearingIndicatorTest, NeedlesReadTheHeadingFlagAsTheFlagLeftItAFrameEarlier) {
  probe("var 10 0\nvar 81 45\nvar 755 1\nvar 39 30\nvar 59 -40");
  json e = run("");
  // Until the flag has run once, both needles rest pointing right; the flag is already clear.
  EXPECT_EQ(e[kDaySingle]["value"], 0.0);
  EXPECT_EQ(e[kDayDouble]["value"], 0.0);
  EXPECT_EQ(e[kDayFlag]["image"], 1);
  e = run("");
  EXPECT_EQ(e[kDaySingle]["value"], -60.0);
  EXPECT_EQ(e[kDayDouble]["value"], -130.0);
  EXPECT_EQ(e[kDayCard]["angle"], 45.0);

  // The heading reference fails: the flag shows at once, the needles drop a frame later.
  e = run("var 755 0.9");
  EXPECT_EQ(e[kDayFlag]["image"], 0);
  EXPECT_EQ(e[kDaySingle]["value"], -60.0);
  e = run("");
  EXPECT_EQ(e[kDaySingle]["value"], 0.0);
  EXPECT_EQ(e[kDayDouble]["value"], 0.0);
  e = run("var 755 -3\nvar 39 0");
  EXPECT_EQ(e[kDayFlag]["image"], 1);
  e = run("");
  EXPECT_EQ(e[kDaySingle]["value"], -90.0);  // station ahead: pointing at the lubber line
}

TEST_F(BearingIndicatorTest, LightingPicksTheBranchByTheWholeNumberValue) {
  probe("var 755 1\nvar 39 10\nvar 59 20");
  const zt84test::LightingStep steps[] = {{0, false},   {1, true},  {0, false},    {1, true},   {2, true},
                                          {0.5, false}, {-1, true}, {NAN, false}, {INFINITY, true}, {0, false}};
  // The flag of a newly active branch is read on the next frame: two frames a step.
  expect_lighting_walk(
      *gauge, kBranches, steps,
      [](const json& e, bool lit) {
        const int active_single = lit ? kLitSingle : kDaySingle, idle_single = lit ? kDaySingle : kLitSingle;
        const int active_double = lit ? kLitDouble : kDayDouble, idle_double = lit ? kDayDouble : kLitDouble;
        EXPECT_EQ(e[active_single]["value"], -80.0);
        EXPECT_EQ(e[active_double]["value"], -70.0);
        EXPECT_EQ(e[idle_single]["value"], 0.0);
        EXPECT_EQ(e[idle_double]["value"], 0.0);
        EXPECT_EQ(e[lit ? kDayFlag : kLitFlag]["image"], 0);  // the idle flag does nothing
        // The lamps lie outside both branches.
        EXPECT_EQ(e[kLeftAdfLamp]["drawn"], true);
      },
      2);
}

TEST_F(BearingIndicatorTest, SelectorClicksSwapSourcesAndLamps) {
  probe("var 755 1\nvar 39 30\nvar 59 -40\nadf2 signal 1\nadf2 bearing 100\nframe");
  struct Step {
    const char* clicks;
    int left_adf, left_vor, right_adf, right_vor;
    double single, double_bar;
  };
  // Right on ADF 2: the call that loads the receiver answers 0 (no signal), so that first frame
  // rests the needle; the rows after it read the receiver.
  const Step steps[] = {
      {"", 1, 0, 0, 1, -60, -130},
      {"click 20 170", 0, 1, 0, 1, -130, -130},
      {"click 52 193", 1, 0, 0, 1, -60, -130},
      {"click 175 164", 1, 0, 1, 0, -60, 0},
      {"", 1, 0, 1, 0, -60, 10},
      {"click 214 193\nclick 200 180", 1, 0, 1, 0, -60, 10},
      {"click 53 170", 1, 0, 1, 0, -60, 10},  // just outside the left box
      {"click 13 170\nclick 180 180", 0, 1, 0, 1, -130, -130},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("after '") + s.clicks + "'");
    json e = run(s.clicks);
    EXPECT_EQ(e[kLeftAdfLamp]["image"], s.left_adf);
    EXPECT_EQ(e[kLeftVorLamp]["image"], s.left_vor);
    EXPECT_EQ(e[kRightAdfLamp]["image"], s.right_adf);
    EXPECT_EQ(e[kRightVorLamp]["image"], s.right_vor);
    EXPECT_EQ(e[kDaySingle]["value"], s.single);
    EXPECT_EQ(e[kDayDouble]["value"], s.double_bar);
  }
  EXPECT_TRUE(gauge_dump(*gauge)["events"].empty());  // nothing goes to the simulator

  // No signal: the double bar rests.
  json e = run("click 175 164\nadf2 signal 0");
  EXPECT_EQ(e[kDayDouble]["value"], 0.0);
  e = run("adf2 signal -1\nadf2 bearing 0");
  EXPECT_EQ(e[kDayDouble]["value"], -90.0);
}

TEST_F(BearingIndicatorTest, WithoutTheReceiverLibraryTheDoubleBarRestsForGood) {
  setenv("ZT84_ADF2_LIBRARY", "/nonexistent/adf2mod.so", 1);
  probe("var 755 1\nvar 59 -40\nadf2 signal 1\nadf2 bearing 100\nclick 180 180\nframe 2");
  EXPECT_EQ(els()[kDayDouble]["value"], 0.0);
  // The library appearing later changes nothing: the failed load is not retried.
  setenv("ZT84_ADF2_LIBRARY", ZT84_ADF2_STAND_IN_PATH, 1);
  EXPECT_EQ(run("")[kDayDouble]["value"], 0.0);
  EXPECT_EQ(run("click 180 180")[kDayDouble]["value"], -130.0);  // the VOR still works
}

TEST_F(BearingIndicatorTest, ReinstallPicksTheBranchAgainAndKeepsTheSelectors) {
  probe("var 10 1\nvar 755 1\nvar 39 30\nvar 59 -40\nclick 20 170\nframe 2\nkill\ninstall");
  json e = run("");
  EXPECT_EQ(e[kLitCard]["drawn"], true);
  EXPECT_EQ(e[kDayCard]["drawn"], false);
  EXPECT_EQ(e[kLeftVorLamp]["image"], 1);
  EXPECT_EQ(e[kLitSingle]["value"], -130.0);
}

TEST_F(BearingIndicatorTest, HostileValuesNeverStopTheGauge) {
  // The cards pass the heading on as it is; the host draws what is no number as 0.
  expect_hostile_values_safe(*gauge, {.tokens = {10, 81, 755, 39, 59},
                                      .script = "adf2 bearing $v\nclick 20 170\nclick 180 180\nframe",
                                      .finite = false});
}

}  // namespace
