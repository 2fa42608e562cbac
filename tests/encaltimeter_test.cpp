// The encoding altimeter, driven through the host: drums, pointer, barometric readouts, the lit
// and unlit faces, the power flag and the setting knob.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gauge_test.h"

namespace {

using zt84test::GaugeTest;

// Elements in drawing order.
constexpr int kSwitch = 1, kHundreds = 2, kThousands = 3, kTenThousands = 4, kMillibars = 5, kInches = 6, kFlag = 7,
              kPointer = 8, kLitHundreds = 9, kLitThousands = 10, kLitTenThousands = 11, kLitMillibars = 12,
              kLitInches = 13, kLitFlag = 14, kLitPointer = 15;

// The lighting switch shows image 0, the lit face, and hides the unlit branch from the hundreds
// drum to the pointer.
const zt84test::LightingBranches kBranches = {
    .day = {kHundreds, kThousands, kTenThousands, kMillibars, kInches, kFlag, kPointer},
    .lit = {kLitHundreds, kLitThousands, kLitTenThousands, kLitMillibars, kLitInches, kLitFlag, kLitPointer},
    .icon = kSwitch,
    .icon_day = 1,
    .icon_lit = 0};

constexpr int kLeftX = 255, kRightX = 285, kKnobY = 270;

using Events = std::vector<std::pair<uint32_t, uint32_t>>;

// Degrees clockwise from +x of the direction from the pivot to a point.
double direction_to(double x, double y) {
  double d = std::atan2(y - 153.0, x - 153.0) * 180 / M_PI;
  return d < 0 ? d + 360 : d;
}

class EncaltimeterTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("encaltimeter");
  }
  nlohmann::json elements() { return gauge_dump(*gauge)["elements"]; }
  void powered(bool on) { block().set(zt::field::bus_powered, int32_t{on ? 1 : 0}); }
  Events events() { return gauge_dump(*gauge)["events"].get<Events>(); }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(EncaltimeterTest, DescribesItself) {
  nlohmann::json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Bendix/King KEA-346 Encoding Altimeter");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 120);
  EXPECT_EQ(g["size"], nlohmann::json({311, 311}));
  const zt84test::ElementRow elements[] = {
      {"static", 4096, 0, 0, 0x3, 0},           {"icon", 8192, 0, 0, 0x7, 1},
      {"moving", 4352, 155, 75, 0x3, 2},        {"moving", 4608, 122, 83, 0x3, 3},
      {"moving", 4864, 102, 83, 0x3, 4},        {"string", 0xFFFFFFFF, 75, 195, 0x8003, 5},
      {"string", 0xFFFFFFFF, 167, 195, 0x8003, 6}, {"icon", 5125, 98, 83, 0x3, 7},
      {"needle", 4176, 153, 153, 0x83, 8},      {"moving", 4352, 155, 75, 0x7 | 0x02000000, 2},
      {"moving", 4608, 122, 83, 0x7, 3},        {"moving", 4864, 102, 83, 0x7, 4},
      {"string", 0xFFFFFFFF, 75, 195, 0x7, 5},  {"string", 0xFFFFFFFF, 167, 195, 0x7, 6},
      {"icon", 5125, 98, 83, 0x7, 7},           {"needle", 4176, 153, 153, 0x87, 8},
  };
  zt84test::expect_elements(g["elements"], elements);
  // After install the unlit branch is drawn and the lit one hidden.
  for (std::size_t i = 0; i < std::size(elements); ++i) EXPECT_EQ(g["elements"][i]["drawn"], i < 9) << i;
  const zt84test::AreaRow areas[] = {{"parent", 0, 0, 311, 311, -1, 0xAB07},
                                      {"parent", 245, 245, 50, 50, -1, 0xAB08},
                                      {"child", 245, 245, 25, 50, 2, 0, 0x20200000, 0, true},
                                      {"child", 270, 245, 25, 50, 1, 0, 0x20200000, 0, true}};
  zt84test::expect_areas(g["areas"], areas);
}

// Drum positions are the strip rows at the top of each window (000 at 313 on the hundreds strip,
// digit t at 372 - 35t on the thousands strip, the hatched zero at 176 and the minus sign at 210
// on the ten-thousands strip); the pointer turns once per 1000 ft.
TEST_F(EncaltimeterTest, DrumsAndPointerFollowTheAltitude) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double altitude;
    double pointer, hundreds, thousands, ten_thousands;
  } cases[] = {
      {0, 0, 313, 372, 176},
      {50, 50, 299, 372, 176},
      {99.9, 99, 284, 372, 176},
      {100, 100, 283, 372, 176},
      {950, 950, 29, 355, 176},
      {999, 999, 14, 339, 176},
      {1000, 0, 313, 337, 176},
      {9950, 950, 29, 40, 159},
      {9999, 999, 14, 24, 143},
      {10000, 0, 313, 372, 141},
      {12950, 950, 29, 285, 141},
      {49999, 999, 14, 24, 3},
      // Above the counter's range the hundreds and thousands hold at 49999 ft.
      {50000, 0, 14, 24, 1},
      {55500, 500, 14, 24, 1},
      {60000, 0, 14, 24, 0},  // the strip's position, -34, is held at its top row
      {1e12, 647, 14, 24, 0},
      // Below zero the drums move as the size of the altitude does; the ten-thousands strip
      // rolls from the hatched cell toward the minus sign.
      {-2, 998, 313, 372, 176},
      {-3, 997, 313, 372, 177},
      {-50, 950, 299, 372, 193},
      {-99, 901, 284, 372, 209},
      {-100, 900, 283, 372, 210},
      {-990, 10, 17, 342, 210},
      // Below -990 ft the drums hold; the pointer keeps its hundreds in 0..999.
      {-1000, 0, 17, 342, 210},
      {-1001, 999, 17, 342, 210},
      {-1500, 500, 17, 342, 210},
      {-2000, 0, 17, 342, 210},
      {-1e12, 352, 17, 342, 210},
      {nan, 0, 313, 372, 176},
  };
  for (const auto& c : cases) {
    host->set_variable(74, c.altitude);
    host->frame();
    nlohmann::json e = elements();
    EXPECT_EQ(e[kPointer]["value"], c.pointer) << c.altitude;
    EXPECT_EQ(e[kHundreds]["y"], c.hundreds) << c.altitude;
    EXPECT_EQ(e[kThousands]["y"], c.thousands) << c.altitude;
    EXPECT_EQ(e[kTenThousands]["y"], c.ten_thousands) << c.altitude;
    EXPECT_EQ(e[kHundreds]["x"], 5.0);
    EXPECT_EQ(e[kThousands]["x"], 0.0);
    EXPECT_EQ(e[kTenThousands]["x"], 0.0);
    // The lit twins show the same frame's values.
    EXPECT_EQ(e[kLitPointer]["value"], c.pointer) << c.altitude;
    EXPECT_EQ(e[kLitHundreds]["y"], c.hundreds) << c.altitude;
    EXPECT_EQ(e[kLitThousands]["y"], c.thousands) << c.altitude;
    EXPECT_EQ(e[kLitTenThousands]["y"], c.ten_thousands) << c.altitude;
  }
}

TEST_F(EncaltimeterTest, PointerPointsAtTheDialMarks) {
  const struct {
    double altitude;
    double angle;
  } cases[] = {
      {0, direction_to(153, 48)},     {100, direction_to(220, 62)},  {500, direction_to(157, 272)},
      {900, direction_to(87, 64)},    {999, direction_to(148, 41)},  {1300, direction_to(264, 190)},
      {-1400, direction_to(90, 250)},  // 600 on the dial
      // Half way from 200 to 300, across 0 degrees.
      {250, std::fmod(direction_to(263, 119) + std::remainder(direction_to(264, 190) - direction_to(263, 119), 360) / 2,
                      360)},
  };
  for (const auto& c : cases) {
    host->set_variable(74, c.altitude);
    host->frame();
    EXPECT_NEAR(elements()[kPointer]["angle"].get<double>(), c.angle, 1e-6) << c.altitude;
  }
}

// The setting in millibars ("%4ld") and in inches of mercury (29.92 in per 1013.25 mb), each cut
// to the readout's five characters.
TEST_F(EncaltimeterTest, BarometricReadouts) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double millibars;
    const char* mb;
    const char* hg;
  } cases[] = {
      {1013.25, "1013", "29.92"}, {1013, "1013", "29.91"},   {950, " 950", "28.05"},    {1016, "1016", "30.00"},
      {1013.9, "1013", "29.93"},  {0, "   0", "00.00"},      {5, "   5", "00.14"},      {3386, "3386", "99.98"},
      {3387, "3387", "100.0"},    {100000, "10000", "2952."}, {-10, " -10", "-0.29"},   {-1013, "-1013", "-29.9"},
      {-99999, "-9999", "-2952"}, {std::nan(""), "   0", "00.00"}, {inf, "21474", "21474"}, {-inf, "-2147", "-2147"},
  };
  for (const auto& c : cases) {
    host->set_variable(75, c.millibars);
    host->frame();
    nlohmann::json e = elements();
    EXPECT_EQ(e[kMillibars]["text"], c.mb) << c.millibars;
    EXPECT_EQ(e[kInches]["text"], c.hg) << c.millibars;
    EXPECT_EQ(e[kLitMillibars]["text"], "") << c.millibars;
    EXPECT_EQ(e[kLitInches]["text"], "") << c.millibars;
  }
}

// The lit face and branch while the whole-number lighting value is non-zero; they swap in the
// frame the value changes, the readouts of the branch left emptied in that frame.
TEST_F(EncaltimeterTest, LightingSwapsFaceAndBranch) {
  host->set_variable(74, 2340);
  host->set_variable(75, 1020);
  const zt84test::LightingStep steps[] = {{0, false}, {1, true},  {1, true},      {0.5, false},
                                          {2, true},  {1, true},  {-1, true},     {-0.9, false},
                                          {std::nan(""), false},  {1e300, true},  {0, false}};
  expect_lighting_walk(*gauge, kBranches, steps, [](const nlohmann::json& e, bool lit) {
    EXPECT_EQ(e[lit ? kLitMillibars : kMillibars]["text"], "1020");
    EXPECT_EQ(e[lit ? kLitInches : kInches]["text"], "30.11");
    EXPECT_EQ(e[lit ? kMillibars : kLitMillibars]["text"], "");
    EXPECT_EQ(e[lit ? kInches : kLitInches]["text"], "");
    EXPECT_EQ(e[kLitThousands]["y"], e[kThousands]["y"]);
  });
}

// Killed while lit and installed again, the gauge starts from the unlit face and acts on the
// first frame's lighting, whichever it is.
TEST_F(EncaltimeterTest, ReinstalledWhileLitShowsTheRightFace) {
  host->set_variable(75, 1013);
  host->set_variable(10, 1);
  host->frame();
  host->kill(*gauge);
  host->install(*gauge);
  nlohmann::json installed = elements();
  EXPECT_TRUE(installed[kHundreds]["drawn"].get<bool>());
  EXPECT_FALSE(installed[kLitHundreds]["drawn"].get<bool>());
  expect_lighting_after_reinstall(*gauge, kBranches, [](const nlohmann::json& e, bool lit) {
    EXPECT_EQ(e[lit ? kLitMillibars : kMillibars]["text"], "1013");
  });
}

// The striped flag covers the counter while the bus is unpowered, in the face shown by day and in
// the lit one at night alike: a dead altimeter never looks alive.
TEST_F(EncaltimeterTest, PowerFlagCoversTheCounterUnpoweredInBothFaces) {
  const struct {
    int32_t bus;
    double lighting;
    int image;
    bool day_drawn, lit_drawn;
  } cases[] = {{0, 0, 0, true, false}, {1, 0, 1, true, false}, {-7, 0, 1, true, false},
               {0, 1, 0, false, true}, {1, 1, 1, false, true},  {0, 1, 0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bus " << c.bus << " lighting " << c.lighting);
    block().set(zt::field::bus_powered, c.bus);
    host->set_variable(10, c.lighting);
    host->frame();
    nlohmann::json e = elements();
    EXPECT_EQ(e[kFlag]["image"], c.image);
    EXPECT_EQ(e[kFlag]["drawn"], c.day_drawn);
    EXPECT_EQ(e[kLitFlag]["image"], c.image);
    EXPECT_EQ(e[kLitFlag]["drawn"], c.lit_drawn);
  }
}

TEST_F(EncaltimeterTest, KnobStepsTheSettingOnlyWhilePowered) {
  const struct {
    bool powered;
    int x;
    uint32_t event;
    Events sent;
  } cases[] = {
      {true, kLeftX, zt::kMousePress, {{65884, 1}}},  {true, kRightX, zt::kMousePress, {{65883, 1}}},
      {true, kLeftX, zt::kMouseRepeat, {{65884, 1}}}, {true, kRightX, zt::kMouseRepeat, {{65883, 1}}},
      {false, kLeftX, zt::kMousePress, {}},           {false, kRightX, zt::kMouseRepeat, {}},
  };
  for (const auto& c : cases) {
    powered(c.powered);
    events();
    host->mouse(*gauge, c.x, kKnobY, zt::kMouseRelease);  // each case starts with the button up
    host->mouse(*gauge, c.x, kKnobY, c.event);
    EXPECT_EQ(events(), c.sent) << c.powered << " " << c.x;
  }
  // Outside the knob nothing answers.
  powered(true);
  EXPECT_FALSE(host->mouse(*gauge, 150, 150, zt::kMousePress));
  EXPECT_EQ(events(), Events{});
}

TEST_F(EncaltimeterTest, FailuresFreezeTheCounterAndReadouts) {
  host->set_variable(74, 1200);
  host->set_variable(75, 1000);
  host->frame();
  for (int key : {7, 20}) {
    host->set_failure(key, true);
    host->set_variable(74, 3400);
    host->set_variable(75, 990);
    host->frame();
    nlohmann::json e = elements();
    EXPECT_EQ(e[kThousands]["y"], 372 - 35) << key;
    EXPECT_EQ(e[kPointer]["value"], 200) << key;
    EXPECT_EQ(e[kMillibars]["text"], "1000") << key;
    // 20 also turns the switch to 0: the lit face image.
    EXPECT_EQ(e[kSwitch]["image"], key == 20 ? 0 : 1) << key;
    host->set_failure(key, false);
    host->set_variable(74, 1200);
    host->set_variable(75, 1000);
    host->frame();
  }
  host->set_variable(74, 3400);
  host->frame();
  EXPECT_EQ(elements()[kThousands]["y"], 372 - 3 * 35);
}

}  // namespace
