// The probe commands for the second ADF receiver and the engine's GPS records: what they set, and
// the lines they refuse.

#include <cstdlib>
#include <string>

#include "gauge_test.h"
#include "panelhost/probe.h"
#include "zt84/gps.h"

namespace {

using zt84test::GaugeTest;

// Each test runs probe scripts against the host's block; refusal() turns a thrown ProbeError into
// its message so that a table of bad lines can be checked in one loop.
class NavigationProbeTest : public GaugeTest {
 protected:
  void TearDown() override {
    GaugeTest::TearDown();
    // This runs after the base teardown because ReceiverCommandsNeedTheStandInLibrary points this
    // variable at other libraries; later hosts would otherwise pick up that path.
    setenv("ZT84_ADF2_LIBRARY", ZT84_ADF2_STAND_IN_PATH, 1);
  }
  // The reason a one-line script is refused with, or "" when it runs.
  std::string refusal(const std::string& line) {
    try {
      probe(line);
    } catch (const panelhost::ProbeError& e) {
      EXPECT_EQ(e.line(), 1) << line;
      return e.what();
    }
    // An empty result never contains a non-empty reason, so a bad line that runs makes its case
    // fail.
    return "";
  }
};

TEST_F(NavigationProbeTest, GpsCommandsWriteTheRecordsAndTheirAddresses) {
  EXPECT_EQ(block().get(zt::field::gps_nav_record), 0u);  // nothing placed before a gps command
  probe("gps waypoint_bearing -271\ngps ground_speed 140\ngps waypoint_distance 12.5\ngps active_waypoint 999\n"
        "gps ident 999 KJFK\ngps ident 0 " + std::string(68, 'Z'));
  const uint8_t* nav = zt::gps::record_at(block().get(zt::field::gps_nav_record));
  const uint8_t* table = zt::gps::record_at(block().get(zt::field::gps_waypoint_table));
  ASSERT_NE(nav, nullptr);
  ASSERT_NE(table, nullptr);
  // The bearing is stored as given, with no wrap into 0 to 359.
  EXPECT_EQ(zt::gps::load<int32_t>(nav, zt::gps::kWaypointBearing), -271);
  EXPECT_EQ(zt::gps::load<int32_t>(nav, zt::gps::kGroundSpeed), 140);
  EXPECT_EQ(zt::gps::load<double>(nav, zt::gps::kWaypointDistance), 12.5);
  EXPECT_EQ(zt::gps::load<int32_t>(nav, zt::gps::kActiveWaypoint), 999);
  EXPECT_STREQ(zt::gps::waypoint_ident(table, 999), "KJFK");
  EXPECT_EQ(std::string(zt::gps::waypoint_ident(table, 0)), std::string(68, 'Z'));
  EXPECT_EQ(zt::gps::waypoint_ident(table, 1000), nullptr);
  // Nulled by a block command, written again by the next gps command.
  probe("block gps_waypoint_table 0");
  EXPECT_EQ(block().get(zt::field::gps_waypoint_table), 0u);
  probe("gps ident 1 X");
  // The gps command writes the address of the same table back into the field, so the earlier
  // pointer matches again.
  EXPECT_EQ(zt::gps::record_at(block().get(zt::field::gps_waypoint_table)), table);
}

TEST_F(NavigationProbeTest, BadLinesAreRefusedWithTheirReason) {
  const struct {
    std::string line;
    std::string reason;
  } cases[] = {
      {"gps", "usage: gps"},
      {"gps waypoint_bearing", "usage: gps"},
      {"gps waypoint_bearing 1.5", "is not a whole number"},
      {"gps waypoint_distance x", "is not a number"},
      {"gps heading 5", "unknown GPS field 'heading'"},
      {"gps ident 1000 ABC", "waypoint 1000 is outside the table (0 to 999)"},
      {"gps ident -1 ABC", "waypoint -1 is outside the table"},
      {"gps ident 2 " + std::string(69, 'A'), "at most 68 characters"},
      {"gps ground_speed 4294967296", "out of range"},
      {"adf2", "usage: adf2"},
      {"adf2 volume 3", "usage: adf2"},
      {"adf2 signal", "usage: adf2"},
      {"adf2 signal one", "is not a whole number"},
      {"adf2 bearing north", "is not a number"},
  };
  // Each reason only has to appear somewhere in the message, so the text around it may change.
  for (const auto& c : cases) {
    std::string why = refusal(c.line);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.line << ": " << why;
  }
  // A command with no value after its field is refused, except for these two identifier commands.
  EXPECT_EQ(refusal("adf2 id"), "");  // an empty identifier
  EXPECT_EQ(refusal("gps ident 3"), "");
}

TEST_F(NavigationProbeTest, ReceiverCommandsNeedTheStandInLibrary) {
  setenv("ZT84_ADF2_LIBRARY", "/nonexistent/adf2mod.so", 1);
  // A new Host is made after each setenv so that the command looks for the library at the new
  // path.
  host = std::make_unique<panelhost::Host>();
  EXPECT_NE(refusal("adf2 signal 1").find("the second-ADF library '/nonexistent/adf2mod.so' could not be loaded"),
            std::string::npos);
  // A library without the stand-in's controls.
  setenv("ZT84_ADF2_LIBRARY", zt84test::test_module_path("testpanel").c_str(), 1);
  host = std::make_unique<panelhost::Host>();
  // This library loads, so the refusal names the missing control rather than the file.
  EXPECT_NE(refusal("adf2 bearing 10").find("has no control Adf2StandInSetRelativeBearing"), std::string::npos);
}

}  // namespace
