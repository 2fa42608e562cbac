// The horizontal situation indicator, driven through the host: compass, course pointer and bar by
// navigation source, the two bearing pointers with their sources and validity, the eleven readouts
// at their boundaries, the engine's GPS records and the second ADF.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "gauge_test.h"
#include "zt84/records.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

enum Element {
  kBackground = 0,
  kCard,
  kBug,
  kPointer1,
  kPointer2,
  kCourse,
  kBar,
  kAnnunciator,
  kSymbol1,
  kSymbol2,
  kLabel1,
  kIdent1,
  kLabel2,
  kIdent2,
  kDistance1,
  kDistance2,
  kHeading,
  kCourseText,
  kDistance,
  kStation,
  kGroundSpeed,
  kElementCount
};

constexpr uint32_t kWhite = 0xF0F0F0, kYellow = 0x00F0F0, kRed = 0x0000C0, kGreen = 0x96FA96;

class SituationDisplayTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("situationdisplay");
  }
  void TearDown() override {
    GaugeTest::TearDown();
    setenv("ZT84_ADF2_LIBRARY", ZT84_ADF2_STAND_IN_PATH, 1);
  }

  json run(const std::string& script) {
    probe(script + "\nframe");
    return gauge_dump(*gauge)["elements"];
  }
  std::string text(const std::string& script, int index) { return run(script)[index]["text"]; }

  panelhost::Gauge* gauge = nullptr;
};

// ---- description ---------------------------------------------------------------------------------

TEST_F(SituationDisplayTest, DescribesTheChainAndTheReadouts) {
  json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Electronic Horizontal Situation Indicator");
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], json({300, 300}));
  struct Row {
    const char* kind;
    uint32_t id;
    int x, y;
    uint32_t flags;
  };
  const Row rows[kElementCount] = {
      {"static", 0x1000, 0, 0, 0x3},    {"sprite", 0x1001, 23, 23, 0x87}, {"needle", 0x1112, 150, 150, 0x87},
      {"needle", 0x1009, 150, 150, 0x87}, {"needle", 0x100A, 150, 150, 0x87}, {"needle", 0x1005, 150, 150, 0x87},
      {"sprite", 0x1100, 22, 22, 0x87}, {"icon", 0x1010, 18, 120, 0x7},   {"icon", 0x1104, 13, 200, 0x7},
      {"icon", 0x110B, 292, 200, 0x7},  {"string", 0xFFFFFFFF, 5, 245, 0x7}, {"string", 0xFFFFFFFF, 5, 265, 0x7},
      {"string", 0xFFFFFFFF, 230, 245, 0x7}, {"string", 0xFFFFFFFF, 230, 265, 0x7},
      {"string", 0xFFFFFFFF, 5, 225, 0x7}, {"string", 0xFFFFFFFF, 250, 225, 0x7},
      {"string", 0xFFFFFFFF, 130, 2, 0x7}, {"string", 0xFFFFFFFF, 20, 5, 0x7}, {"string", 0xFFFFFFFF, 180, 25, 0x7},
      {"string", 0xFFFFFFFF, 200, 5, 0x7}, {"string", 0xFFFFFFFF, 20, 25, 0x7},
  };
  json e = g["elements"];
  ASSERT_EQ(e.size(), static_cast<size_t>(kElementCount));
  for (int i = 0; i < kElementCount; ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    EXPECT_EQ(e[i]["kind"], rows[i].kind);
    EXPECT_EQ(e[i]["resource_id"], rows[i].id);
    EXPECT_EQ(e[i]["position"], json({rows[i].x, rows[i].y}));
    EXPECT_EQ(e[i]["image_flags"], rows[i].flags);
    EXPECT_EQ(e[i]["depth"], i <= kCourseText ? i : kCourseText);  // 18 to 21 share the heading readout's list
    const zt::FailureRow* f = gauge->nodes[i].element->failure_list;
    if (i == kBackground) {
      EXPECT_EQ(f, nullptr);
    } else {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f[0].failure_key, 20);
      EXPECT_EQ(f[0].failure_action, 3);
      EXPECT_EQ(f[1].failure_key, 21);
      EXPECT_EQ(f[2].failure_key, i == kCard ? 11 : 0);
    }
  }
  struct Readout {
    int index, w, h, chars;
    uint32_t colour;
  };
  for (const Readout& r : {Readout{kLabel1, 75, 20, 5, kWhite}, Readout{kIdent1, 75, 20, 5, kWhite},
                           Readout{kLabel2, 70, 20, 5, kYellow}, Readout{kIdent2, 70, 20, 5, kYellow},
                           Readout{kDistance1, 60, 20, 4, kWhite}, Readout{kDistance2, 50, 20, 4, kYellow},
                           Readout{kHeading, 45, 20, 3, kWhite}, Readout{kCourseText, 90, 20, 6, kGreen},
                           Readout{kDistance, 120, 20, 8, kGreen}, Readout{kStation, 75, 20, 5, kGreen},
                           Readout{kGroundSpeed, 90, 20, 6, kGreen}}) {
    SCOPED_TRACE("readout " + std::to_string(r.index));
    auto& s = *reinterpret_cast<zt::StringElement*>(gauge->nodes[r.index].element);
    EXPECT_EQ(s.box_size.x, r.w);
    EXPECT_EQ(s.box_size.y, r.h);
    EXPECT_EQ(s.char_count, r.chars);
    EXPECT_EQ(s.text_colour, r.colour);
    EXPECT_STREQ(s.font_face, "Quartz");
    EXPECT_EQ(s.font_weight, 500);
    EXPECT_EQ(s.sources[0].token, 0);
  }
  ASSERT_EQ(g["areas"].size(), 1u);
  EXPECT_EQ(g["areas"][0]["help_id"], 0xAB36);
  EXPECT_FALSE(host->mouse(*gauge, 150, 150, zt::kMousePress));
}

// ---- compass, course pointer and deviation bar ---------------------------------------------------

TEST_F(SituationDisplayTest, CoursePointerAndBarByNavigationSource) {
  probe("gps waypoint_bearing 30");
  struct Case {
    const char* inputs;
    double pointer, bar_x, bar_angle;
  };
  const Case cases[] = {
      {"block nav_source 1\nvar 81 350\nvar 45 10\nvar 40 20", -340, 20, -20},
      {"block nav_source 0\nvar 81 90\nvar 45 360\nvar 40 -7", 270, -7, 90},  // a course of 360 counts as 0
      {"block nav_source 2\nvar 81 10\nvar 45 200", 190, -7, 170},
      {"var 81 190\nvar 45 10", -180, -7, -180},    // exactly 180 becomes -180
      {"var 81 10\nvar 45 190", 180, -7, 180},    // exactly -180 becomes 180
      {"var 81 0\nvar 45 720", 720, -7, -0.0},     // one subtraction of 360 only: 0 - 360 wraps to 0
      {"block nav_source 4\nvar 81 100\nvar 45 90", -10, -7, 10},  // heading mode keeps the radio course
      {"block nav_source 99\nvar 81 100\nvar 45 80", -20, -7, 20},
      {"block nav_source 3\nvar 81 350\nvar 45 10", -320, 0, 320},  // GPS: not wrapped
      {"block nav_source 3\nvar 81 10", 20, 0, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    json e = run(c.inputs);
    EXPECT_EQ(e[kCourse]["value"], c.pointer);
    EXPECT_EQ(e[kBar]["x"], c.bar_x);
    EXPECT_EQ(e[kBar]["angle"], c.bar_angle);
  }
}

TEST_F(SituationDisplayTest, CardBugAndAnnunciator) {
  json e = run("var 81 350\nvar 855 10");
  EXPECT_EQ(e[kCard]["angle"], 350.0);
  EXPECT_EQ(e[kBug]["value"], -340.0);  // not wrapped
  for (int source : {0, 1, 2, 3, 4, 5, -1, 2147483647}) {
    SCOPED_TRACE(source);
    int expected = source >= 0 && source <= 4 ? source : 0;
    EXPECT_EQ(run("block nav_source " + std::to_string(source))[kAnnunciator]["image"], expected);
  }
}

// ---- bearing pointers ----------------------------------------------------------------------------

TEST_F(SituationDisplayTest, BearingPointersFollowTheirSources) {
  probe("var 81 100\nvar 550 -17\nvar 39 44\nvar 59 61\nadf2 signal 1\nadf2 bearing 35\ngps waypoint_bearing 130");
  struct Case {
    int source1, source2;
    double pointer1, pointer2;
  };
  const Case cases[] = {
      {0, 0, -17, 61},
      {1, 1, 44, 0},  // the second ADF's first call loads the receiver and answers 0...
      {1, 1, 44, 35},  // ...from then on the receiver answers
      {2, 2, 30, 30},
      {7, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source1) + "/" + std::to_string(c.source2));
    json e = run("block bearing1_source " + std::to_string(c.source1) + "\nblock bearing2_source " +
                 std::to_string(c.source2));
    EXPECT_EQ(e[kPointer1]["value"], c.pointer1);
    EXPECT_EQ(e[kPointer2]["value"], c.pointer2);
  }
}

TEST_F(SituationDisplayTest, PointerValidityShowsHidesAndColours) {
  probe("var 47 text BOS\nvar 19 text XY\nvar 56 text PVD\ngps active_waypoint 2\ngps ident 2 KJFK");
  struct Case {
    const char* inputs;
    int symbol1, symbol2;
    uint32_t colour1, colour2;
    const char* ident1;
    const char* ident2;
  };
  const Case cases[] = {
      {"block bearing1_source 0\nblock bearing2_source 0", 2, 2, kRed, kRed, "", ""},
      {"var 49 1\nvar 58 -1", 1, 1, kWhite, kYellow, "BOS", "PVD"},
      // A signal between -1 and 1: not valid, yet the identifier shows (in red).
      {"var 49 0.5\nvar 58 -0.999", 2, 2, kRed, kRed, "BOS", "PVD"},
      {"block bearing1_source 1\nblock bearing2_source 1\nvar 20 2", 1, 2, kWhite, kRed, "XY", ""},
      // Switching to GPS while VOR 1 has no signal but GPS is valid.
      {"var 49 0\nblock bearing1_source 2\nblock bearing2_source 2\nblock gps_valid 1", 1, 1, kWhite, kYellow, "KJFK",
       "KJFK"},
      {"block gps_valid 0", 2, 2, kRed, kRed, "KJFK", "KJFK"},
      {"block gps_valid 1\nblock gps_nav_record 0", 2, 2, kRed, kRed, "", ""},  // a null record is no GPS data
      {"block bearing1_source 3\nblock bearing2_source -5", 2, 2, kRed, kRed, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    json e = run(c.inputs);
    EXPECT_EQ(e[kSymbol1]["image"], c.symbol1);
    EXPECT_EQ(e[kSymbol2]["image"], c.symbol2);
    EXPECT_EQ(e[kPointer1]["drawn"], c.symbol1 == 1);
    EXPECT_EQ(e[kPointer2]["drawn"], c.symbol2 == 1);
    for (int i : {kLabel1, kDistance1, kIdent1}) EXPECT_EQ(e[i]["text_colour"], c.colour1) << i;
    for (int i : {kLabel2, kDistance2, kIdent2}) EXPECT_EQ(e[i]["text_colour"], c.colour2) << i;
    EXPECT_EQ(e[kIdent1]["text"], c.ident1);
    EXPECT_EQ(e[kIdent2]["text"], c.ident2);
  }
}

TEST_F(SituationDisplayTest, PointerAppearanceChangesOnlyWhenSourceOrValidityChanges) {
  run("var 49 1\nblock bearing1_source 0");
  auto& label = *reinterpret_cast<zt::StringElement*>(gauge->nodes[kLabel1].element);
  auto& needle = gauge->nodes[kPointer1].element->image_flags;
  // Marks that only a callback acting on every frame would overwrite.
  label.text_colour = 0x123456;
  needle |= zt::kImageHidden;
  json e = run("var 49 2");  // still valid, same source
  EXPECT_EQ(e[kLabel1]["text_colour"], 0x123456);
  EXPECT_EQ(e[kPointer1]["drawn"], false);
  e = run("var 49 0");
  EXPECT_EQ(e[kLabel1]["text_colour"], kRed);
  e = run("var 49 1");
  EXPECT_EQ(e[kLabel1]["text_colour"], kWhite);
  EXPECT_EQ(e[kPointer1]["drawn"], true);
  label.text_colour = 0x123456;
  e = run("block bearing1_source 2\nblock gps_valid 1\ngps waypoint_bearing 0");  // a new source, valid again
  EXPECT_EQ(e[kLabel1]["text_colour"], kWhite);
}

TEST_F(SituationDisplayTest, SecondAdfFromTheReceiverLibrary) {
  probe("block bearing2_source 1\nadf2 signal 1\nadf2 bearing -35\nadf2 id ABCDEFGHIJ");
  // The pointer's needle calls the binding first, so only its value waits a frame.
  json e = run("");
  EXPECT_EQ(e[kPointer2]["value"], 0.0);
  EXPECT_EQ(e[kSymbol2]["image"], 1);
  EXPECT_EQ(e[kIdent2]["text"], "ABCDE");  // cut to the readout
  EXPECT_EQ(e[kLabel2]["text"], "ADF 2");
  EXPECT_EQ(e[kDistance2]["text"], "----");
  EXPECT_EQ(run("")[kPointer2]["value"], -35.0);
  e = run("adf2 signal 0");
  EXPECT_EQ(e[kSymbol2]["image"], 2);
  EXPECT_EQ(e[kIdent2]["text"], "");
}

TEST_F(SituationDisplayTest, SecondAdfPartialAndAbsent) {
  setenv("ZT84_ADF2_LIBRARY", ZT84_ADF2_PARTIAL_PATH, 1);
  panelhost::Adf2StandIn partial;  // the partial library's own receiver
  partial.set_signal(1);
  partial.set_relative_bearing(12);
  json e = run("block bearing2_source 1\nframe");
  EXPECT_EQ(e[kSymbol2]["image"], 1);
  EXPECT_EQ(e[kPointer2]["value"], 12.0);
  EXPECT_EQ(e[kIdent2]["text"], "");  // the partial library has no Adf2Id

  host.reset();
  host = std::make_unique<panelhost::Host>();
  setenv("ZT84_ADF2_LIBRARY", "/nonexistent/adf2mod.so", 1);
  gauge = &load("situationdisplay");
  e = run("block bearing2_source 1\nadf2 signal 1\nadf2 bearing 50\nadf2 id NDB\nframe 3");
  EXPECT_EQ(e[kSymbol2]["image"], 2);
  EXPECT_EQ(e[kPointer2]["drawn"], false);
  EXPECT_EQ(e[kIdent2]["text"], "");
  EXPECT_EQ(e[kPointer2]["value"], 0.0);
}

// ---- readouts ------------------------------------------------------------------------------------

TEST_F(SituationDisplayTest, HeadingAndCourseReadouts) {
  struct Case {
    const char* inputs;
    const char* heading;
    const char* course;
  };
  const Case cases[] = {
      {"var 81 359.99\nvar 45 5.9\nvar 43 i32 1", "359", "005 TO"},
      {"var 81 0\nvar 43 i32 0", "000", "005   "},
      {"var 43 i32 2\nvar 45 123", "000", "123 FM"},
      {"var 43 i32 3", "000", "123   "},  // outside the to/from table: blanks
      {"var 43 i32 -1", "000", "123   "},
      {"var 81 -5\nvar 45 -45", "-00", "-045  "},  // cut to the readouts' widths
      {"var 81 nan\nvar 45 inf", "000", "2147483"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    json e = run(c.inputs);
    EXPECT_EQ(e[kHeading]["text"], c.heading);
    EXPECT_EQ(e[kCourseText]["text"], std::string(c.course).substr(0, 6));
  }
  // GPS: the waypoint bearing, three spaces after it.
  EXPECT_EQ(text("block nav_source 3\ngps waypoint_bearing 7", kCourseText), "007   ");
  // Radio course 123 and then GPS bearing 123: the compared numbers are equal, the text stays.
  EXPECT_EQ(text("block nav_source 1\nvar 45 123\nvar 43 i32 1", kCourseText), "123 TO");
  EXPECT_EQ(text("block nav_source 3\ngps waypoint_bearing 123", kCourseText), "123 TO");
  EXPECT_EQ(text("gps waypoint_bearing 124", kCourseText), "124   ");
}

TEST_F(SituationDisplayTest, DistanceReadoutFromDmeAndGps) {
  struct Case {
    const char* inputs;
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"block nav_source 1\nvar 49 1\nvar 355 i32 1\nvar 31 5.27", "  5.2 NM", 5.27},
      {"var 355 i32 2", "", -1},
      {"var 355 i32 1\nvar 49 0", "", -1},
      {"block nav_source 4\nvar 49 1", "", -9999},
      {"block nav_source 3\nvar 49 0\ngps waypoint_distance 999.96", "999.9 NM", 999.96},
      {"gps waypoint_distance 1000", " 1000 NM", 1000},
      {"gps waypoint_distance 0.04", "  0.0 NM", 0.04},
      {"gps waypoint_distance 123456.7", " 123456 ", 123456.7},  // cut to eight characters
      {"gps waypoint_distance -5.27", " -5.-2 N", -5.27},
      {"gps waypoint_distance -1", "", -1},
      {"block gps_nav_record 0", "", -1},  // a null record: no distance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    json e = run(c.inputs);
    EXPECT_EQ(e[kDistance]["text"], c.text);
    EXPECT_EQ(e[kDistance]["value"], c.value);
  }
}

TEST_F(SituationDisplayTest, StationAndGroundSpeedReadouts) {
  probe("var 47 text BOSTON\nvar 355 i32 1\nvar 32 152\ngps ground_speed 45\ngps ident 3 KJFK\ngps active_waypoint 3");
  struct Case {
    const char* inputs;
    const char* station;
    double checksum;
    const char* speed;
  };
  const Case cases[] = {
      {"block nav_source 1\nvar 49 1", "  BOS", 32 + 32 + 'B' + 'O' + 'S', "GS 152"},
      {"var 355 i32 2", "  BOS", 292, "GS ---"},
      {"var 47 text \xE9X", "  \xE9X", 32 + 32 - 23 + 'X', "GS ---"},  // a signed byte counts negative
      {"var 49 0", "", 0, ""},
      {"block nav_source 3", "", 0, ""},  // GPS too needs the first receiver's signal
      {"var 49 1", "KJFK", 'K' + 'J' + 'F' + 'K', "GS 045"},
      {"gps ground_speed 12345\ngps ident 3 ABCDEFG", "ABCDE", 'A' + 'B' + 'C' + 'D' + 'E', "GS 123"},
      {"gps active_waypoint -1", "", 0, "GS 123"},
      {"gps active_waypoint 2147483647", "", 0, "GS 123"},
      {"gps active_waypoint 999\ngps ident 999 LAST", "LAST", 'L' + 'A' + 'S' + 'T', "GS 123"},
      {"block gps_waypoint_table 0", "", 0, "GS 123"},
      {"block gps_nav_record 0", "", 0, "GS ---"},
      {"block nav_source 4", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    json e = run(c.inputs);
    EXPECT_EQ(e[kStation]["text"], c.station);
    EXPECT_EQ(e[kStation]["value"], c.checksum);
    EXPECT_EQ(e[kGroundSpeed]["text"], c.speed);
  }
  // Leaving heading mode with the ground speed unchanged writes it again at once.
  EXPECT_EQ(text("block nav_source 1\nvar 355 i32 1", kGroundSpeed), "GS 152");
  EXPECT_EQ(text("var 49 0", kGroundSpeed), "");
  EXPECT_EQ(text("var 49 1", kGroundSpeed), "GS 152");
}

TEST_F(SituationDisplayTest, PointerLabelsAndDistances) {
  struct Case {
    const char* inputs;
    const char* label1;
    const char* distance1;
    const char* label2;
    const char* distance2;
  };
  const Case cases[] = {
      {"var 49 1\nvar 58 1\nvar 355 i32 1\nvar 31 99.99\nvar 35 7", "VOR 1", "99.9", "VOR 2", "----"},
      {"var 31 100\nvar 355 i32 2", "VOR 1", "----", "VOR 2", "07.0"},
      {"var 35 1000", "VOR 1", "----", "VOR 2", "1000"},
      {"var 35 100", "VOR 1", "----", "VOR 2", "100"},
      {"var 35 10000", "VOR 1", "----", "VOR 2", "1000"},  // cut to four characters
      {"var 35 -5", "VOR 1", "----", "VOR 2", "-05."},
      {"var 58 0", "VOR 1", "----", "VOR 2", "----"},
      {"block bearing1_source 1\nblock bearing2_source 1\nvar 20 1", "ADF 1", "----", "ADF 2", "----"},
      {"block bearing1_source 2\nblock bearing2_source 2\ngps waypoint_distance 12.34", "GPS  ", "12.3", "GPS  ",
       "12.3"},
      {"block gps_nav_record 0", "GPS  ", "----", "GPS  ", "----"},
      {"block bearing1_source 3\nblock bearing2_source -1", "", "----", "", "----"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    json e = run(c.inputs);
    EXPECT_EQ(e[kLabel1]["text"], c.label1);
    EXPECT_EQ(e[kDistance1]["text"], c.distance1);
    EXPECT_EQ(e[kLabel2]["text"], c.label2);
    EXPECT_EQ(e[kDistance2]["text"], c.distance2);
  }
}

TEST_F(SituationDisplayTest, IdentifierCountdownsDifferOnEveryCall) {
  json e = run("");
  EXPECT_EQ(e[kIdent1]["value"], 9998.0);
  EXPECT_EQ(e[kIdent2]["value"], 9998.0);
  e = run("frame 9996");
  EXPECT_EQ(e[kIdent1]["value"], 1.0);
  e = run("");
  EXPECT_EQ(e[kIdent1]["value"], 9999.0);  // reaching 0 starts again at 9999
}

// ---- GPS records, reinstall, hostile input -------------------------------------------------------

TEST_F(SituationDisplayTest, GpsRecordsLieBelowFourGibAtOddAddresses) {
  probe("gps waypoint_bearing 271");
  uint32_t nav = block().get(zt::field::gps_nav_record), table = block().get(zt::field::gps_waypoint_table);
  EXPECT_NE(nav, 0u);
  EXPECT_NE(table, 0u);
  EXPECT_EQ(nav % 2, 1u);  // every field of the packed record then sits at an odd address
  EXPECT_EQ(table % 2, 1u);
  EXPECT_EQ(host->gps().nav_record_address(), nav);
  json e = run("block nav_source 3\nvar 81 1");
  EXPECT_EQ(e[kCourse]["value"], 270.0);
  // Nulled, the record reads as no GPS data; the next gps command writes the address again.
  EXPECT_EQ(run("block gps_nav_record 0")[kCourse]["value"], -1.0);
  EXPECT_EQ(run("gps ground_speed 3")[kCourse]["value"], 270.0);
}

// Two pages below 4 GiB, where the block's 32-bit addresses reach: the first readable, the second
// not, so that a record can lie wholly or partly in memory that faults when read.
class UnreadablePage {
 public:
  UnreadablePage() {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<char*>(p);
    if (mprotect(base_ + page_, page_, PROT_NONE) != 0) {
      munmap(base_, 2 * page_);
      base_ = nullptr;
    }
  }
  ~UnreadablePage() {
    if (base_ != nullptr) munmap(base_, 2 * page_);
  }
  bool ok() const { return base_ != nullptr && reinterpret_cast<uintptr_t>(base_) + 2 * page_ <= (uint64_t{1} << 32); }
  // The address `back` bytes before the unreadable page (0: its first byte).
  std::string address(std::size_t back) const {
    return std::to_string(reinterpret_cast<uintptr_t>(base_ + page_ - back));
  }

 private:
  std::size_t page_ = 0;
  char* base_ = nullptr;
};

TEST_F(SituationDisplayTest, UnreadableGpsAddressesReadAsNoGpsData) {
  UnreadablePage page;
  ASSERT_TRUE(page.ok());
  // Every GPS-fed part in use, with the valid flag set and good records to begin with.
  const std::string gps =
      "kill\ninstall\nblock nav_source 3\nblock bearing1_source 2\nblock bearing2_source 2\nblock gps_valid 1\n"
      "var 49 1\nvar 81 10\ngps waypoint_bearing 130\ngps waypoint_distance 12.34\ngps ground_speed 140\n"
      "gps ident 4 KJFK\ngps active_waypoint 4\nframe\n";
  json good = run(gps);
  ASSERT_EQ(good[kStation]["text"], "KJFK");
  ASSERT_EQ(good[kSymbol1]["image"], 1);

  // A null navigation record: what no GPS data shows.
  json none = run(gps + "block gps_nav_record 0");
  EXPECT_EQ(none[kSymbol1]["image"], 2);
  EXPECT_EQ(none[kSymbol2]["image"], 2);
  EXPECT_EQ(none[kPointer1]["drawn"], false);
  EXPECT_EQ(none[kPointer2]["drawn"], false);
  EXPECT_EQ(none[kCourse]["value"], -10.0);
  EXPECT_EQ(none[kCourseText]["text"], "---");  // no course, not a course of 000
  EXPECT_EQ(none[kCourse]["drawn"], false);
  for (int i : {kIdent1, kIdent2, kStation, kDistance}) EXPECT_EQ(none[i]["text"], "") << i;
  EXPECT_EQ(none[kDistance1]["text"], "----");
  EXPECT_EQ(none[kGroundSpeed]["text"], "GS ---");

  // Addresses that name no readable memory, wholly or in part, read exactly as the null one.
  for (const std::string& address : {std::string("1"), std::string("4096"), std::string("4294967295"),
                                     page.address(0), page.address(50), page.address(1)}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(run(gps + "block gps_nav_record " + address), none);
  }

  // A good navigation record with an unreadable waypoint table: no identifier, the rest stays.
  for (std::size_t back : {std::size_t{0}, std::size_t{4 * 69 + 10}}) {
    SCOPED_TRACE(back);
    json e = run(gps + "block gps_waypoint_table " + page.address(back));
    for (int i : {kIdent1, kIdent2, kStation}) EXPECT_EQ(e[i]["text"], "") << i;
    EXPECT_EQ(e[kSymbol1]["image"], 1);
    EXPECT_EQ(e[kDistance1]["text"], "12.3");
    EXPECT_EQ(e[kGroundSpeed]["text"], "GS 140");
  }
}

TEST_F(SituationDisplayTest, ReinstalledGaugeWritesItsReadoutsAtOnce) {
  const char* inputs = "var 81 127\nvar 45 110\nvar 43 i32 1\nvar 49 1\nvar 47 text BOS\nvar 355 i32 1\nvar 31 12.4\n"
                       "var 32 152\nblock nav_source 2";
  json before = run(inputs);
  json after = run("kill\ninstall");
  for (int i = kLabel1; i <= kGroundSpeed; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i]["text"], before[i]["text"]);
    EXPECT_EQ(after[i]["text_colour"], before[i]["text_colour"]);
  }
  EXPECT_EQ(after[kHeading]["text"], "127");
  EXPECT_EQ(after[kDistance]["text"], " 12.4 NM");
}

TEST_F(SituationDisplayTest, HostileValuesNeverStopTheGauge) {
  probe("gps ident 0 ABC\nadf2 id XYZ\nadf2 signal 1");
  // Each value under every navigation source and both pointers' sources, in range and out of it.
  for (int nav = -1; nav <= 5; ++nav) {
    SCOPED_TRACE("nav_source " + std::to_string(nav));
    expect_hostile_values_safe(*gauge, {.tokens = {81, 855, 45, 40, 49, 31, 32, 550, 39, 20, 59, 58, 35},
                                        .script = "gps waypoint_distance $v\nadf2 bearing $v\nblock nav_source " +
                                                  std::to_string(nav) + "\nblock bearing1_source " +
                                                  std::to_string(nav - 1) + "\nblock bearing2_source " +
                                                  std::to_string(5 - nav) + "\nframe 2",
                                        .finite = false});
  }
}

// With GPS as the source and no navigation record to read, the course is not available: its
// readout says so like its neighbours, and neither the pointer nor its deviation bar shows a
// course of 000. A radio source or the record's return brings them back.
TEST_F(SituationDisplayTest, WithoutItsGpsRecordTheCourseIsNotShown) {
  probe("gps waypoint_bearing 30\nvar 45 50\nvar 43 i32 1\nvar 49 1");
  const struct {
    const char* inputs;
    const char* course;
    bool shown;
    const char* distance;
    const char* speed;
  } cases[] = {
      {"block nav_source 3\nvar 81 10", "030   ", true, "  0.0 NM", "GS 000"},
      {"block gps_nav_record 0", "---", false, "", "GS ---"},
      {"var 81 20", "---", false, "", "GS ---"},
      {"block nav_source 1", "050 TO", true, "", "GS ---"},
      {"block nav_source 3", "---", false, "", "GS ---"},
      {"gps waypoint_bearing 30", "030   ", true, "  0.0 NM", "GS 000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inputs);
    json e = run(c.inputs);
    EXPECT_EQ(e[kCourseText]["text"], c.course);
    EXPECT_EQ(e[kCourse]["drawn"], c.shown);
    EXPECT_EQ(e[kBar]["drawn"], c.shown);
    EXPECT_EQ(e[kDistance]["text"], c.distance);
    EXPECT_EQ(e[kGroundSpeed]["text"], c.speed);
  }
}

// The waypoint table is the engine's, of its own size: an active waypoint of 1000 or more is read
// like any other (the copy is checked, an index past the address space reads as none).
TEST_F(SituationDisplayTest, WaypointsBeyondTheFirstThousandAreRead) {
  probe("gps ident 5 FAR\nblock nav_source 3\nvar 49 1");
  const uint32_t table = block().get(zt::field::gps_waypoint_table);
  ASSERT_GT(table, 69u * 200000);
  for (int32_t index : {1000, 1500, 200004}) {
    SCOPED_TRACE(index);
    // The table placed so that record `index` is the stand-in's record 5.
    const uint32_t moved = table - 69u * static_cast<uint32_t>(index - 5);
    json e = run("gps active_waypoint " + std::to_string(index) + "\nblock gps_waypoint_table " + std::to_string(moved));
    EXPECT_EQ(e[kStation]["text"], "FAR");
  }
}

}  // namespace
