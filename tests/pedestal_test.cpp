// The center pedestal, driven through the host: handles, lighting and the three levers dragged
// with the mouse.

#include <cmath>
#include <cstdint>
#include <string>

#include "gauge_test.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

enum Element { kBackground, kLit, kFlapHandle, kPowerHandle, kConditionHandle };

constexpr uint32_t kFlapEvent = 65698, kPowerEvent = 65820, kConditionEvent = 65923, kFuelValveEvent = 65919;

// The levers' mouse boxes on the pedestal: x, y of the top-left corner.
struct Lever {
  const char* name;
  int x, y;
};
constexpr Lever kFlap = {"flap", 144, 110}, kPower = {"power", 35, 100}, kCondition = {"condition", 90, 115};

class PedestalTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("pedestal");
  }
  json elements() {
    host->frame();
    return gauge_dump(*gauge)["elements"];
  }
  // Presses the lever at a point of its box, then drags to a row of it (both relative to the box)
  // and lets go; returns the events of the drag alone.
  json drag(const Lever& lever, int press_y, int drag_y) {
    probe("click pedestal " + std::to_string(lever.x + 5) + " " + std::to_string(lever.y + press_y));
    gauge_dump(*gauge);  // the press's own events
    probe("drag pedestal " + std::to_string(lever.x + 5) + " " + std::to_string(lever.y + drag_y) +
          "\nrelease pedestal " + std::to_string(lever.x + 5) + " " + std::to_string(lever.y + drag_y));
    return gauge_dump(*gauge)["events"];
  }
  json press(const Lever& lever, int y) {
    EXPECT_TRUE(host->mouse(*gauge, lever.x + 5, lever.y + y, zt::kMousePress)) << lever.name << " at " << y;
    return gauge_dump(*gauge)["events"];
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(PedestalTest, DescribesItself) {
  json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Center Pedestal");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], json({180, 213}));
  const zt84test::ElementRow expected[] = {{"static", 4096, 0, 0, 0x0, 0},     {"icon", 4352, 0, 0, 0x7, 1},
                                            {"slider", 4100, 142, 110, 0x3, 2}, {"slider", 4102, 32, 161, 0x3, 2},
                                            {"slider", 4104, 90, 165, 0x3, 2}};
  zt84test::expect_elements(g["elements"], expected);
  // Each lever a parent with its help text over one drag child of the same box.
  const zt84test::AreaRow areas[] = {
      {"parent", 0, 0, 180, 213, -1, 0},
      {"parent", 144, 110, 18, 66, -1, 0xAB25}, {"child", 144, 110, 18, 66, 5, 0, 0x20800000, 0, true},
      {"parent", 35, 100, 51, 95, -1, 0xAB6C},  {"child", 35, 100, 51, 95, 5, 0, 0x20800000, 0, true},
      {"parent", 90, 115, 25, 65, -1, 0xAB6A},  {"child", 90, 115, 25, 65, 5, 0, 0x20800000, 0, true}};
  zt84test::expect_areas(g["areas"], areas);
}

// Each handle moves down by the pixels its lever value gives; values beyond a lever's travel hold
// the handle at the end of its slot, and a value that is not a number at rest.
TEST_F(PedestalTest, HandlesFollowTheirLevers) {
  const struct {
    int element;
    int32_t token;
    double value, offset;
  } cases[] = {
      {kFlapHandle, 328, 0, 0},           {kFlapHandle, 328, 8192, 33.000000},
      {kFlapHandle, 328, 16384, 66.0},    {kFlapHandle, 328, 5461, 5461 * 0.004028320300206542},
      {kFlapHandle, 328, -50, 0},         {kFlapHandle, 328, 1e300, 66.0},
      {kFlapHandle, 328, NAN, 0},         {kPowerHandle, 128, 16383, -75},
      {kPowerHandle, 128, 0, 0},          {kPowerHandle, 128, -4096, 4096 * 0.004577916132576451},
      {kPowerHandle, 128, -INFINITY, 4096 * 0.004577916132576451},
      {kPowerHandle, 128, INFINITY, -75}, {kConditionHandle, 129, 16383, -65},
      {kConditionHandle, 129, 8000, -8000 * 0.003967527314839047},
      {kConditionHandle, 129, -1, 0},     {kConditionHandle, 129, NAN, 0},
  };
  for (const auto& c : cases) {
    host->set_variable(c.token, c.value);
    json e = elements()[c.element];
    EXPECT_NEAR(e["y"].get<double>(), c.offset, 1e-4) << c.token << " = " << c.value;
    EXPECT_EQ(e["x"], 0.0);
  }
}

// Grey lighting wins over red; unpowered, the lit pedestal is never drawn over the unlit one.
TEST_F(PedestalTest, LitPedestalNeedsBusPower) {
  const struct {
    int32_t bus, panel, flood;
    int image;
  } cases[] = {{0, 1, 1, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}, {1, 0, 1, 2},
               {1, 1, 1, 1}, {-1, 0, 0x10000, 2}, {0x100, -5, 0, 1}};
  for (const auto& c : cases) {
    block().set(zt::field::bus_powered, c.bus);
    block().set(zt::field::panel_lights_on, c.panel);
    block().set(zt::field::flood_lights_on, c.flood);
    EXPECT_EQ(elements()[kLit]["image"], c.image) << c.bus << " " << c.panel << " " << c.flood;
  }
}

// Presses inside each lever's box send the lever's value for that row; the power lever's idle row
// and its box's top row send nothing.
TEST_F(PedestalTest, LeverPressesSetTheirLevers) {
  host->set_variable(560, 16383);  // the fuel valve already open: no 65919
  const struct {
    const Lever& lever;
    int y;
    json events;
  } cases[] = {
      {kFlap, 0, {{kFlapEvent, 0}}},
      {kFlap, 33, {{kFlapEvent, 8192}}},
      {kFlap, 65, {{kFlapEvent, 16135}}},
      {kPower, 0, json::array()},
      {kPower, 1, {{kPowerEvent, 16164}}},
      {kPower, 74, {{kPowerEvent, 218}}},
      {kPower, 75, json::array()},
      {kPower, 76, {{kPowerEvent, -133}}},
      {kPower, 94, {{kPowerEvent, -2529}}},
      {kCondition, 0, {{kConditionEvent, 16383}}},
      {kCondition, 64, {{kConditionEvent, 252}}},
  };
  for (int powered : {1, 0}) {
    block().set(zt::field::bus_powered, powered);
    for (const auto& c : cases) EXPECT_EQ(press(c.lever, c.y), c.events) << c.lever.name << " at " << c.y;
  }
}

// After a press, the drag follows the lever past its box's edge: the flap and condition levers
// reach their slot ends one row below the box, the power lever ignores points beyond its slot.
TEST_F(PedestalTest, DragsReachTheSlotEndsPastTheBox) {
  host->set_variable(560, 16383);
  const struct {
    const Lever& lever;
    int press_y, drag_y;
    json events;
  } cases[] = {
      {kFlap, 10, 66, {{kFlapEvent, 16384}}},
      {kFlap, 10, 300, {{kFlapEvent, 16384}}},
      {kFlap, 60, -40, {{kFlapEvent, 0}}},
      {kFlap, 0, 33, {{kFlapEvent, 8192}}},
      {kPower, 50, 95, json::array()},
      {kPower, 50, -3, json::array()},
      {kPower, 90, 94, {{kPowerEvent, -2529}}},
      {kCondition, 10, -20, {{kConditionEvent, 16383}}},
      {kCondition, 10, 65, {{kConditionEvent, 0}, {kFuelValveEvent, 0}}},
      {kCondition, 10, 500, {{kConditionEvent, 0}, {kFuelValveEvent, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(drag(c.lever, c.press_y, c.drag_y), c.events) << c.lever.name << " " << c.drag_y;
}

// The condition lever moves the fuel valve (token 560) only when it is not yet on the lever's side
// of the cut-off point: closed at the slot's end, open anywhere above it.
TEST_F(PedestalTest, ConditionLeverCutsOffAndRestoresFuel) {
  const struct {
    double valve;
    int drag_y;
    json events;
  } cases[] = {
      {0, 64, {{kConditionEvent, 252}, {kFuelValveEvent, 16383}}},
      {0, 0, {{kConditionEvent, 16383}, {kFuelValveEvent, 16383}}},
      {-0.0, 30, {{kConditionEvent, 8821}, {kFuelValveEvent, 16383}}},
      {16383, 64, {{kConditionEvent, 252}}},
      {16383, 65, {{kConditionEvent, 0}, {kFuelValveEvent, 0}}},
      {0.5, 70, {{kConditionEvent, 0}, {kFuelValveEvent, 0}}},
      {0, 65, {{kConditionEvent, 0}}},
      {NAN, 65, {{kConditionEvent, 0}, {kFuelValveEvent, 0}}},
      {NAN, 10, {{kConditionEvent, 13862}}},
  };
  for (const auto& c : cases) {
    host->set_variable(560, c.valve);
    EXPECT_EQ(drag(kCondition, 5, c.drag_y), c.events) << "valve " << c.valve << " at " << c.drag_y;
  }
}

// Failure 20 freezes the handles and takes the lit pedestal to image 0; the levers still answer.
TEST_F(PedestalTest, Failure20FreezesHandlesAndDarkensThePedestal) {
  block().set(zt::field::bus_powered, 1);
  block().set(zt::field::panel_lights_on, 1);
  host->set_variable(328, 8192);
  host->set_variable(128, 16383);
  json el = elements();
  ASSERT_EQ(el[kLit]["image"], 1);
  host->set_failure(20, true);
  host->set_variable(328, 0);
  host->set_variable(128, 0);
  el = elements();
  EXPECT_EQ(el[kLit]["image"], 0);
  EXPECT_NEAR(el[kFlapHandle]["y"].get<double>(), 33, 1e-4);
  EXPECT_NEAR(el[kPowerHandle]["y"].get<double>(), -75, 1e-9);
  EXPECT_EQ(press(kFlap, 33), json::array({{kFlapEvent, 8192}}));
  host->set_failure(20, false);
  el = elements();
  EXPECT_EQ(el[kFlapHandle]["y"], 0.0);
  EXPECT_EQ(el[kLit]["image"], 1);
}

}  // namespace
