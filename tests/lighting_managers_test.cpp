// The two lighted background managers, driven through the host: the main panel's follows the
// shared block's lighting flags while the bus is powered, the overhead's acts when the panel
// lighting (token 10) comes on or goes off.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "gauge_test.h"
#include "panelhost/render.h"

namespace {

using zt84test::GaugeTest;

constexpr uint32_t kLitPanelChanged = 65750;

bool traced(const panelhost::Gauge& gauge, const std::string& service) {
  return std::find(gauge.trace.begin(), gauge.trace.end(), service) != gauge.trace.end();
}

// What both managers share: an invisible 800 x 600 gauge without mouse areas.
void expect_manager_shape(panelhost::Host& host, panelhost::Gauge& gauge, const nlohmann::json& g) {
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], nlohmann::json({800, 600}));
  EXPECT_TRUE(g["areas"].empty());
  host.kill(gauge);
  host.install(gauge);
  for (const char* service : {"install_mouse_areas", "register_mouse_areas", "unregister_mouse_areas"})
    EXPECT_FALSE(traced(gauge, service)) << service;
  EXPECT_FALSE(host.mouse(gauge, 400, 300, zt::kMousePress));
}

// ---- main panel ---------------------------------------------------------------------------------

class NightBackdropTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("nightbackdrop");
  }
  void lighting(int32_t bus, int32_t panel, int32_t flood) {
    block().set(zt::field::bus_powered, bus);
    block().set(zt::field::panel_lights_on, panel);
    block().set(zt::field::flood_lights_on, flood);
  }
  // The lit panel's image after one frame, and the key events that frame sent.
  std::pair<int, nlohmann::json> frame() {
    host->frame();
    nlohmann::json g = gauge_dump(*gauge);
    return {g["elements"][1]["image"].get<int>(), g["events"]};
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(NightBackdropTest, DescribesItself) {
  nlohmann::json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Lighted Background Manager");
  ASSERT_EQ(g["elements"].size(), 2u);
  EXPECT_EQ(g["elements"][0]["kind"], "static");
  EXPECT_EQ(g["elements"][0]["resource_id"], 4096);
  EXPECT_EQ(g["elements"][0]["image_flags"], 0x3);
  EXPECT_EQ(g["elements"][1]["kind"], "icon");
  EXPECT_EQ(g["elements"][1]["depth"], 1);
  EXPECT_EQ(g["elements"][1]["resource_id"], 4096);
  EXPECT_EQ(g["elements"][1]["image_flags"], 0x7);
  for (const panelhost::Image* image : gauge->nodes[1].bitmaps) {
    EXPECT_EQ(image->width, 800);
    EXPECT_EQ(image->height, 600);
  }
  EXPECT_EQ(gauge->nodes[1].bitmaps.size(), 3u);
  expect_manager_shape(*host, *gauge, g);
}

// The picture for each state of the bus and the two flags, from a manager that has shown the
// day picture so far: any non-zero value counts as set, panel lights win over flood lights, and
// without bus power the day picture shows whatever the flags say.
TEST_F(NightBackdropTest, PictureFollowsBusAndFlags) {
  const struct {
    int32_t bus, panel, flood;
    int image;
  } cases[] = {
      {0, 0, 0, 0},  {0, 1, 0, 0},  {0, 0, 1, 0},  {0, 1, 1, 0},         {1, 0, 0, 0},
      {1, 1, 0, 1},  {1, 0, 1, 2},  {1, 1, 1, 1},  {-1, 0, 7, 2},        {1, INT32_MIN, 0, 1},
      {256, 0, -5, 2}, {INT32_MAX, 2, 2, 1},
  };
  for (const auto& c : cases) {
    lighting(0, 0, 0);
    frame();
    lighting(c.bus, c.panel, c.flood);
    auto [image, events] = frame();
    EXPECT_EQ(image, c.image) << c.bus << " " << c.panel << " " << c.flood;
    nlohmann::json expected = nlohmann::json::array();
    if (c.image != 0) expected.push_back({kLitPanelChanged, 1});
    EXPECT_EQ(events, expected) << c.bus << " " << c.panel << " " << c.flood;
  }
}

// One key event per change of picture while powered; none while the bus is off, none when power
// comes back to an unchanged picture, and one when it comes back to a changed one.
TEST_F(NightBackdropTest, AnnouncesEachChangeWhilePowered) {
  const struct {
    int32_t bus, panel, flood;
    int image;
    bool announced;
  } steps[] = {
      {1, 0, 0, 0, false}, {1, 1, 0, 1, true},  {1, 1, 0, 1, false}, {1, 0, 1, 2, true},  {1, 0, 0, 0, true},
      {1, 0, 1, 2, true},  {0, 0, 1, 0, false}, {1, 0, 1, 2, false}, {0, 0, 1, 0, false}, {0, 1, 0, 0, false},
      {1, 1, 0, 1, true},  {1, 1, 1, 1, false}, {1, 0, 1, 2, true},
  };
  int i = 0;
  for (const auto& s : steps) {
    lighting(s.bus, s.panel, s.flood);
    auto [image, events] = frame();
    EXPECT_EQ(image, s.image) << "step " << i;
    nlohmann::json expected = nlohmann::json::array();
    if (s.announced) expected.push_back({kLitPanelChanged, 1});
    EXPECT_EQ(events, expected) << "step " << i;
    ++i;
  }
}

// A reinstalled manager starts as at load: the lit picture asked for is announced again.
TEST_F(NightBackdropTest, ReinstallAnnouncesTheLitPictureAgain) {
  lighting(1, 0, 1);
  EXPECT_EQ(frame().first, 2);
  host->kill(*gauge);
  host->install(*gauge);
  auto [image, events] = frame();
  EXPECT_EQ(image, 2);
  EXPECT_EQ(events, nlohmann::json::array({{kLitPanelChanged, 1}}));
}

// The lit panel is drawn over the window except in its instrument holes; the day picture draws
// nothing at all. A failure changes nothing: the manager lists none.
TEST_F(NightBackdropTest, DrawsTheLitPanelAroundTheInstrumentHoles) {
  const int face_x = 470, face_y = 430;  // the panel face between the instruments
  const int hole_x = 92, hole_y = 122;   // the airspeed indicator's hole
  host->frame();
  EXPECT_EQ(panelhost::rgba_at(panelhost::picture(*gauge), face_x, face_y).a, 0);
  lighting(1, 1, 0);
  probe("fail 20 on\nfail 3 on\nframe");
  panelhost::Rgba grey = panelhost::rgba_at(panelhost::picture(*gauge), face_x, face_y);
  EXPECT_EQ(grey.a, 255);
  EXPECT_LE(std::abs(grey.r - grey.b), 8) << "panel lighting is neutral grey";
  EXPECT_EQ(panelhost::rgba_at(panelhost::picture(*gauge), hole_x, hole_y).a, 0);
  lighting(1, 0, 1);
  host->frame();
  panelhost::Rgba red = panelhost::rgba_at(panelhost::picture(*gauge), face_x, face_y);
  EXPECT_EQ(red.a, 255);
  EXPECT_GT(red.r, 2 * red.g) << "flood lighting is red";
}

// ---- overhead panel -----------------------------------------------------------------------------

class OverheadLightTest : public GaugeTest {
 protected:
  static constexpr int kPanelPicture = 0, kWatcher = 1, kFloodPicture = 2;
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("overheadlight");
  }
  void flags(int32_t panel, int32_t flood) {
    block().set(zt::field::panel_lights_on, panel);
    block().set(zt::field::flood_lights_on, flood);
  }
  // Whether the two lit pictures are drawn after a frame with the lighting at `value`.
  std::pair<bool, bool> shown(double value) {
    host->set_variable(10, value);
    host->frame();
    nlohmann::json e = gauge_dump(*gauge)["elements"];
    EXPECT_EQ(e[kWatcher]["value"], 0);
    return {e[kPanelPicture]["drawn"].get<bool>(), e[kFloodPicture]["drawn"].get<bool>()};
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(OverheadLightTest, DescribesItself) {
  nlohmann::json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Lighted Overhead Panel Background Manager");
  const zt84test::ElementRow elements[] = {
      {"static", 4099, 0, 0, 0x40000007, 0}, {"icon", 4103, 0, 0, 0x7, 1}, {"static", 4102, 0, 0, 0x40000007, 1}};
  ASSERT_NO_FATAL_FAILURE(zt84test::expect_elements(g["elements"], elements));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(g["elements"][i]["drawn"], i == kWatcher) << i << ": only the watcher's black pixel is drawn at load";
  EXPECT_EQ(gauge->nodes[kWatcher].bitmaps[0]->width, 1);
  EXPECT_EQ(gauge->nodes[kFloodPicture].bitmaps[0]->width, 800);
  expect_manager_shape(*host, *gauge, g);
}

// Sequences of (lighting value, flags) and the pictures shown after each step. The pictures follow
// the flags only at the moment the lighting comes on, and hide when it goes off; the lighting
// moving between non-zero values keeps them.
TEST_F(OverheadLightTest, PicturesFollowTheLightingComingOn) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Step {
    double lighting;
    int32_t panel, flood;
    bool panel_shown, flood_shown;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"flood only, on then off", {{0, 0, 1, false, false}, {1, 0, 1, false, true}, {0, 0, 1, false, false}}},
      {"flood only, 1 then 2 keeps it", {{1, 0, 1, false, true}, {2, 0, 1, false, true}, {-3, 0, 1, false, true}}},
      {"both flags show both", {{1, 1, 1, true, true}, {0, 1, 1, false, false}}},
      {"panel flag only", {{1, 1, 0, true, false}}},
      {"flags changing while on change nothing",
       {{1, 0, 0, false, false}, {1, 1, 1, false, false}, {0, 1, 1, false, false}, {1, 1, 1, true, true},
        {1, 0, 0, true, true}}},
      {"flags while off change nothing", {{0, 1, 1, false, false}, {0, 0, 0, false, false}}},
      {"fractions below one are off", {{0.9, 1, 1, false, false}, {-0.5, 1, 1, false, false}, {1.5, 1, 1, true, true}}},
      {"odd values", {{kNaN, 1, 1, false, false}, {INFINITY, 1, 0, true, false}, {-INFINITY, 0, 1, true, false},
                      {kNaN, 0, 1, false, false}, {1e300, 0, 1, false, true}}},
  };
  for (const auto& c : cases) {
    host->kill(*gauge);
    host->set_variable(10, 0);
    flags(0, 0);
    host->install(*gauge);
    int i = 0;
    for (const Step& s : c.steps) {
      flags(s.panel, s.flood);
      auto [panel, flood] = shown(s.lighting);
      EXPECT_EQ(panel, s.panel_shown) << c.name << ", step " << i;
      EXPECT_EQ(flood, s.flood_shown) << c.name << ", step " << i;
      ++i;
    }
  }
}

// A reinstalled manager takes the lighting afresh: lit pictures that the flags no longer ask for
// do not linger, and those they ask for show on the first frame.
TEST_F(OverheadLightTest, ReinstallTakesTheLightingAfresh) {
  flags(1, 0);
  EXPECT_EQ(shown(1), std::make_pair(true, false));
  host->kill(*gauge);
  flags(0, 1);
  host->install(*gauge);
  EXPECT_EQ(shown(1), std::make_pair(false, true));
}

// Failure 20 takes the lit pictures out while it lasts; the watcher keeps following the lighting.
TEST_F(OverheadLightTest, FailureTwentyHidesTheLitPictures) {
  flags(1, 1);
  probe("fail 20 on");
  EXPECT_EQ(shown(1), std::make_pair(false, false));
  probe("fail 20 off");
  EXPECT_EQ(shown(1), std::make_pair(true, true));
  probe("fail 20 on");
  shown(0);
  probe("fail 20 off");
  EXPECT_EQ(shown(0), std::make_pair(false, false));
}

// The lit section is drawn in the electrical power section only, red over grey when both show.
TEST_F(OverheadLightTest, DrawsTheElectricalSectionOnly) {
  flags(1, 1);
  shown(1);
  const panelhost::Canvas& picture = panelhost::picture(*gauge);
  EXPECT_EQ(panelhost::rgba_at(picture, 200, 100).a, 0) << "left of the section";
  EXPECT_EQ(panelhost::rgba_at(picture, 600, 300).a, 0) << "below the section";
  panelhost::Rgba face = panelhost::rgba_at(picture, 620, 170);
  EXPECT_EQ(face.a, 255);
  EXPECT_GT(face.r, 2 * face.g) << "the flood picture lies over the panel-light one";
}

}  // namespace
