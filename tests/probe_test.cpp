// The probe as a gauge author uses it: panelhost probe SCRIPT, its JSON and its errors.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gauge_test.h"
#include "panelhost_run.h"
#include "panelhost/render.h"

namespace {

using zt84test::Outcome;

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override { zt84test::use_private_block(); }

  Outcome run(const std::string& script) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before run_on starts the probe; the file name is always "script", so each call replaces
    // the last script and errors read "script:N: ".
    std::ofstream(dir / "script") << script;
    return run_on((dir / "script").string());
  }

  Outcome run_on(const std::string& script_path) { return run_panelhost("probe " + script_path); }

  Outcome run_panelhost(const std::string& arguments) { return zt84test::run_panelhost(arguments, dir); }

  // Splits stdout into one JSON document per line, one for each dump the script ran; a line that
  // is not JSON makes parse throw and fails the test.
  static std::vector<nlohmann::json> lines(const std::string& out) {
    std::vector<nlohmann::json> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(nlohmann::json::parse(l));
    return v;
  }

  // Members initialise in declaration order: dir refers into temp, so temp must stay declared
  // first or dir would bind to an unbuilt TempDir.
  zt84test::TempDir temp{"probe-test"};
  const std::filesystem::path& dir = temp.path();
  const std::string climbrate = zt84test::module_path("climbrate");
  const std::string testpanel = zt84test::test_module_path("testpanel");
};

TEST_F(ProbeTest, DumpCarriesTheWholeObservableState) {
  // Comment and blank lines are skipped; fields are set by name, by name and index, and by byte
  // offset with a type, so offset 170 as i32 shows up as nav_source and offset 24 as f64 as
  // left_fuel_quantity.
  Outcome r = run("# a comment\n\nload " + climbrate + "\nvar 65 2600.96\nvar 10 inf\nframe 2\n"
              "block annunciator_lamps[5] 1\nblock decision_height_text 200\nblock @170 i32 3\n"
              "block @24 f64 55.5\nblock bus_powered -1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto dumps = lines(r.out);
  ASSERT_EQ(dumps.size(), 1u);
  const nlohmann::json& d = dumps[0];
  // frame 2 ran two frames, and the dump reports that count.
  EXPECT_EQ(d["frame"], 2);
  const nlohmann::json& g = d["gauges"][0];
  EXPECT_EQ(g["module"], "climbrate");
  EXPECT_EQ(g["title"], "Vertical Speed Indicator");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], nlohmann::json({147, 147}));
  EXPECT_EQ(g["events"], nlohmann::json::array());
  const nlohmann::json& needle = g["elements"][3];  // the lit needle: lighting is on
  for (const char* key : {"index", "depth", "kind", "resource_id", "position", "image_flags", "drawn", "value", "angle"})
    EXPECT_TRUE(needle.contains(key)) << key;
  EXPECT_EQ(needle["kind"], "needle");
  EXPECT_EQ(needle["depth"], 3);
  EXPECT_EQ(needle["resource_id"], 0x1250);
  EXPECT_TRUE(needle["drawn"].get<bool>());
  EXPECT_NEAR(needle["value"].get<double>(), 2000, 1e-9);
  EXPECT_EQ(g["elements"][1]["image"], 1);
  const nlohmann::json& b = d["block"];
  // The dump lists all 26 named block fields, each with its value even when unset, as
  // annunciator_lamps[4] still 0 shows.
  EXPECT_EQ(b.size(), 26u);
  EXPECT_EQ(b["annunciator_lamps"].size(), 42u);
  EXPECT_EQ(b["annunciator_lamps"][5], 1);
  EXPECT_EQ(b["annunciator_lamps"][4], 0);
  EXPECT_EQ(b["decision_height_text"], "200");
  EXPECT_EQ(b["nav_source"], 3);
  EXPECT_EQ(b["left_fuel_quantity"], 55.5);
  EXPECT_EQ(b["bus_powered"], -1);
}

// The dump and the block command read each field as the gauges do: the annunciator bytes and
// gen2_switch as signed bytes, the other bytes unsigned.
TEST_F(ProbeTest, BlockFieldsReadAsTheGaugesReadThem) {
  // Byte 255 is written at three offsets; it reads back as -1 where the field is signed and as 255
  // in battery_on_line, while u32 at 151 keeps the full unsigned 4294967295.
  Outcome r = run("block @100 u8 255\nblock @110 u8 255\nblock @74 u8 255\nblock annunciator_lamps[41] -2\n"
                  "block @151 u32 4294967295\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto dumps = lines(r.out);
  ASSERT_EQ(dumps.size(), 1u);
  const nlohmann::json& b = dumps[0]["block"];
  EXPECT_EQ(b["gen2_switch"], -1);
  EXPECT_EQ(b["annunciator_lamps"][4], -1);
  EXPECT_EQ(b["annunciator_lamps"][41], -2);
  EXPECT_EQ(b["battery_on_line"], 255);
  EXPECT_EQ(b["gps_nav_record"], 4294967295u);
  // The typed accessors agree with the by-name table.
  uint8_t bytes[zt::kBlockSize] = {};
  bytes[100] = 0xFF;
  EXPECT_EQ(zt::Block(bytes).get(zt::field::gen2_switch), -1);
}

TEST_F(ProbeTest, EventsAreReportedOnceAndCommandsFindTheirGauge) {
  // Events go to the named module; after kill, the click on testpanel is sent before install, and
  // unload then leaves testpanel as the only gauge.
  Outcome r = run("load " + testpanel + "\nload " + climbrate + "\nclick testpanel 1 1\nrelease testpanel 1 1\n"
              "hold testpanel 63 34\n"
              "click 10 10\ndump\ndump\nkill testpanel\nclick testpanel 1 1\ninstall testpanel\nunload climbrate\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto dumps = lines(r.out);
  ASSERT_EQ(dumps.size(), 3u);
  // The three events testpanel sent for the click, release and hold, each as a pair of event id
  // and value.
  nlohmann::json expected = {{0x10001, 0}, {0x11000, 3004}, {0x11001, 0x00200000}};
  EXPECT_EQ(dumps[0]["gauges"][0]["events"], expected);
  EXPECT_EQ(dumps[0]["gauges"][1]["events"], nlohmann::json::array());
  // The second dump comes straight after the first and shows no events, so each event is reported
  // in one dump only.
  EXPECT_EQ(dumps[1]["gauges"][0]["events"], nlohmann::json::array());
  ASSERT_EQ(dumps[2]["gauges"].size(), 1u);
  // After kill and install, testpanel is installed again.
  EXPECT_TRUE(dumps[2]["gauges"][0]["installed"].get<bool>());
}

TEST_F(ProbeTest, AScriptThatCannotBeReadIsAnError) {
  // A directory and a missing file both fail with status 2 and a message that names the path.
  for (const std::string& path : {dir.string(), (dir / "missing").string()}) {
    Outcome r = run_on(path);
    EXPECT_EQ(r.status, 2) << path;
    EXPECT_NE(r.err.find("cannot read " + path), std::string::npos) << r.err;
  }
}

TEST_F(ProbeTest, BadLinesStopTheRunWithTheirLineNumber) {
  const std::string good = "load " + climbrate + "\ndump\n";  // lines 1 and 2
  const struct {
    std::string line;
    std::string reason;
  } cases[] = {
      {"fly 1", "unknown command 'fly'"},
      {"var 65 abc", "'abc' is not a number"},
      {"var 65", "usage: var"},
      {"var x1 5", "'x1' is not a whole number"},
      {"block no_such_field 1", "unknown block field 'no_such_field'"},
      {"block annunciator_lamps[42] 1", "beyond them"},
      {"block annunciator_lamps 1", "needs an index"},
      {"block decision_height_text 12345", "at most 4 characters"},
      {"block @1020 f64 1", "runs past the block"},
      {"block @10 u16 1", "unknown type 'u16'"},
      {"click nosuch 1 1", "no loaded module is named 'nosuch'"},
      {"click 1", "usage: click"},
      {"frame -1", "out of range"},
      {"fail 3 maybe", "usage: fail"},
      // Every number is the whole word, within the range of where it goes.
      {"frame 2x", "'2x' is not a whole number"},
      {"clock 12x", "'12x' is not a whole number"},
      {"click 1 2.5", "'2.5' is not a whole number"},
      {"var -5 1", "'-5' is out of range (0 to 2147483647)"},
      {"var 65 1e400", "'1e400' is out of range"},
      {"var 65 5abc", "'5abc' is not a number"},
      {"var 65 i32 2147483648", "'2147483648' is out of range"},
      {"var nosuch 5", "'nosuch' is not a whole number"},
      {"fail -5 on", "'-5' is out of range (0 to 2147483647)"},
      {"fail 3x on", "'3x' is not a whole number"},
      {"block @0x400 u8 1", "'0x400' is out of range (0 to 1022)"},
      {"block @1 u8 256", "'256' is out of range (0 to 255)"},
      {"block bus_powered 0x", "'0x' is not a whole number"},
      {"block decision_height 99999999999", "is out of range"},
      {"advance 5abc", "'5abc' is not a number"},
      {"advance 1e300", "'1e300' is out of range (0 to 86400)"},
      {"advance nan", "'nan' is out of range"},
      {"sim set decision_height 1e300", "'1e300' is not a whole number"},
      {"sim set decision_height 100000", "'100000' is out of range (-999 to 9999)"},
      {"sim event 4295033537", "'4295033537' is out of range (0 to 4294967295)"},
      {"sim event 66241 1x", "'1x' is not a whole number"},
      {"sim fail -5 on", "'-5' is out of range"},
      {"load " + zt84test::test_module_path("notagauge"), "does not export Linkage"},
      {"load /no/such.gau", "no such module file"},
      {"load " + climbrate, "already loaded"},
  };
  for (const auto& c : cases) {
    // A dump follows the bad line; if the run had gone on, a second JSON line would appear.
    Outcome r = run(good + c.line + "\ndump\n");
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_NE(r.err.find("script:3: "), std::string::npos) << c.line << ": " << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.line << ": " << r.err;
    EXPECT_EQ(lines(r.out).size(), 1u) << c.line;  // nothing after the bad line ran
  }
}

// Numbers as the language reads them: decimal or 0x hexadecimal whole numbers, numbers as C reads
// them (nan and the infinities among them), and the vocabulary's names for tokens and key events.
TEST_F(ProbeTest, NumbersAndNamesThatAreRead) {
  // A case whose value is nullptr expects -inf to appear as null, since JSON has no infinity.
  const struct {
    std::string lines;
    std::string path;  // in the dump
    nlohmann::json value;
  } cases[] = {
      {"block @0x0 i32 1", "/block/bus_powered", 1},
      {"block @0 i32 -0x10", "/block/bus_powered", -16},
      {"block decision_height +250", "/block/decision_height", 250},
      {"block left_fuel_quantity 0x1p3", "/block/left_fuel_quantity", 8.0},
      {"block left_fuel_quantity -inf", "/block/left_fuel_quantity", nullptr},
      {"block annunciator_lamps[0x29] 1", "/block/annunciator_lamps/41", 1},
      {"var panel_lighting 1", "/gauges/0/elements/1/value", 1.0},  // the lighting switch's icon
      {"var 10 0x1p0", "/gauges/0/elements/1/value", 1.0},
      {"sim switch battery on\nadvance 0", "/block/battery_on_line", 1},
      {"answers on\nsim event BATTERY_TOGGLE\nadvance 0", "/block/battery_on_line", 1},
  };
  for (const auto& c : cases) {
    // Each case runs after climbrate is loaded and is followed by a frame, so values the frame
    // derives, such as element values, are in the dump.
    Outcome r = run("load " + climbrate + "\n" + c.lines + "\nframe\ndump\n");
    ASSERT_EQ(r.status, 0) << c.lines << ": " << r.err;
    auto dumps = lines(r.out);
    ASSERT_EQ(dumps.size(), 1u) << c.lines;
    // at with a JSON pointer throws when the path is missing, so a wrong path fails instead of
    // comparing against an empty value.
    EXPECT_EQ(dumps[0].at(nlohmann::json::json_pointer(c.path)), c.value) << c.lines;
  }
}

// The gallery draws each gauge apart: one that crashes or hangs is marked, the rest still drawn.
TEST_F(ProbeTest, GalleryOutlivesAGaugeThatCrashesOrHangs) {
  const struct {
    const char* inputs;
    const char* reason;
  } cases[] = {{"var 950 1\n", "misbehave: crashed"}, {"var 950 2\n", "misbehave: did not finish within 2 s"}};
  // The gallery reads modules from gauges/ and each module's inputs from
  // inputs/<module>/gallery.probe.
  std::filesystem::create_directories(dir / "gauges");
  std::filesystem::create_directories(dir / "inputs" / "misbehave");
  std::filesystem::copy_file(climbrate, dir / "gauges" / "climbrate.gau");
  std::filesystem::copy_file(zt84test::test_module_path("misbehave"), dir / "gauges" / "misbehave.gau");
  for (const auto& c : cases) {
    std::ofstream(dir / "inputs" / "misbehave" / "gallery.probe") << c.inputs;
    // Removes the previous case's sheet, so read_png checks the sheet this run wrote and not a
    // stale one.
    std::filesystem::remove(dir / "sheet.png");
    Outcome r = run_panelhost("gallery -t 2 -g " + (dir / "gauges").string() + " -i " + (dir / "inputs").string() +
                              " -o " + (dir / "sheet.png").string());
    // The gallery exits with 1, not the 2 of a bad script, yet still writes the sheet.
    EXPECT_EQ(r.status, 1) << c.inputs;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    panelhost::Canvas sheet = panelhost::read_png((dir / "sheet.png").string());
    EXPECT_GT(sheet.width, 147);  // the vertical speed indicator is still on it
  }
}

}  // namespace
