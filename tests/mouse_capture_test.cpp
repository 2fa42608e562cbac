// Mouse capture: after a press, the repeats, moves and release of that drag go to the pressed area,
// with the point relative to its box and not clamped to it, until the button is let go or pressed
// again.

#include <cstdint>
#include <string>

#include "gauge_test.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

// The test panel's areas: a press-only child over the whole 100 x 80 gauge (event 0x10001); a child
// at (60, 30, 20, 20) that answers presses and repeats and reports the point it gets as
// x * 1000 + y (event 0x11000) and the event bits (0x11001); a press-and-move child at
// (50, 50, 40, 10) (event 0x10002).
constexpr int64_t kReport = 0x11000, kFlags = 0x11001, kWhole = 0x10001, kMoveArea = 0x10002;
constexpr int64_t kPress = 0x20000000, kRepeat = 0x00200000;

json reported(int x, int y, int64_t flags) { return json::array({{kReport, x * 1000 + y}, {kFlags, flags}}); }

class MouseCaptureTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    probe("load " + zt84test::test_module_path("testpanel"));
  }
  // Runs one probe line and returns the events it made the named gauge send.
  json events_of(const std::string& line, const std::string& module = "testpanel") {
    probe(line);
    return gauge_dump(*host->find(module))["events"];
  }
};

TEST_F(MouseCaptureTest, TheDragFollowsThePressedArea) {
  const struct {
    const char* line;
    json events;
  } steps[] = {
      {"click 63 34", reported(3, 4, kPress)},
      {"hold 95 70", reported(35, 40, kRepeat)},      // outside the box, in the whole-gauge child
      {"hold 10 5", reported(-50, -25, kRepeat)},     // left of and above the box: negative, unclamped
      {"hold 400 -300", reported(340, -330, kRepeat)},  // off the gauge altogether
      {"drag 61 31", json::array()},                 // the pressed area takes no moves
      {"release 95 70", json::array()},              // nor the release, which ends the drag
      {"hold 95 70", json::array()},                 // no drag: the whole-gauge child, press only
      {"drag 51 51", json::array({{kMoveArea, 0}})},  // and moves go to the area under the point
      {"click 1 1", json::array({{kWhole, 0}})},
      {"hold 63 34", json::array()},                 // captured by the press-only child
      {"click 200 200", json::array()},              // a press on no area captures nothing
      {"hold 63 34", reported(3, 4, kRepeat)},
  };
  for (const auto& s : steps) EXPECT_EQ(events_of(s.line), s.events) << s.line;
}

TEST_F(MouseCaptureTest, KillAndASecondPressEndTheCapture) {
  events_of("click 63 34");
  probe("kill\ninstall");
  EXPECT_EQ(events_of("hold 95 70"), json::array());  // the area was unregistered with the drag
  EXPECT_EQ(events_of("hold 70 40"), reported(10, 10, kRepeat));

  events_of("click 63 34");
  events_of("click 1 1");
  EXPECT_EQ(events_of("hold 70 40"), json::array());  // the second press holds the drag
}

// One mouse: while a drag holds an area of one gauge, another gauge's areas get nothing until the
// button is let go.
TEST_F(MouseCaptureTest, ADragInOneGaugeKeepsTheOthersOut) {
  probe("load " + zt84test::module_path("pedestal"));
  events_of("click testpanel 63 34");
  EXPECT_EQ(events_of("drag pedestal 150 143", "pedestal"), json::array());  // the flap lever's slot
  EXPECT_EQ(events_of("hold testpanel 95 70"), reported(35, 40, kRepeat));
  EXPECT_EQ(events_of("release pedestal 150 143", "pedestal"), json::array());
  EXPECT_EQ(events_of("hold testpanel 95 70"), json::array());
  EXPECT_EQ(events_of("drag pedestal 150 143", "pedestal"), json::array({{65698, 8192}}));
  EXPECT_EQ(events_of("click pedestal 150 143", "pedestal"), json::array({{65698, 8192}}));
  EXPECT_EQ(host->mouse_capture(), host->find("pedestal"));
  EXPECT_EQ(events_of("click testpanel 70 40"), reported(10, 10, kPress));
  EXPECT_EQ(host->mouse_capture(), host->find("testpanel"));
  probe("unload testpanel");
  EXPECT_EQ(host->mouse_capture(), nullptr);
}

// The probe dump shows event values as signed 32-bit numbers.
TEST_F(MouseCaptureTest, EventValuesAreSigned32BitNumbers) {
  events_of("click 63 34");
  json e = events_of("hold 0 0");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0][1], -60030);
  EXPECT_EQ(e[1][1], kRepeat);
}

// A drag far past the window, to the ends of the numbers a point can have, holds the lever at the
// end of its slot, as a drag just past it does (the point relative to the box is held to a
// 32-bit number, not wrapped round to the other end).
TEST_F(MouseCaptureTest, ADragToTheEndsOfTheNumbersHoldsTheLeverAtItsSlotEnd) {
  probe("load " + zt84test::module_path("pedestal"));
  const struct {
    const char* far;
    const char* near;
  } cases[] = {{"-2147483648", "-1000"}, {"2147483647", "1000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.far);
    events_of("click pedestal 150 120", "pedestal");
    json near = events_of(std::string("drag pedestal 150 ") + c.near, "pedestal");
    events_of("release pedestal 150 120", "pedestal");
    events_of("click pedestal 150 120", "pedestal");
    json far = events_of(std::string("drag pedestal 150 ") + c.far, "pedestal");
    events_of("release pedestal 150 120", "pedestal");
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(far, near);
  }
}

}  // namespace
