// The flaps position indicator, driven through the host.

#include <cmath>

#include "gauge_test.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

enum Element { kDial, kLitDial, kPointer, kLitPointer };

// The direction from the pivot to a point of the dial, degrees clockwise from +x.
double direction_to(int x, int y) {
  double d = std::atan2(y - 101.0, x - 101.0) * 180 / M_PI;
  return d < 0 ? d + 360 : d;
}

class FlapTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("flap");
  }
  json elements() {
    host->frame();
    return gauge_dump(*gauge)["elements"];
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(FlapTest, DescribesItself) {
  json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Flaps Position Indicator");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], json({302, 301}));
  const zt84test::ElementRow expected[] = {{"static", 4096, 0, 0, 0x1, 0},
                                            {"icon", 4112, 0, 0, 0x7, 1},
                                            {"needle", 4176, 101, 101, 0x83, 2},
                                            {"needle", 4176, 101, 101, 0x40000087, 3}};
  const json& el = g["elements"];
  ASSERT_NO_FATAL_FAILURE(zt84test::expect_elements(el, expected));
  EXPECT_FALSE(el[kLitPointer]["drawn"]);
  const zt84test::AreaRow areas[] = {{"parent", 0, 0, 302, 301, -1, 0xAB24},
                                      {"child", 0, 0, 150, 300, 2, 0, 0x20000000, 65759, false},
                                      {"child", 151, 0, 150, 300, 1, 0, 0x20000000, 65758, false}};
  zt84test::expect_areas(g["areas"], areas);
}

// Both pointers turn with the flap position through the dial's four marks.
TEST_F(FlapTest, PointerStandsAtTheMarks) {
  const double mid_15_30 = (direction_to(239, 146) + direction_to(220, 189)) / 2;
  const struct {
    double position, angle;
  } cases[] = {
      {0, direction_to(246, 101)},      {6143.625, direction_to(239, 146)}, {9215.4375, mid_15_30},
      {12287.25, direction_to(220, 189)}, {16383, direction_to(146, 242)},  {20000, direction_to(146, 242)},
      {-500, direction_to(246, 101)},
  };
  for (const auto& c : cases) {
    host->set_variable(330, c.position);
    json el = elements();
    for (int e : {kPointer, kLitPointer}) {
      EXPECT_NEAR(el[e]["angle"].get<double>(), c.angle, 1e-6) << c.position;
      EXPECT_EQ(el[e]["value"], c.position) << c.position;
    }
  }
}

// The lit dial and pointer show exactly while the whole-number lighting value is non-zero.
TEST_F(FlapTest, LightingSwapsDialAndPointers) {
  const zt84test::LightingStep steps[] = {{0, false},  {1, true},  {2, true},  {1, true},      {0, false},
                                          {-1, true},  {0.7, false}, {NAN, false}, {1e300, true}, {-0.9, false}};
  expect_lighting_walk(*gauge, {.day = {kPointer}, .lit = {kLitPointer}, .icon = kLitDial, .icon_day = 0, .icon_lit = 1},
                       steps);
}

// A click on the left half steps the flaps up, on the right half down; the column between them and
// the dial's last row and column answer nothing.
TEST_F(FlapTest, HalvesStepTheFlaps) {
  const struct {
    int x, y;
    json events;
  } cases[] = {
      {0, 0, {{65759, 0}}},     {149, 299, {{65759, 0}}}, {150, 150, json::array()},
      {151, 0, {{65758, 0}}},   {300, 299, {{65758, 0}}}, {301, 150, json::array()},
      {75, 300, json::array()}, {250, 300, json::array()},
  };
  for (const auto& c : cases) {
    host->mouse(*gauge, c.x, c.y, zt::kMousePress);
    EXPECT_EQ(gauge_dump(*gauge)["events"], c.events) << c.x << "," << c.y;
  }
}

// Failure 20 takes the dial to its black image; the pointers keep turning.
TEST_F(FlapTest, Failure20DarkensTheLitDial) {
  host->set_variable(10, 1);
  host->set_variable(330, 16383);
  host->set_failure(20, true);
  json el = elements();
  EXPECT_EQ(el[kLitDial]["image"], 0);
  EXPECT_TRUE(el[kLitPointer]["drawn"]);
  EXPECT_NEAR(el[kLitPointer]["angle"].get<double>(), direction_to(146, 242), 1e-6);
}

}  // namespace
