// The panel layout (panel.cfg): the parser on good and bad lines, the boxes gauges are scaled
// into, a panel with a missing module, and the shipped panel.

#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "gauge_test.h"
#include "panelhost/panel.h"
#include "panelhost/scenario.h"

namespace {

using panelhost::panel::LayoutError;
using panelhost::panel::parse_layout;

panelhost::panel::Layout parse(const std::string& text) {
  std::istringstream in(text);
  return parse_layout(in, "test.cfg");
}

const std::string kTitles = "[Window Titles]\nWindow00=Main Panel\n";

TEST(PanelLayout, ReadsWindowsAndGauges) {
  auto layout = parse(
      "// a comment line\n"
      "[Window Titles]\n"
      "Window00=Main Panel\n"
      "window01=Overhead ; a trailing comment\n"
      "\n"
      "[Views]\n"
      "anything=goes here\n"
      "[Window01]\n"
      "size_mm=800,200\n"
      "visible=0\n"
      "[WINDOW00]\n"
      "size_mm = 640 , 480\n"
      "window_pos=0.25,0.5\n"
      "position=7\n"
      "ident=MAIN_PANEL\n"
      "background_color=10,20,30\n"
      "file=panel.bmp\n"
      "gauge00=climbrate!Vertical Speed Indicator, 10, 20\n"
      "gauge01 = annunciator!CAWS Panel , -5, 7, 240\n"
      "gauge02=tankgauge!LCD Fuel Quantity Indicator,1,2,3,4\n");
  ASSERT_EQ(layout.windows.size(), 2u);
  const auto& w = layout.windows[0];
  EXPECT_EQ(w.number, 0);
  EXPECT_EQ(w.title, "Main Panel");
  EXPECT_EQ(w.width, 640);
  EXPECT_EQ(w.height, 480);
  EXPECT_EQ(w.pos_x, 0.25);
  EXPECT_EQ(w.pos_y, 0.5);
  EXPECT_EQ(w.anchor, 7);
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(w.ident, "MAIN_PANEL");
  EXPECT_EQ(w.background, (panelhost::panel::Rgb{10, 20, 30}));
  ASSERT_EQ(w.gauges.size(), 3u);
  EXPECT_EQ(w.gauges[0].module, "climbrate");
  EXPECT_EQ(w.gauges[0].gauge, "Vertical Speed Indicator");
  EXPECT_EQ(w.gauges[0].x, 10);
  EXPECT_EQ(w.gauges[0].y, 20);
  EXPECT_FALSE(w.gauges[0].w);
  EXPECT_EQ(w.gauges[0].line, 18);
  EXPECT_EQ(w.gauges[1].gauge, "CAWS Panel");
  EXPECT_EQ(w.gauges[1].x, -5);
  EXPECT_EQ(w.gauges[1].w, 240);
  EXPECT_FALSE(w.gauges[1].h);
  EXPECT_EQ(w.gauges[2].w, 3);
  EXPECT_EQ(w.gauges[2].h, 4);
  EXPECT_EQ(layout.windows[1].title, "Overhead");
  EXPECT_FALSE(layout.windows[1].visible);
}

TEST(PanelLayout, BadLinesGiveFileLineAndReason) {
  struct Case {
    std::string text;
    int line;
    std::string reason;
  };
  const std::string w0 = kTitles + "[Window00]\nsize_mm=800,600\n";  // lines 1-4
  const std::vector<Case> cases = {
      {kTitles + "[Window00\n", 3, "ends with ']'"},
      {kTitles + "[Window00]\nsize_mm=800\n", 4, "size_mm takes width, height"},
      {kTitles + "[Window00]\nsize_mm=800,-1\n", 4, "not a positive size"},
      {kTitles + "[Window00]\nsize_mm=800,6x0\n", 4, "'6x0' is not a whole number"},
      {w0 + "window_pos=1.5,0\n", 5, "not between 0 and 1"},
      {w0 + "position=9\n", 5, "not an anchor 0..8"},
      {w0 + "visible=yes\n", 5, "'yes' is not a whole number"},
      {w0 + "visible=2\n", 5, "visible is 0 or 1"},
      {w0 + "background_color=1,2,256\n", 5, "not 0..255"},
      {w0 + "background_color=1,-2,3\n", 5, "colour -2 is not 0..255"},
      {w0 + "gauge00=climbrate, 1, 2\n", 5, "names no gauge: write module!gauge"},
      {w0 + "gauge00=!Vertical Speed Indicator, 1, 2\n", 5, "names no module"},
      {w0 + "gauge00=climbrate!, 1, 2\n", 5, "names no gauge after '!'"},
      {w0 + "gauge00=climbrate!VSI, 1\n", 5, "a gauge line is module!gauge, x, y[, w[, h]]"},
      {w0 + "gauge00=\n", 5, "a gauge line is module!gauge, x, y"},
      {w0 + "gauge00=climbrate!VSI, 1, 2, 0\n", 5, "width 0 is not positive"},
      {w0 + "gauge00=climbrate!VSI, 1, 2, 10, -3\n", 5, "height -3 is not positive"},
      {w0 + "gauge00=climbrate!VSI, a, 2\n", 5, "x 'a' is not a whole number"},
      {w0 + "gauge00=climbrate!VSI, 1, 2.5\n", 5, "y '2.5' is not a whole number"},
      {w0 + "gauge00=climbrate!VSI, 1, 2, 3, 4, , 6\ngauge01=climbrate!VSI, 1, 2, 3x\n", 6, "width '3x'"},
      {"[Views]\nx=1\n", 2, "no [WindowNN] section"},
      // What a screen can show: a window, a box, a place, a number of gauges; a module name that fits a file name.
      {kTitles + "[Window00]\nsize_mm=40000,40000\n", 4, "size_mm 40000,40000 is larger than a screen"},
      {w0 + "gauge00=climbrate!VSI, 1, 2, 2147483647\n", 5, "width 2147483647 is larger than a screen"},
      {w0 + "gauge00=climbrate!VSI, 1, 2, 10, 9000\n", 5, "height 9000 is larger than a screen"},
      {w0 + "gauge00=climbrate!VSI, -2147483648, 2\n", 5, "position -2147483648 lies beyond"},
      {w0 + "gauge00=" + std::string(5000, 'm') + "!VSI, 1, 2\n", 5, "the module name of 5000 characters is longer than"},
      {[&] {
         std::string t = w0;
         for (int i = 0; i < 1100; ++i) t += "gauge" + std::to_string(100 + i) + "=m" + std::to_string(i) + "!G, 1, 2\n";
         return t;
       }(),
       5 + 1024, "more than 1024 gauges"},
  };
  for (const Case& c : cases) {
    try {
      parse(c.text);
      ADD_FAILURE() << "no error for:\n" << c.text;
    } catch (const LayoutError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << "reason: " << e.reason() << "\nfor:\n" << c.text;
      EXPECT_EQ(std::string(e.what()).rfind("test.cfg:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

// A UTF-8 byte-order mark starts a file as Windows editors write it; a section that looks like a
// window but is not [WindowNN] is said, not passed over in silence.
TEST(PanelLayout, AByteOrderMarkIsReadAndOddWindowSectionsAreSaid) {
  auto layout = parse("\xEF\xBB\xBF[Window Titles]\nWindow00=Main Panel\n[Window00]\nsize_mm=80,60\n"
                      "[Window-1]\nsize_mm=1,1\n[Window 01]\nsize_mm=1,1\n[Views]\nx=1\n");
  ASSERT_EQ(layout.windows.size(), 1u);
  EXPECT_EQ(layout.windows[0].title, "Main Panel");
  EXPECT_EQ(layout.warnings,
            (std::vector<std::string>{
                "test.cfg:5: [Window-1] is not read as a window (a window is [WindowNN]); its keys are skipped",
                "test.cfg:7: [Window 01] is not read as a window (a window is [WindowNN]); its keys are skipped"}));
}

// Only a regular file is read, and the system's reason is given for one that cannot be.
TEST(PanelLayout, WhatIsNotARegularFileIsRefusedBeforeReading) {
  const std::string dir = std::filesystem::temp_directory_path() / ("layout-files-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::create_symlink(dir + "/loop", dir + "/loop");
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir, "it is a directory, not a file"},
      {"/dev/zero", "it is not a regular file (a device, a pipe or a socket)"},
      {dir + "/loop", "cannot read the file: Too many levels of symbolic links"},
      {dir + "/missing.cfg", "cannot read the file: No such file or directory"},
  };
  for (const auto& c : cases) {
    for (bool scenario : {false, true}) {
      SCOPED_TRACE(c.path + (scenario ? " as a scenario" : " as a layout"));
      try {
        if (scenario) panelhost::sim::read_scenario(c.path);
        else panelhost::panel::read_layout(c.path);
        ADD_FAILURE() << "read";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.path + ":0: " + c.reason);
      }
    }
  }
  std::filesystem::remove_all(dir);
}

// What the simulator skips, this host skips too, with one warning a line: the panel still flies.
TEST(PanelLayout, WarnsAboutWhatItDoesNotUse) {
  struct Case {
    std::string text;
    std::vector<std::string> warnings;  // "test.cfg:LINE: what", in order
  };
  const std::string w0 = kTitles + "[Window00]\nsize_mm=800,600\n";  // lines 1-4
  const std::vector<Case> cases = {
      {"size_mm=1,2\n" + w0, {"test.cfg:1: key 'size_mm' comes before any section: not used here"}},
      {w0 + "zorder=2\nwindow_size_ratio=1.0\nWindowSize_Ratio=1\n",
       {"test.cfg:5: key 'zorder' in [Window00] is not used here",
        "test.cfg:6: key 'window_size_ratio' in [Window00] is not used here",
        "test.cfg:7: key 'WindowSize_Ratio' in [Window00] is not used here"}},
      // Misspellings of used keys: a user sees the typo.
      {w0 + "size_mn=1,1\ngauge3 = climbrate!VSI, 1, 2\nfile_800=x.bmp\n",
       {"test.cfg:5: key 'size_mn' in [Window00] is not used here",
        "test.cfg:6: key 'gauge3' in [Window00] is not used here",
        "test.cfg:7: key 'file_800' in [Window00] is not used here"}},
      {w0 + "size_mm 800 600\n=5\n", {"test.cfg:5: 'size_mm 800 600' is not key=value: not used here",
                                      "test.cfg:6: a line with no key before '=': not used here"}},
      // Given again: the first counts, as in the simulator's reader.
      {w0 + "gauge00=climbrate!VSI, 1, 2\ngauge00=climbrate!VSI, 3, 4\nsize_mm=1,1\n",
       {"test.cfg:6: key 'gauge00' in [Window00] is given again (first at line 5): not used here",
        "test.cfg:7: key 'size_mm' in [Window00] is given again (first at line 4): not used here"}},
      {w0 + "[Window00]\nsize_mm=1,1\n",
       {"test.cfg:5: [Window00] is given again (first at line 3): this section is not used here"}},
      {kTitles + "Window00=Again\nPanel=Main\nWindow01=\n[Window00]\nsize_mm=1,1\n",
       {"test.cfg:3: key 'Window00' in [Window Titles] is given again (first at line 2): not used here",
        "test.cfg:4: key 'Panel' in [Window Titles] is not used here",
        "test.cfg:5: Window01 has no title: not used here"}},
      // A title without its section, a section without its title.
      {kTitles + "Window03=Radio Stack\n[Window00]\nsize_mm=1,1\n",
       {"test.cfg:3: Window03 is titled 'Radio Stack' but has no [Window03] section: there is no such window"}},
      {w0 + "[Window05]\nsize_mm=10,10\nident=GPS\n",
       {"test.cfg:5: [Window05] has no entry under [Window Titles]: it flies as 'GPS'"}},
      // Gauge parameters: kept, not passed.
      {w0 + "gauge00=climbrate!VSI, 1, 2, 3, 4, sound.wav, 7\n",
       {"test.cfg:5: gauge00: the fields after the fifth ('sound.wav', '7') are gauge parameters, which this host "
        "does not pass"}},
      // What belongs to other parts of the simulator is skipped without a word.
      {w0 + "file_1024=day.bmp\nfile=other.bmp\nfile_1024_night=night.bmp\n[Vcockpit01]\nsize_mm=1\n"
            "gauge00=x\n[Views]\n[Color]\nday=1\n[Default View]\nX=0\n",
       {}},
  };
  for (const Case& c : cases) {
    auto layout = parse(c.text);
    EXPECT_EQ(layout.warnings, c.warnings) << c.text;
  }
}

// Fields that the reader keeps: backgrounds (the 1024 forms first), gauge parameters, modules with
// folders, the order of the titles, and an untitled window under its ident.
TEST(PanelLayout, KeepsWhatItUses) {
  auto layout = parse(
      "[Window Titles]\nWindow02=Second\nWindow00=First\n"
      "[Window00]\nsize_mm=10,10\nfile=plain.bmp\nfile_1024=sub\\day.bmp\nfile_night=night.bmp\n"
      "gauge00=..\\Other Aircraft\\DLLs\\FMGS!FMGS1, 1, 2, , , p1, p2\n"
      "[Window02]\nsize_mm=10,10\nfile=only.bmp\n"
      "[Window07]\nsize_mm=10,10\nident=GPS\n");
  ASSERT_EQ(layout.windows.size(), 3u);
  const auto& w = layout.windows[0];
  EXPECT_EQ(w.day_file, "sub\\day.bmp");
  EXPECT_EQ(w.day_file_line, 7);
  EXPECT_EQ(w.night_file, "night.bmp");
  EXPECT_EQ(w.night_file_line, 8);
  EXPECT_EQ(w.title_order, 1);
  ASSERT_EQ(w.gauges.size(), 1u);
  EXPECT_EQ(w.gauges[0].module, "..\\Other Aircraft\\DLLs\\FMGS");
  EXPECT_EQ(w.gauges[0].gauge, "FMGS1");
  EXPECT_FALSE(w.gauges[0].w);  // empty fields: not given
  EXPECT_FALSE(w.gauges[0].h);
  EXPECT_EQ(w.gauges[0].extra, (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(layout.windows[1].day_file, "only.bmp");
  EXPECT_EQ(layout.windows[1].title_order, 0);
  EXPECT_EQ(layout.windows[2].title, "GPS");
  EXPECT_EQ(layout.windows[2].title_order, -1);

  using panelhost::panel::module_file;
  EXPECT_EQ(module_file("/g", "climbrate"), "/g/climbrate.gau");
  EXPECT_EQ(module_file("/g", "Sub\\Mod"), "/g/Sub/Mod.gau");
  EXPECT_EQ(module_file("/a/g", "../../Other Aircraft/Panel/DLLs/FMGS"), "/Other Aircraft/Panel/DLLs/FMGS.gau");
  EXPECT_EQ(panelhost::panel::beside_layout("/p/panel.cfg", "art\\day.bmp"), "/p/art/day.bmp");

  auto json = panelhost::panel::describe_layout(layout, "/g");
  EXPECT_EQ(json["windows"][0]["gauges"][0]["extra"], nlohmann::json({"p1", "p2"}));
  EXPECT_EQ(json["windows"][0]["gauges"][0]["module_file"], "/Other Aircraft/DLLs/FMGS.gau");
  EXPECT_EQ(json["windows"][0]["day_file"], "sub/day.bmp");
}

TEST(PanelLayout, GaugesAreScaledKeepingTheirAspect) {
  using panelhost::panel::box_size;
  using panelhost::panel::GaugePlacement;
  struct Case {
    std::optional<int> w, h;
    int gauge_w, gauge_h;
    std::pair<int, int> box;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, 147, 147, {147, 147}},  // its own size
      {100, std::nullopt, 480, 210, {100, 44}},            // 43.75 rounds to 44
      {330, std::nullopt, 480, 210, {330, 144}},
      {72, std::nullopt, 215, 255, {72, 85}},
      {50, 20, 147, 147, {50, 20}},                        // both given: as given
      {80, std::nullopt, 0, 0, {80, 80}},                  // a missing gauge: square
      {std::nullopt, std::nullopt, 0, 0, {100, 100}},
  };
  for (const Case& c : cases) {
    GaugePlacement p;
    p.w = c.w;
    p.h = c.h;
    EXPECT_EQ(box_size(p, c.gauge_w, c.gauge_h), c.box) << c.gauge_w << "x" << c.gauge_h;
  }
}

class PanelTest : public zt84test::GaugeTest {};

// A module that is not built keeps its place as a marked box; a module that carries another
// gauge is marked too; the rest of the window runs and answers the mouse at scaled points.
TEST_F(PanelTest, MissingGaugesAreMarkedAndTheRestRuns) {
  std::string dir = std::filesystem::path(zt84test::module_path("climbrate")).parent_path().string();
  auto layout = parse(kTitles +
                      "[Window00]\nsize_mm=400,300\nbackground_color=0,0,255\n"
                      "gauge00=climbrate!Vertical Speed Indicator, 10, 10, 294\n"  // twice its size
                      "gauge01=nosuchgauge!Nothing, 200, 200, 120, 60\n"
                      "gauge02=annunciator!Not The CAWS Panel, 0, 250, 100\n");
  std::ostringstream warnings;
  panelhost::panel::Panel panel(*host, layout, dir, &warnings);
  auto& gauges = panel.windows()[0].gauges;
  ASSERT_EQ(gauges.size(), 3u);
  EXPECT_NE(gauges[0].gauge, nullptr);
  EXPECT_EQ(gauges[0].w, 294);
  EXPECT_EQ(gauges[0].h, 294);
  EXPECT_EQ(gauges[1].gauge, nullptr);
  EXPECT_EQ(gauges[1].error, "not built: no module file " + dir + "/nosuchgauge.gau");
  EXPECT_EQ(gauges[2].gauge, nullptr);
  EXPECT_NE(gauges[2].error.find("annunciator.gau has no gauge \"Not The CAWS Panel\" (its gauge is \"CAWS Panel\")"),
            std::string::npos)
      << gauges[2].error;
  EXPECT_EQ(panel.missing(), 2);
  EXPECT_EQ(host->gauges().size(), 1u);  // the misnamed module is not kept
  EXPECT_NE(warnings.str().find("test.cfg:7: nosuchgauge!Nothing: not built"), std::string::npos) << warnings.str();
  EXPECT_NE(warnings.str().find("test.cfg:8: annunciator!Not The CAWS Panel"), std::string::npos) << warnings.str();

  host->frame();
  panelhost::Canvas c = panel.draw_window(panel.windows()[0]);
  ASSERT_EQ(c.width, 400);
  ASSERT_EQ(c.height, 300);
  EXPECT_EQ(c.at(399, 0), 0xFF0000FFu);           // the background
  panelhost::Rgba centre = panelhost::rgba_at(c, 10 + 147, 10 + 147);  // the dial, drawn at twice its size
  EXPECT_NE(centre, (panelhost::Rgba{0, 0, 255, 255}));
  panelhost::Rgba edge = panelhost::rgba_at(c, 204, 201);  // the missing box's dashed red edge
  EXPECT_GT(edge.r, 150);
  EXPECT_LT(edge.b, 120);

  // A point of the window reaches the gauge at its own pixels: the VSI's one help area.
  auto* under = panel.gauge_at(panel.windows()[0], 10 + 147, 10 + 147);
  ASSERT_EQ(under, &gauges[0]);
  EXPECT_EQ(under->to_gauge(10 + 147, 10 + 147), (std::pair<int, int>{73, 73}));
  EXPECT_EQ(panel.gauge_at(panel.windows()[0], 310, 230), nullptr);  // the missing box takes no clicks
}

// The shipped panel (the build's panel folder: panel.cfg and its backgrounds) names all 21 modules,
// each once, inside its window, and loads without a warning: every key used, every background read.
// Each gauge fills its hole in the day face: just inside each edge's middle is the hole, just
// outside it the bezel (the radio magnetic indicator's round card lies inside a wider picture, with
// the ADF and VOR marks beside it: it is placed by its width).
TEST_F(PanelTest, ShippedPanelNamesEveryGaugeAndEachFillsItsHole) {
  auto layout = panelhost::panel::read_layout(ZT84_PANEL_CFG);
  EXPECT_EQ(layout.warnings, std::vector<std::string>{});
  std::set<std::string> modules;
  for (const auto& w : layout.windows)
    for (const auto& g : w.gauges) {
      EXPECT_TRUE(modules.insert(g.module).second) << g.module << " is placed twice";
      EXPECT_GE(g.x, 0) << g.module;
      EXPECT_GE(g.y, 0) << g.module;
      ASSERT_TRUE(g.w) << g.module << " has no width: a missing module would have no size";
      EXPECT_LE(g.x + *g.w, w.width) << g.module << " runs past its window";
    }
  const std::set<std::string> all = {"situationdisplay", "attitudedisplay", "bearingindicator", "backupnav", "altselector",
                                     "encaltimeter",     "overhead",        "annunciator",      "turbinetemp", "torquegauge",
                                     "gasgenerator",     "tankgauge",       "lubegauge",        "climbrate",  "airspeed",
                                     "backuphorizon",    "pedestal",        "flap",             "nightbackdrop",
                                     "overheadlight",    "zt84mrkbtn"};
  EXPECT_EQ(modules, all);
  std::string dir = std::filesystem::path(zt84test::module_path("climbrate")).parent_path().string();
  std::ostringstream warnings;
  panelhost::panel::Panel panel(*host, layout, dir, &warnings);
  EXPECT_EQ(warnings.str(), "");
  for (const auto& w : panel.windows()) {
    EXPECT_TRUE(w.day.width > 0 || w.layout.ident == "PEDESTAL") << w.layout.title << " has no day face";
    for (const auto& g : w.gauges) {
      ASSERT_NE(g.gauge, nullptr) << g.placement.module << ": " << g.error;
      // The lit overhead pictures are lit down to the overhead section's bottom, the window's.
      if (g.placement.module != "overheadlight") {
        EXPECT_LE(g.placement.y + g.h, w.layout.height) << g.placement.module << " runs past its window";
      }
    }
  }
  const auto& main = panel.windows()[0];
  ASSERT_EQ(main.layout.ident, "MAIN_PANEL");
  constexpr uint32_t hole = 0xFF0E0E0Fu;  // the day face's hole colour, (14, 14, 15)
  for (const auto& g : main.gauges) {
    const std::string& m = g.placement.module;
    if (m == "nightbackdrop" || m == "bearingindicator") continue;
    const int x0 = g.placement.x, y0 = g.placement.y, x1 = x0 + g.w - 1, y1 = y0 + g.h - 1;
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const std::pair<int, int> inside[] = {{x0 + 2, cy}, {x1 - 2, cy}, {cx, y0 + 2}, {cx, y1 - 2}};
    const std::pair<int, int> outside[] = {{x0 - 3, cy}, {x1 + 3, cy}, {cx, y0 - 3}, {cx, y1 + 3}};
    for (auto [x, y] : inside) EXPECT_EQ(main.day.at(x, y), hole) << m << " at " << x << "," << y << ": not its hole";
    for (auto [x, y] : outside) EXPECT_NE(main.day.at(x, y), hole) << m << " at " << x << "," << y << ": hole left open";
  }
}

}  // namespace
