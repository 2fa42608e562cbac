// The altitude selector, driven through the host: its display in both modes, the ALERT and CAPT
// lights, the blink on the wall clock, the knob and the ARM button.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gauge_test.h"

namespace {

using zt84test::GaugeTest;

// Elements in drawing order.
constexpr int kTicker = 1, kWindow = 2, kKnob = 3, kTenThousands = 4, kThousands = 5, kHundreds = 6, kTens = 7,
              kUnits = 8, kArrow = 9, kUnit = 10, kCapt = 11, kAlert = 12, kArm = 13;

// Points inside the mouse areas.
constexpr int kRaiseX = 220, kRaiseY = 100;  // lower knob area
constexpr int kLowerX = 220, kLowerY = 30;   // upper knob area
constexpr int kModeX = 220, kModeY = 65;     // middle knob area
constexpr int kArmX = 35, kArmY = 88;

constexpr int kBlank = 0, kMinus = 11;
constexpr int digit(int d) { return d + 1; }

using Events = std::vector<std::pair<uint32_t, uint32_t>>;

class AltselectorTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("altselector");
    host->set_clock(1000000000);
  }
  void presets(double altitude, double speed) {
    host->set_variable(109, altitude);
    host->set_variable(120, speed);
  }
  void powered(bool on) { block().set(zt::field::bus_powered, int32_t{on ? 1 : 0}); }
  void mode(int m) { block().set(zt::field::altsel_vs_mode, static_cast<uint8_t>(m)); }
  int image(int index) { return element(*gauge, index)["image"].get<int>(); }
  // The five digit positions, left to right.
  std::vector<int> digits() {
    nlohmann::json e = gauge_dump(*gauge)["elements"];
    std::vector<int> d;
    for (int i = kTenThousands; i <= kUnits; ++i) d.push_back(e[i]["image"].get<int>());
    return d;
  }
  void click(int x, int y, uint32_t event = zt::kMousePress) { host->mouse(*gauge, x, y, event); }
  Events events() { return gauge_dump(*gauge)["events"].get<Events>(); }
  int32_t vs_time() { return block().get(zt::field::altsel_vs_time); }
  int blanked() { return block().get(zt::field::altsel_blanked); }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(AltselectorTest, DescribesItself) {
  nlohmann::json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Bendix/King KAS-297C Altitude Selector");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 120);
  EXPECT_EQ(g["size"], nlohmann::json({294, 141}));
  const zt84test::ElementRow elements[] = {
      {"static", 4096, 0, 0, 0x1, 0},  {"icon", 5350, 71, 33, 0x3, 1},  {"icon", 5000, 71, 33, 0x6, 2},
      {"icon", 5250, 206, 46, 0x3, 3}, {"icon", 8192, 83, 55, 0x6, 3},  {"icon", 8192, 102, 55, 0x6, 3},
      {"icon", 8192, 130, 55, 0x6, 3}, {"icon", 8192, 149, 55, 0x6, 3}, {"icon", 8192, 168, 55, 0x6, 3},
      {"icon", 5010, 70, 55, 0x7, 3},  {"icon", 5100, 149, 87, 0x6, 3}, {"icon", 5400, 100, 87, 0x6, 3},
      {"icon", 5150, 115, 38, 0x6, 3}, {"icon", 5300, 26, 81, 0x7, 3},
  };
  zt84test::expect_elements(g["elements"], elements);
  // Image counts, through the bitmaps the host resolved for each icon.
  const int counts[] = {0, 1, 2, 2, 12, 11, 11, 11, 2, 3, 3, 2, 2, 2};
  for (std::size_t i = 1; i < std::size(counts); ++i)
    EXPECT_EQ(gauge->nodes[i].bitmaps.size(), static_cast<std::size_t>(counts[i])) << i;

  const zt84test::AreaRow areas[] = {{"parent", 0, 0, 294, 141, -1, 0},
                                      {"child", 198, 85, 62, 41, 1, 0, 0x20200000, 0, true},
                                      {"child", 198, 14, 62, 39, 2, 0, 0x20200000, 0, true},
                                      {"child", 198, 53, 62, 32, 5, 0, 0x20200000, 0, true},
                                      {"child", 25, 82, 25, 15, 5, 0, 0x20000000, 0, true}};
  zt84test::expect_areas(g["areas"], areas);
}

// The selected altitude counts as its nearest whole foot with halves upward, and shows truncated
// to tens with the leading positions blank.
TEST_F(AltselectorTest, AltitudeModeShowsTheSelectedAltitude) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double preset;
    std::vector<int> shown;
  } cases[] = {
      {12345, {digit(1), digit(2), digit(3), digit(4), digit(0)}},
      {9990, {kBlank, digit(9), digit(9), digit(9), digit(0)}},
      {5, {kBlank, kBlank, kBlank, kBlank, digit(0)}},
      {10, {kBlank, kBlank, kBlank, digit(1), digit(0)}},
      {999, {kBlank, kBlank, digit(9), digit(9), digit(0)}},
      {1000, {kBlank, digit(1), digit(0), digit(0), digit(0)}},
      {4999.6, {kBlank, digit(5), digit(0), digit(0), digit(0)}},
      {4999.5, {kBlank, digit(5), digit(0), digit(0), digit(0)}},
      {4999.4, {kBlank, digit(4), digit(9), digit(9), digit(0)}},
      {9999.5, {digit(1), digit(0), digit(0), digit(0), digit(0)}},
      {50000, {digit(5), digit(0), digit(0), digit(0), digit(0)}},
      {123456, {digit(2), digit(3), digit(4), digit(5), digit(0)}},
      {-500, {kBlank, kBlank, kBlank, kBlank, digit(0)}},
      {-12345, {kBlank, kBlank, kBlank, kBlank, digit(0)}},
      {nan, {kBlank, kBlank, kBlank, kBlank, digit(0)}},
  };
  for (const auto& c : cases) {
    presets(c.preset, 0);
    host->frame();
    EXPECT_EQ(digits(), c.shown) << c.preset;
    EXPECT_EQ(image(kUnit), 1) << c.preset;  // "FT"
    EXPECT_EQ(image(kKnob), 0) << c.preset;
    EXPECT_EQ(image(kWindow), 1) << c.preset;
  }
}

// In vertical-speed mode: a minus sign for a descent, then the size of the speed, "FT/Min". The
// arrow follows the selected speed in both modes.
TEST_F(AltselectorTest, VerticalSpeedModeShowsTheSelectedSpeed) {
  const struct {
    int mode;
    double speed;
    std::vector<int> shown;
    int arrow;
  } cases[] = {
      {1, -1500, {kMinus, digit(1), digit(5), digit(0), digit(0)}, 2},
      {1, 500, {kBlank, kBlank, digit(5), digit(0), digit(0)}, 1},
      {1, 0, {kBlank, kBlank, kBlank, kBlank, digit(0)}, 0},
      {1, -5, {kMinus, kBlank, kBlank, kBlank, digit(0)}, 2},
      {1, 4990, {kBlank, digit(4), digit(9), digit(9), digit(0)}, 1},
      {1, -99999, {kMinus, digit(9), digit(9), digit(9), digit(0)}, 2},
      // Any mode value but 1 is altitude mode: the preset altitude of 2500 shows.
      {0, -1500, {kBlank, digit(2), digit(5), digit(0), digit(0)}, 2},
      {2, 700, {kBlank, digit(2), digit(5), digit(0), digit(0)}, 1},
      {255, 0, {kBlank, digit(2), digit(5), digit(0), digit(0)}, 0},
  };
  for (const auto& c : cases) {
    presets(2500, c.speed);
    mode(c.mode);
    block().set(zt::field::altsel_vs_time, int32_t{1000000000});  // steady
    host->frame();
    EXPECT_EQ(digits(), c.shown) << c.mode << " " << c.speed;
    EXPECT_EQ(image(kArrow), c.arrow) << c.mode << " " << c.speed;
    EXPECT_EQ(image(kUnit), c.mode == 1 ? 2 : 1) << c.mode << " " << c.speed;
    EXPECT_EQ(image(kKnob), c.mode == 1 ? 1 : 0) << c.mode << " " << c.speed;
  }
}

// CAPT within 200 ft of the preset, ALERT from 200 to 1000 ft, both only while armed, by the ARM
// flag of the previous frame.
TEST_F(AltselectorTest, CaptureAndAlertLightsAtTheirBoundaries) {
  const struct {
    double preset, altitude;
    int capt, alert;
  } cases[] = {
      {10000, 10000, 1, 0},  {10000, 9800.1, 1, 0}, {10000, 9800, 0, 1},     {10000, 10200, 0, 1},
      {10000, 10199.9, 1, 0}, {10000, 9000, 0, 1},  {10000, 11000, 0, 1},    {10000, 8999.5, 0, 0},
      {10000, 11000.5, 0, 0}, {10000, 30000, 0, 0}, {1199.5, 1000, 0, 1},  // the preset counts as 1200.5
      {1199.4, 1000, 1, 0},  {10000, std::nan(""), 0, 0},
  };
  host->set_variable(108, 1);
  for (const auto& c : cases) {
    presets(c.preset, 0);
    host->set_variable(74, c.altitude);
    host->frame(2);
    EXPECT_EQ(image(kCapt), c.capt) << c.preset << " at " << c.altitude;
    EXPECT_EQ(image(kAlert), c.alert) << c.preset << " at " << c.altitude;
  }
  // The lights work in vertical-speed mode too, on the preset altitude.
  mode(1);
  block().set(zt::field::altsel_vs_time, int32_t{1000000000});
  presets(5000, -700);
  host->set_variable(74, 4500);
  host->frame();
  EXPECT_EQ(image(kAlert), 1);
}

TEST_F(AltselectorTest, LightsFollowTheArmStateOneFrameLate) {
  presets(10000, 0);
  host->set_variable(74, 10100);
  const struct {
    double armed;
    int arm_light, capt;
  } steps[] = {
      {0, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 0, 1}, {0, 0, 0}, {std::nan(""), 1, 0}, {-0.0, 0, 1}, {0.001, 1, 0},
  };
  for (const auto& s : steps) {
    host->set_variable(108, s.armed);
    host->frame();
    EXPECT_EQ(image(kArm), s.arm_light) << s.armed;
    EXPECT_EQ(image(kCapt), s.capt) << s.armed;
  }
}

// Entering vertical-speed mode at second t: steady through t + 5, dark in the first frame of
// t + 6, then one toggle in the first frame of each later second, however long the gap. The
// block keeps the low 32 bits of the clock, so the same holds past 2^31 and across 2^32.
TEST_F(AltselectorTest, BlinksOnTheWallClockInVerticalSpeedMode) {
  powered(true);
  presets(3000, -800);
  for (int64_t t : {int64_t{1000000000}, int64_t{2147483645}, int64_t{3000000000}, int64_t{4294967294},
                    int64_t{6442450941}}) {
    SCOPED_TRACE(t);
    mode(0);
    host->set_clock(t);
    host->frame();
    click(kModeX, kModeY);
    EXPECT_EQ(vs_time(), static_cast<int32_t>(static_cast<uint32_t>(t)));
    const struct {
      int64_t second;
      int frames;
      int blanked;
      int64_t blink_time;  // from t; -1 for 0
    } steps[] = {
        {0, 3, 0, -1}, {5, 2, 0, -1}, {6, 1, 1, 6}, {6, 3, 1, 6}, {7, 1, 0, 7},
        {7, 2, 0, 7},  {8, 1, 1, 8},  {20, 1, 0, 20}, {20, 1, 0, 20}, {1000, 1, 1, 1000},
    };
    for (const auto& s : steps) {
      host->set_clock(t + s.second);
      host->frame(s.frames);
      EXPECT_EQ(blanked(), s.blanked) << "second " << s.second;
      int32_t expected = s.blink_time < 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(t + s.blink_time));
      EXPECT_EQ(block().get(zt::field::altsel_blink_time), expected) << "second " << s.second;
      // Dark: everything blank but the knob and the ARM light.
      std::vector<int> lit = {kMinus, kBlank, digit(8), digit(0), digit(0)};
      std::vector<int> dark = {kBlank, kBlank, kBlank, kBlank, kBlank};
      EXPECT_EQ(digits(), s.blanked ? dark : lit) << "second " << s.second;
      EXPECT_EQ(image(kWindow), s.blanked ? 0 : 1);
      EXPECT_EQ(image(kUnit), s.blanked ? 0 : 2);
      EXPECT_EQ(image(kArrow), s.blanked ? 0 : 2);
      EXPECT_EQ(image(kKnob), 1);
    }
  }
}

TEST_F(AltselectorTest, KnobTurnRestartsTheSteadyPeriodAndLeavingTheModeShowsTheDisplay) {
  powered(true);
  presets(3000, 0);
  const int64_t t = 1500000000;
  host->set_clock(t);
  click(kModeX, kModeY);
  host->set_clock(t + 6);
  host->frame();
  EXPECT_EQ(blanked(), 1);
  // A turn while dark: steady again from the next frame for five more seconds.
  click(kRaiseX, kRaiseY);
  EXPECT_EQ(vs_time(), t + 6);
  host->frame();
  EXPECT_EQ(blanked(), 0);
  EXPECT_EQ(block().get(zt::field::altsel_blink_time), 0);
  host->set_clock(t + 11);
  host->frame();
  EXPECT_EQ(blanked(), 0);
  host->set_clock(t + 12);
  host->frame();
  EXPECT_EQ(blanked(), 1);
  // Pushing the knob back in while dark: altitude mode, lit from the next frame.
  click(kModeX, kModeY);
  EXPECT_EQ(block().get(zt::field::altsel_vs_mode), 0);
  EXPECT_EQ(vs_time(), 0);
  host->frame();
  EXPECT_EQ(blanked(), 0);
  EXPECT_EQ(block().get(zt::field::altsel_blink_time), 0);
  EXPECT_EQ(digits(), (std::vector<int>{kBlank, digit(3), digit(0), digit(0), digit(0)}));
  EXPECT_EQ(image(kUnit), 1);
}

// A clock that steps back makes the unsigned difference huge: the blink starts at once, and its
// next step follows in the next frame.
TEST_F(AltselectorTest, ClockSteppingBackStartsTheBlinkAtOnce) {
  const int64_t t = 1700000000;
  host->set_clock(t);
  click(kModeX, kModeY);
  host->set_clock(t - 1);
  host->frame();
  EXPECT_EQ(blanked(), 1);
  EXPECT_EQ(block().get(zt::field::altsel_blink_time), t - 1);
  host->frame();
  EXPECT_EQ(blanked(), 1);  // the same second: no step
  host->set_clock(t - 3);
  host->frame();
  EXPECT_EQ(blanked(), 0);
  EXPECT_EQ(block().get(zt::field::altsel_blink_time), t - 3);
}

// Each click sends at most one key event, with the value 1; the simulator makes the step.
TEST_F(AltselectorTest, KnobSendsStepsWithinItsLimits) {
  powered(true);
  constexpr uint32_t kPress = zt::kMousePress, kRepeat = zt::kMouseRepeat;
  const struct {
    int mode;
    double altitude, speed;
    int x, y;
    uint32_t event;
    Events sent;
  } cases[] = {
      {0, 10000, 0, kRaiseX, kRaiseY, kPress, {{65892, 1}}},
      {0, 10000, 0, kRaiseX, kRaiseY, kRepeat, {{65892, 1}}},
      {0, 49999, 0, kRaiseX, kRaiseY, kPress, {{65892, 1}}},
      {0, 50000, 0, kRaiseX, kRaiseY, kPress, {}},
      {0, 49999.5, 0, kRaiseX, kRaiseY, kPress, {}},  // counts as 50000.5
      {0, 10000, 0, kLowerX, kLowerY, kPress, {{65893, 1}}},
      {0, 10000, 0, kLowerX, kLowerY, kRepeat, {{65893, 1}}},
      {0, 100.4, 0, kLowerX, kLowerY, kPress, {{65893, 1}}},
      {0, 100, 0, kLowerX, kLowerY, kPress, {}},
      {0, 99.5, 0, kLowerX, kLowerY, kPress, {{65893, 1}}},  // counts as 100.5
      {0, std::nan(""), 0, kRaiseX, kRaiseY, kPress, {}},
      {1, 10000, 1000, kRaiseX, kRaiseY, kPress, {{65894, 1}}},
      {1, 10000, 4999, kRaiseX, kRaiseY, kPress, {{65894, 1}}},
      {1, 10000, 5000, kRaiseX, kRaiseY, kPress, {}},
      {1, 10000, 1000, kLowerX, kLowerY, kPress, {{65895, 1}}},
      {1, 10000, -4999, kLowerX, kLowerY, kPress, {{65895, 1}}},
      {1, 10000, -5000, kLowerX, kLowerY, kPress, {}},
      {1, 50000, 0, kRaiseX, kRaiseY, kPress, {{65894, 1}}},  // the altitude limit is not asked
      {0, 10000, 0, kArmX, kArmY, kPress, {{65799, 1}}},
      {1, 10000, 0, kArmX, kArmY, kPress, {{65799, 1}}},
      {0, 10000, 0, kArmX, kArmY, kRepeat, {}},  // the button answers presses only
  };
  for (const auto& c : cases) {
    mode(c.mode);
    presets(c.altitude, c.speed);
    host->frame();
    events();  // what was sent before
    host->set_clock(1200000000);
    block().set(zt::field::altsel_vs_time, int32_t{c.mode == 1 ? 1199999999 : 0});
    click(c.x, c.y, c.event);
    EXPECT_EQ(events(), c.sent) << c.mode << " " << c.altitude << " " << c.speed << " at " << c.x << "," << c.y;
    // A turn in vertical-speed mode restarts the steady period, sent or not; the ARM button and
    // altitude mode leave it.
    bool turn = c.mode == 1 && c.x != kArmX;
    EXPECT_EQ(vs_time(), turn ? 1200000000 : (c.mode == 1 ? 1199999999 : 0)) << c.mode << " " << c.speed;
  }
}

TEST_F(AltselectorTest, UnpoweredItTakesOnlyTheModeClick) {
  powered(false);
  presets(10000, 0);
  host->frame();
  host->set_clock(1300000000);
  for (int m : {0, 1}) {
    mode(m);
    block().set(zt::field::altsel_vs_time, int32_t{m == 1 ? 1299999990 : 0});
    for (auto [x, y] : {std::pair{kRaiseX, kRaiseY}, {kLowerX, kLowerY}, {kArmX, kArmY}}) {
      click(x, y);
      click(x, y, zt::kMouseRepeat);
    }
    EXPECT_EQ(events(), Events{}) << m;
    EXPECT_EQ(vs_time(), m == 1 ? 1299999990 : 0) << m;
  }
  // Pulling the knob works without power, and the display shows unpowered.
  mode(0);
  click(kModeX, kModeY);
  EXPECT_EQ(block().get(zt::field::altsel_vs_mode), 1);
  EXPECT_EQ(vs_time(), 1300000000);
  host->frame();
  EXPECT_EQ(image(kWindow), 1);
  EXPECT_EQ(image(kUnit), 2);
  EXPECT_EQ(image(kUnits), digit(0));
}

// The mode area also hears repeats, but only a press switches the mode.
TEST_F(AltselectorTest, HoldingTheKnobPulledSwitchesTheModeOnce) {
  host->set_clock(1400000000);
  click(kModeX, kModeY);
  for (int i = 0; i < 5; ++i) click(kModeX, kModeY, zt::kMouseRepeat);
  EXPECT_EQ(block().get(zt::field::altsel_vs_mode), 1);
  EXPECT_EQ(vs_time(), 1400000000);
  click(kModeX, kModeY);
  EXPECT_EQ(block().get(zt::field::altsel_vs_mode), 0);
  EXPECT_EQ(vs_time(), 0);
  // Any mode other than 0 counts as set: a press makes it 0.
  mode(7);
  click(kModeX, kModeY);
  EXPECT_EQ(block().get(zt::field::altsel_vs_mode), 0);
}

// The mode lives in the block: a reinstalled gauge finds the knob pulled.
TEST_F(AltselectorTest, ModeOutlastsKillAndInstall) {
  presets(8000, 1200);
  host->set_clock(1600000000);
  click(kModeX, kModeY);
  host->frame();
  host->kill(*gauge);
  host->set_clock(1600000002);
  host->install(*gauge);
  host->frame();
  EXPECT_EQ(block().get(zt::field::altsel_vs_mode), 1);
  EXPECT_EQ(image(kKnob), 1);
  EXPECT_EQ(image(kUnit), 2);
  EXPECT_EQ(digits(), (std::vector<int>{kBlank, digit(1), digit(2), digit(0), digit(0)}));
  EXPECT_EQ(blanked(), 0);
  host->set_clock(1600000006);
  host->frame();
  EXPECT_EQ(blanked(), 1);
}

// Failures 20 and 21 take every element but the background and the knob off the panel.
TEST_F(AltselectorTest, FailuresRemoveTheDisplay) {
  presets(5000, 0);
  for (int key : {20, 21}) {
    host->set_failure(key, true);
    host->frame();
    nlohmann::json e = gauge_dump(*gauge)["elements"];
    for (int i = 0; i <= kArm; ++i) EXPECT_EQ(e[i]["drawn"], i == 0 || i == kKnob) << key << " " << i;
    host->set_failure(key, false);
  }
  host->frame();
  nlohmann::json restored = gauge_dump(*gauge)["elements"];
  for (auto& e : restored) EXPECT_TRUE(e["drawn"].get<bool>());
}

// No simulator value or block byte makes the gauge fail.
TEST_F(AltselectorTest, AbsurdInputsShowSomethingSane) {
  powered(true);
  host->set_variable(108, 1);
  for (int m : {0, 1}) {
    SCOPED_TRACE(m);
    const std::string state = "block altsel_vs_mode " + std::to_string(m) +
                              "\nblock altsel_blanked 200\nblock altsel_blink_time -1\nblock altsel_vs_time -2147483648\n";
    expect_hostile_values_safe(*gauge, {.tokens = {109, 120, 74}, .script = state + "frame 2"}, [&](const nlohmann::json& e) {
      for (int i = kTenThousands; i <= kUnits; ++i) {
        int shown = e[i]["image"].get<int>();
        EXPECT_TRUE(shown >= 0 && shown <= 11) << i;
      }
      click(kRaiseX, kRaiseY);
      click(kLowerX, kLowerY);
      host->frame();
    });
  }
}

}  // namespace
