// The version-800 push-button, driven through the host: its records in their own layout, its
// mouse areas taken from the header, its start through the gauge callback, and its toggle.

#include <algorithm>
#include <string>

#include "gauge_test.h"
#include "zt84/records800.h"

namespace {

using zt84test::GaugeTest;

constexpr uint32_t kPushEvent = 66477;
constexpr int kLever = 1;  // the icon, after the background

class PushButtonTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("zt84mrkbtn");
  }
  int lever_image() { return element(*gauge, kLever)["image"].get<int>(); }
  // Clicks at a point and runs a frame; the events sent, and the lever's image after the frame.
  std::pair<nlohmann::json, int> click(int x, int y) {
    probe("click zt84mrkbtn " + std::to_string(x) + " " + std::to_string(y) + "\nframe");
    nlohmann::json g = gauge_dump(*gauge);
    return {g["events"], g["elements"][kLever]["image"].get<int>()};
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(PushButtonTest, DescribesItselfInTheVersion800Layout) {
  host->frame();
  nlohmann::json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "zt84mrkbtn");
  EXPECT_EQ(g["version"], 800);
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], nlohmann::json({7, 16}));
  EXPECT_EQ(gauge->linkage->version, 0x800u);
  ASSERT_EQ(g["elements"].size(), 2u);
  const nlohmann::json& background = g["elements"][0];
  EXPECT_EQ(background["kind"], "static");
  EXPECT_EQ(background["resource_id"], 0x100);
  EXPECT_EQ(background["image_flags"], 0x4083);
  const nlohmann::json& lever = g["elements"][kLever];
  EXPECT_EQ(lever["kind"], "icon");
  EXPECT_EQ(lever["depth"], 1);
  EXPECT_EQ(lever["resource_id"], 0x1100);
  EXPECT_EQ(lever["image_flags"], 0x4083);
  EXPECT_EQ(lever["image"], 0);
  // The icon's images follow one another by one resource id, not by three.
  ASSERT_EQ(gauge->nodes[kLever].bitmaps.size(), 2u);
  EXPECT_NE(gauge->nodes[kLever].bitmaps[0], gauge->nodes[kLever].bitmaps[1]);
  EXPECT_EQ(gauge->bitmaps.count(0x1101), 1u);
  EXPECT_EQ(gauge->bitmaps.count(0x1103), 0u);
  // The areas of the header, laid out on the background's size.
  EXPECT_EQ(g["areas"], nlohmann::json::parse(R"([
      {"type": "parent", "box": [0, 0, 7, 16], "cursor": -1, "help_id": 0},
      {"type": "child", "box": [0, 0, 7, 15], "cursor": 5, "help_id": 0, "mouse_flags": 536870912,
       "event_id": 0, "callback": true}])"));
  // The module calls no mouse-area service: the host lays the areas out itself.
  for (const char* service : {"install_mouse_areas", "register_mouse_areas", "unregister_mouse_areas"})
    EXPECT_EQ(std::count(gauge->trace.begin(), gauge->trace.end(), service), 0) << service;
}

// Each click sends 66477 with value 0 and moves the lever; clicks outside the child's box (its
// last row and everything right of it) do nothing.
TEST_F(PushButtonTest, ClicksToggleTheLever) {
  const nlohmann::json sent = nlohmann::json::array({{kPushEvent, 0}});
  const nlohmann::json none = nlohmann::json::array();
  const struct {
    int x, y;
    bool taken;
    int image;
  } clicks[] = {{3, 8, true, 1}, {0, 0, true, 0}, {6, 14, true, 1}, {3, 15, false, 1}, {7, 3, false, 1},
                {-1, 3, false, 1}, {6, 0, true, 0}, {0, 14, true, 1}, {3, 3, true, 0}};
  int i = 0;
  for (const auto& c : clicks) {
    auto [events, image] = click(c.x, c.y);
    EXPECT_EQ(events, c.taken ? sent : none) << "click " << i << " at " << c.x << ", " << c.y;
    EXPECT_EQ(image, c.image) << "click " << i;
    ++i;
  }
}

// The host starts the gauge with service 10 once per install, after initialize; the first start
// puts the lever down, later ones leave it where it is. No other service number does anything.
TEST_F(PushButtonTest, StartsOncePerLoad) {
  const auto starts = [&] {
    return std::count(gauge->trace.begin(), gauge->trace.end(), "gauge_callback 10");
  };
  ASSERT_EQ(starts(), 1);
  auto initialize = std::find(gauge->trace.begin(), gauge->trace.end(), "initialize_elements");
  EXPECT_LT(initialize - gauge->trace.begin(),
            std::find(gauge->trace.begin(), gauge->trace.end(), "gauge_callback 10") - gauge->trace.begin());
  click(3, 8);
  host->kill(*gauge);
  EXPECT_TRUE(gauge_dump(*gauge)["areas"].empty()) << "the header's areas are removed at kill";
  EXPECT_FALSE(host->mouse(*gauge, 3, 8, zt::kMousePress));
  host->install(*gauge);
  EXPECT_EQ(starts(), 2);
  host->frame();
  EXPECT_EQ(lever_image(), 1) << "a second start leaves the lever up";
  EXPECT_EQ(gauge_dump(*gauge)["areas"].size(), 2u);
  for (int32_t service : {0, 1, 2, 9, 10, 11, 12, 13, -1, INT32_MAX, INT32_MIN})
    gauge->header->gauge_callback(gauge->header, service, 0);
  host->frame();
  EXPECT_EQ(lever_image(), 1);
  EXPECT_EQ(click(3, 8).second, 0);
}

// The two generations side by side in one host: each keeps its own layout, areas and events.
TEST_F(PushButtonTest, RunsBesideVersion610Modules) {
  panelhost::Gauge& vsi = load("climbrate");
  panelhost::Gauge& backdrop = load("nightbackdrop");
  probe("var 65 1950.72\nblock bus_powered 1\nblock flood_lights_on 1\nclick zt84mrkbtn 3 8\nframe 2");
  nlohmann::json d = dump();
  ASSERT_EQ(d["gauges"].size(), 3u);
  EXPECT_EQ(d["gauges"][0]["version"], 800);
  EXPECT_EQ(d["gauges"][0]["elements"][kLever]["image"], 1);
  EXPECT_EQ(d["gauges"][0]["events"], nlohmann::json::array({{kPushEvent, 0}}));
  EXPECT_EQ(d["gauges"][1]["version"], 610);
  EXPECT_NEAR(d["gauges"][1]["elements"][2]["value"].get<double>(), 1500.0, 1e-6);
  EXPECT_EQ(d["gauges"][2]["elements"][1]["image"], 2);
  EXPECT_EQ(d["gauges"][2]["events"], nlohmann::json::array({{65750, 1}}));
  // Neither generation's start reaches the other: only the push-button has a gauge callback.
  for (panelhost::Gauge* g : {&vsi, &backdrop})
    EXPECT_EQ(std::count(g->trace.begin(), g->trace.end(), "gauge_callback 10"), 0) << g->name;
  // A click on the vertical speed indicator's help area sends nothing anywhere.
  probe("click climbrate 70 70\nframe");
  nlohmann::json after = dump();
  for (const auto& g : after["gauges"]) EXPECT_TRUE(g["events"].empty()) << g["module"];
}

// The version-800 layout has static images and icons only; a module with another kind is refused.
TEST_F(PushButtonTest, RefusesKindsTheLayoutLacks) {
  try {
    host->load(zt84test::test_module_path("wrongkind800"));
    FAIL() << "a version-800 needle was accepted";
  } catch (const panelhost::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("needle"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("800"), std::string::npos) << e.what();
  }
  EXPECT_EQ(host->gauges().size(), 1u);
}

}  // namespace
