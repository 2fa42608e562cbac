// The overhead electrical panel, driven through the host.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gauge_test.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

// Elements in drawing order: the background, the four switches (day, then lit), the five lamps.
enum Element {
  kAvionicDay = 1, kAvionicLit, kBatteryDay, kBatteryLit, kGen1Day, kGen1Lit, kGen2Day, kGen2Lit,
  kAvionicLamp, kGen1Lamp, kGen2Lamp, kGen2OnLamp, kBatteryLamp,
};

// A point inside each switch's mouse box.
struct Click {
  int x, y;
};
constexpr Click kAvionicClick = {530, 40}, kBatteryClick = {560, 120}, kGen1Click = {680, 120},
                kGen2Click = {515, 120};

class OverheadTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("overhead");
  }
  json elements() {
    host->frame();
    return gauge_dump(*gauge)["elements"];
  }
  json click(Click c) {
    EXPECT_TRUE(host->mouse(*gauge, c.x, c.y, zt::kMousePress));
    return gauge_dump(*gauge)["events"];
  }
  void lighting(int panel, int flood) {
    block().set(zt::field::panel_lights_on, panel);
    block().set(zt::field::flood_lights_on, flood);
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(OverheadTest, DescribesItself) {
  json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "ZT-84 Overhead Panel (Electrical Systems)");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 200);
  EXPECT_EQ(g["size"], json({800, 148}));
  const zt84test::ElementRow expected[] = {
      {"static", 1000, 0, 0, 0x1, 0},    {"icon", 1100, 526, 30, 0x81, 1},  {"icon", 1107, 526, 30, 0x85, 1},
      {"icon", 1120, 554, 109, 0x81, 1}, {"icon", 1127, 554, 109, 0x85, 1}, {"icon", 1144, 675, 110, 0x81, 1},
      {"icon", 1151, 675, 110, 0x5, 1},  {"icon", 1120, 508, 109, 0x81, 1}, {"icon", 1127, 508, 109, 0x85, 1},
      {"icon", 1140, 486, 17, 0x87, 1},  {"icon", 1140, 706, 80, 0x87, 1},  {"icon", 1140, 495, 79, 0x87, 1},
      {"icon", 1140, 537, 91, 0x87, 1},  {"icon", 1140, 580, 79, 0x87, 1},
  };
  zt84test::expect_elements(g["elements"], expected);
  // One outer parent; each switch a parent with a help text and one press child of its own.
  const zt84test::AreaRow areas[] = {
      {"parent", 0, 0, 800, 148, -1, 0},
      {"parent", 526, 30, 23, 29, -1, 0xAB0F},  {"child", 526, 30, 23, 29, 5, 0, 0x20000000, 0, true},
      {"parent", 554, 109, 24, 27, -1, 0xAB13}, {"child", 554, 109, 24, 27, 5, 0, 0x20000000, 0, true},
      {"parent", 675, 110, 23, 26, -1, 0xAB7F}, {"child", 675, 110, 24, 27, 5, 0, 0x20000000, 0, true},
      {"parent", 508, 109, 24, 27, -1, 0xAB7F}, {"child", 508, 109, 24, 27, 5, 0, 0x20000000, 0, true}};
  zt84test::expect_areas(g["areas"], areas);
}

// Every switch shows its position in the day icon and, over it, in the lit icon of the lighting
// in force: grey (images 1, 2) with the panel lights, which win; red (3, 4) with the flood lights;
// nothing (0) with neither. A value other than 0 counts as on.
TEST_F(OverheadTest, SwitchImagesFollowPositionAndLighting) {
  struct Switch {
    const char* name;
    int day, lit;
    int32_t token;  // 0: the GEN 2 switch, in the shared block
  };
  const Switch switches[] = {{"AVIONIC 1 / GEN 2 TIE", kAvionicDay, kAvionicLit, 740},
                             {"BAT", kBatteryDay, kBatteryLit, 364},
                             {"GEN 1", kGen1Day, kGen1Lit, 565},
                             {"GEN 2", kGen2Day, kGen2Lit, 0}};
  const struct {
    double value;
    int on;
  } positions[] = {{0, 0}, {1, 1}, {0.9, 0}, {2, 1}, {-1, 1}, {1e300, 1}, {NAN, 0}, {-INFINITY, 1}};
  const struct {
    int panel, flood;
    int lit_off, lit_on;
  } lightings[] = {{0, 0, 0, 0}, {1, 0, 1, 2}, {0, 1, 3, 4}, {1, 1, 1, 2}, {-7, 0, 1, 2}, {0, 256, 3, 4}};
  for (const Switch& s : switches) {
    for (const auto& p : positions) {
      if (s.token != 0) {
        host->set_variable(s.token, p.value);
      } else {
        if (std::isnan(p.value) || p.value == 0.9) continue;  // a byte holds whole numbers only
        block().set(zt::field::gen2_switch, static_cast<int8_t>(std::isinf(p.value) || p.value > 127 ? -128 : p.value));
      }
      for (const auto& l : lightings) {
        lighting(l.panel, l.flood);
        json el = elements();
        const std::string what = std::string(s.name) + " at " + std::to_string(p.value) + ", lights " +
                                 std::to_string(l.panel) + "/" + std::to_string(l.flood);
        EXPECT_EQ(el[s.day]["image"], 1 + p.on) << what;
        EXPECT_EQ(el[s.lit]["image"], p.on ? l.lit_on : l.lit_off) << what;
        EXPECT_TRUE(el[s.day]["drawn"]) << what;
        EXPECT_TRUE(el[s.lit]["drawn"]) << what;
      }
    }
  }
}

TEST_F(OverheadTest, SwitchClicksSendTheirEventsPoweredOrNot) {
  const struct {
    Click at;
    uint32_t event;
  } cases[] = {{kAvionicClick, 66293}, {kBatteryClick, 66241}, {kGen1Click, 66363}};
  for (int powered : {0, 1}) {
    block().set(zt::field::bus_powered, powered);
    for (const auto& c : cases) EXPECT_EQ(click(c.at), json::array({{c.event, 1}})) << c.event << " powered " << powered;
  }
  // Between the switches nothing answers.
  EXPECT_FALSE(host->mouse(*gauge, 600, 60, zt::kMousePress));
  EXPECT_TRUE(gauge_dump(*gauge)["events"].empty());
}

// The battery switch puts out the panel lights unless the engine holds them; flood lighting stays.
TEST_F(OverheadTest, BatteryClickClearsThePanelLightsUnlessHeld) {
  const struct {
    int panel, flood, hold;
    int panel_after;
  } cases[] = {{1, 0, 0, 0}, {5, 1, 0, 0}, {1, 0, 1, 1}, {1, 1, 200, 1}, {0, 1, 0, 0}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    lighting(c.panel, c.flood);
    block().set(zt::field::panel_lights_hold, static_cast<uint8_t>(c.hold));
    EXPECT_EQ(click(kBatteryClick), json::array({{66241, 1}}));
    EXPECT_EQ(block().get(zt::field::panel_lights_on), c.panel_after) << c.panel << "/" << c.flood << " hold " << c.hold;
    EXPECT_EQ(block().get(zt::field::flood_lights_on), c.flood);
  }
}

// The GEN 2 switch sends nothing: it keeps its position in the shared block, where it outlives a
// reinstalled gauge.
TEST_F(OverheadTest, Gen2ClickTogglesTheSharedByte) {
  const struct {
    int8_t before, after;
  } cases[] = {{0, 1}, {1, 0}, {5, 0}, {-1, 0}, {127, 0}};
  for (const auto& c : cases) {
    block().set(zt::field::gen2_switch, c.before);
    EXPECT_TRUE(click(kGen2Click).empty());
    EXPECT_EQ(block().get(zt::field::gen2_switch), c.after) << int(c.before);
  }
  block().set(zt::field::gen2_switch, int8_t{0});
  click(kGen2Click);
  click(kGen2Click);
  EXPECT_EQ(block().get(zt::field::gen2_switch), 0);
  click(kGen2Click);
  host->kill(*gauge);
  host->install(*gauge);
  EXPECT_EQ(elements()[kGen2Day]["image"], 2);
}

// Lamps against bus power and the engine's on-line fields; the 32-bit fields count as on line when
// any of their bytes is set.
TEST_F(OverheadTest, LampsFollowBusAndGenerators) {
  struct Case {
    int32_t bus, avionic1, generators;
    uint8_t battery;
    int8_t gen2;
    std::vector<int> lit;  // avionic, gen 1, gen 2, gen 2 on, battery
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0, {1, 1, 1, 0, 1}},
      {1, 1, 1, 1, 1, {0, 0, 0, 1, 0}},
      {0, 0, 1, 0, 1, {0, 0, 0, 1, 0}},
      {0, 0, 0, 0, 0, {0, 0, 0, 0, 0}},
      {1, 1, 1, 1, 0, {0, 0, 1, 0, 0}},
      {1, 0, 0, 1, 1, {1, 1, 1, 0, 0}},
      {-1, 256, 256, 255, -1, {0, 0, 0, 1, 0}},
      {0x100, 0x1000000, 0, 0, 1, {0, 1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    block().set(zt::field::bus_powered, c.bus);
    block().set(zt::field::avionic1_on_line, c.avionic1);
    block().set(zt::field::generators_on_line, c.generators);
    block().set(zt::field::battery_on_line, c.battery);
    block().set(zt::field::gen2_switch, c.gen2);
    json el = elements();
    std::vector<int> lit;
    for (int e : {kAvionicLamp, kGen1Lamp, kGen2Lamp, kGen2OnLamp, kBatteryLamp}) lit.push_back(el[e]["image"]);
    EXPECT_EQ(lit, c.lit) << "bus " << c.bus << " avionic " << c.avionic1 << " generators " << c.generators
                          << " battery " << int(c.battery) << " gen2 " << int(c.gen2);
  }
}

// Failure 20 takes the lit switches off the panel; the day switches and the lamps stay.
TEST_F(OverheadTest, Failure20HidesTheLitSwitches) {
  lighting(1, 0);
  host->set_failure(20, true);
  json el = elements();
  for (int e = kAvionicDay; e <= kBatteryLamp; ++e) {
    bool lit_twin = e == kAvionicLit || e == kBatteryLit || e == kGen1Lit || e == kGen2Lit;
    EXPECT_EQ(el[e]["drawn"], !lit_twin) << e;
  }
  host->set_failure(20, false);
  el = elements();
  EXPECT_TRUE(el[kGen1Lit]["drawn"]);
}

}  // namespace
