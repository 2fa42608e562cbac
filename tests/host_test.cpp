// The host and the module skeleton together: routine order, the lifecycle differences between
// modules, what each element kind shows, failures, mouse areas and the shared block.

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "gauge_test.h"

namespace {

using zt84test::GaugeTest;
using Trace = std::vector<std::string>;

enum TestPanel { kRoot, kNeedle, kIcon, kSlider, kMoving, kSprite, kText, kLitHead, kLitChild, kProbeNeedle };

class HostTest : public GaugeTest {
 protected:
  panelhost::Gauge& panel() { return host->load(zt84test::test_module_path("testpanel")); }
  panelhost::Gauge& plain() { return host->load(zt84test::test_module_path("testplain")); }
};

TEST_F(HostTest, RoutinesCallServicesInSkeletonOrder) {
  panelhost::Gauge& g = panel();
  EXPECT_EQ(g.trace, (Trace{"query_elements", "install_elements", "install_mouse_areas", "register_mouse_areas",
                            "initialize_elements"}));
  g.trace.clear();
  host->kill(g);  // this gauge kills its elements before unregistering its areas
  EXPECT_EQ(g.trace, (Trace{"kill_elements", "unregister_mouse_areas"}));

  panelhost::Gauge& p = plain();  // no mouse area list: the mouse services are never called
  host->frame(2);
  host->kill(p);
  EXPECT_EQ(p.trace, (Trace{"query_elements", "install_elements", "initialize_elements", "kill_elements"}));
  EXPECT_EQ(p.updates, 2u);
}

TEST_F(HostTest, InstallAndInitializeHooksRun) {
  host->set_variable(900, 42);
  panelhost::Gauge& g = panel();
  host->frame();
  // initialize began with initialize_variable; install ended by hiding the lit branch.
  EXPECT_EQ(element(g, kProbeNeedle)["value"], 42.0);
  EXPECT_FALSE(element(g, kLitHead)["drawn"].get<bool>());
  EXPECT_FALSE(element(g, kLitChild)["drawn"].get<bool>());
  // A hidden element's child is still drawn.
  EXPECT_FALSE(element(g, kNeedle)["drawn"].get<bool>());
  EXPECT_TRUE(element(g, kIcon)["drawn"].get<bool>());
}

TEST_F(HostTest, ElementsShowTheirValuesByKind) {
  panelhost::Gauge& g = panel();
  const struct {
    double icon, moving_x, moving_y;
    int image;
    double shown_x, shown_y;
  } cases[] = {
      {1, 5, 5, 1, 5, 5},      {7, 25, 15, 2, 20, 10},          {-3, -1, -15, 0, 0, -10},
      {std::nan(""), std::nan(""), std::nan(""), 0, 0, -10}, {1e300, 1e300, -1e300, 2, 20, -10},
  };
  for (const auto& c : cases) {
    host->set_variable(902, c.icon);
    host->set_variable(908, c.moving_x);
    host->set_variable(909, c.moving_y);
    host->frame();
    EXPECT_EQ(element(g, kIcon)["image"], c.image) << c.icon;
    EXPECT_EQ(element(g, kMoving)["x"], c.shown_x) << c.moving_x;
    EXPECT_EQ(element(g, kMoving)["y"], c.shown_y) << c.moving_y;
  }
  host->set_variable(910, 3.5);
  host->set_variable(905, -7);
  host->set_variable(906, 2);
  host->set_variable(907, 400);
  host->set_variable(904, 12);
  host->frame();
  nlohmann::json el = gauge_dump(g)["elements"];
  EXPECT_EQ(el[kSlider]["x"], 3.5);
  EXPECT_EQ(el[kSprite]["x"], -7.0);  // sprite motions as returned, before scaling
  EXPECT_EQ(el[kSprite]["y"], 2.0);
  EXPECT_EQ(el[kSprite]["angle"], 400.0);
  EXPECT_EQ(el[kText]["text"], "12###");  // cut to char_count
  EXPECT_EQ(el[kText]["value"], 12.0);
  EXPECT_EQ(el[kText]["text_colour"], 0x0000FF);
}

TEST_F(HostTest, RateLimitedNeedleJumpsFirstThenTurnsByTheLimit) {
  host->set_variable(901, 90);
  panelhost::Gauge& g = panel();
  std::vector<double> angles;
  for (double target : {90.0, 0.0, 0.0, 355.0, 355.0}) {
    host->set_variable(901, target);
    host->frame();
    angles.push_back(element(g, kNeedle)["angle"].get<double>());
  }
  EXPECT_EQ(angles, (std::vector<double>{90, 80, 70, 60, 50}));
}

TEST_F(HostTest, FailuresFreezeZeroAndHide) {
  panelhost::Gauge& g = panel();
  host->set_variable(901, 30);
  host->frame(5);
  const struct {
    int key;
    double value;
    bool drawn;
  } cases[] = {{5, 30, false}, {6, 0, false}, {7, 60, false}, {99, 60, false}};
  // The needle is hidden itself; failure 7 (not drawn) is checked on its record below.
  for (const auto& c : cases) {
    host->set_failure(c.key, true);
    host->set_variable(901, 60);
    host->frame(5);
    EXPECT_EQ(element(g, kNeedle)["value"], c.value) << c.key;
    EXPECT_EQ(host->failure_action(*g.nodes[kNeedle].element), c.key == 99 ? 0 : c.key - 4) << c.key;
    host->set_failure(c.key, false);
    host->set_variable(901, 30);
    host->frame(5);
  }
  host->set_failure(7, true);
  g.nodes[kNeedle].element->image_flags &= ~zt::kImageHidden;
  EXPECT_FALSE(element(g, kNeedle)["drawn"].get<bool>());
  host->set_failure(7, false);
  EXPECT_TRUE(element(g, kNeedle)["drawn"].get<bool>());
}

TEST_F(HostTest, MouseEventsReachTheInnermostChild) {
  panelhost::Gauge& g = panel();
  using Events = std::vector<std::pair<uint32_t, uint32_t>>;
  const struct {
    int x, y;
    uint32_t event;
    bool taken;
    Events events;
  } cases[] = {
      {1, 1, zt::kMousePress, true, {{0x10001, 0}}},
      {63, 34, zt::kMousePress, true, {{0x11000, 3004}, {0x11001, zt::kMousePress}}},  // callback, relative point
      {63, 34, zt::kMouseRepeat, true, {{0x11000, 3004}, {0x11001, zt::kMouseRepeat}}},
      {63, 34, zt::kMouseMove, false, {}},   // the innermost child does not answer moves
      {1, 1, zt::kMouseMove, false, {}},    // still the drag of the press at 63, 34
      {1, 1, zt::kMouseRelease, false, {}},  // let go: events go to the area under the point
      {51, 51, zt::kMouseMove, true, {{0x10002, 0}}},  // inside the 0 x 0 parent that covers its own
      {99, 79, zt::kMousePress, true, {{0x10001, 0}}},
  };
  for (const auto& c : cases) {
    g.events.clear();
    EXPECT_EQ(host->mouse(g, c.x, c.y, c.event), c.taken) << c.x << "," << c.y;
    EXPECT_EQ(g.events, c.events) << c.x << "," << c.y;
  }
  host->kill(g);
  EXPECT_FALSE(host->mouse(g, 1, 1, zt::kMousePress));
}

// A host that never dumps (a flight) keeps only the latest key events, in the room it reserved at
// load: a gauge that sends events in its frames neither allocates nor makes the host grow.
TEST_F(HostTest, KeyEventsKeepTheLatestInTheirReservedRoom) {
  panelhost::Gauge& g = panel();
  const std::size_t room = g.events.capacity();
  const auto* storage = g.events.data();
  ASSERT_GE(room, panelhost::Gauge::kEventLimit);
  const uint32_t sent = 5 * panelhost::Gauge::kEventLimit + 3;
  for (uint32_t i = 0; i < sent; ++i) host->key_event(g, 0x10001, i);
  EXPECT_EQ(g.events.capacity(), room);
  EXPECT_EQ(g.events.data(), storage);
  ASSERT_GE(g.events.size(), panelhost::Gauge::kEventLimit / 2);
  ASSERT_LE(g.events.size(), panelhost::Gauge::kEventLimit);
  for (std::size_t i = 0; i < g.events.size(); ++i)  // the latest, in order
    EXPECT_EQ(g.events[i].second, sent - g.events.size() + i) << i;
}

TEST_F(HostTest, TwoModulesShareOneBlock) {
  plain();   // counts frames into gen2_switch
  panelhost::Gauge& g = panel();  // shows gen2_switch, later in the same frame
  block().set(zt::field::lamp_test, 1);
  host->frame(3);
  EXPECT_EQ(element(g, kSlider)["y"], 3.0);
  EXPECT_EQ(block().get(zt::field::gen2_switch), 3);
  EXPECT_EQ(element(*host->find("testplain"), 1)["value"], 1003.0);
}

TEST_F(HostTest, InstallKillInstallMapsTheBlockAnew) {
  panelhost::Gauge& p = plain();
  host->frame();
  host->kill(p);
  host->frame();  // killed gauges are not run
  EXPECT_EQ(block().get(zt::field::gen2_switch), 1);
  block().set(zt::field::lamp_test, 1);
  host->install(p);
  host->frame();
  EXPECT_EQ(block().get(zt::field::gen2_switch), 2);
  EXPECT_EQ(element(p, 1)["value"], 1002.0);
}

TEST_F(HostTest, EveryLoadStartsFromLoadTimeStatics) {
  plain();
  host->frame(4);
  host->unload(*host->find("testplain"));
  panelhost::Gauge& again = plain();
  host->frame();
  EXPECT_EQ(element(again, 1)["value"], 1.0);
  // A second host in the same process gets a module of its own.
  panelhost::Host other;
  panelhost::Gauge& copy = other.load(zt84test::test_module_path("testplain"));
  other.frame(3);
  host->frame();
  EXPECT_EQ(element(again, 1)["value"], 2.0);
  EXPECT_EQ(other.dump()["gauges"][0]["elements"][1]["value"], 3.0);
  EXPECT_NE(copy.library, again.library);
}

TEST_F(HostTest, ModulesReadTheClockTheHostSets) {
  panelhost::Gauge& p = plain();
  host->frame();
  double now = static_cast<double>(std::time(nullptr));
  EXPECT_NEAR(element(p, 2)["value"].get<double>(), now, 5);  // the real clock until one is set
  for (int64_t t : {int64_t{1000000000}, int64_t{1000000001}, int64_t{4000000000}}) {
    host->set_clock(t);
    host->frame();
    EXPECT_EQ(element(p, 2)["value"], static_cast<double>(t));
  }
}

TEST_F(HostTest, WithoutABlockGaugesReadZeroAndKeepWorking) {
  host.reset();
  setenv("ZT84_BLOCK_NAME", "no/such/block", 1);
  host = std::make_unique<panelhost::Host>();
  EXPECT_EQ(host->block().base(), nullptr);
  plain();
  panelhost::Gauge& g = panel();
  host->frame(2);
  EXPECT_EQ(element(*host->find("testplain"), 1)["value"], 2.0);
  EXPECT_EQ(element(g, kSlider)["y"], 0.0);
  EXPECT_EQ(dump()["block"]["gen2_switch"], 0);
}

TEST_F(HostTest, RefusesModulesThatAreNotGauges) {
  const struct {
    const char* module;
    const char* reason;
  } cases[] = {
      {"notagauge", "does not export Linkage"},
      {"badversion", "unknown version 999"},
      {"nullelements", "no element list"},
      {"looping", "loops"},
      {"deepnest", "nested more than"},
      {"missingbitmap", "needs bitmap 0x4D"},
  };
  for (const auto& c : cases) {
    std::string path = zt84test::test_module_path(c.module);
    try {
      host->load(path);
      ADD_FAILURE() << c.module << " was loaded";
    } catch (const panelhost::HostError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
    EXPECT_TRUE(host->gauges().empty()) << c.module << " left something loaded";
  }
  // The block holds nothing a refused module could have left mapped.
  EXPECT_THROW(host->load("/etc/hostname"), panelhost::HostError);
  EXPECT_THROW(host->load("/no/such/file.gau"), panelhost::HostError);
}

}  // namespace
