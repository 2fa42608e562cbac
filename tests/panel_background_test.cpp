// Window backgrounds and panel.cfg files as aircraft ship them: BMP backgrounds (8-bit palette and
// 24-bit, bottom-up and top-down) under the gauges, the night one while token 10 is on, a missing
// or broken file warned; and a panel.cfg written in the shipped style flown headless.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gauge_test.h"
#include "panelhost/fly.h"
#include "panelhost/panel.h"

namespace {

namespace fs = std::filesystem;
using panelhost::panel::Panel;

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A BMP file of w x h pixels (0xRRGGBB, top row first): 24 bits, or 8 bits with a palette of
// the distinct colours; rows stored bottom-up unless top_down; `gap` bytes between the palette and
// the rows, as some writers leave.
std::string bmp(int w, int h, const std::vector<uint32_t>& pixels, int bits, bool top_down, int gap = 0) {
  std::vector<uint32_t> palette;
  if (bits == 8)
    for (uint32_t p : pixels)
      if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
  const uint32_t stride = static_cast<uint32_t>((w * bits / 8 + 3) & ~3);
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4 + static_cast<uint32_t>(gap);
  std::string s = "BM";
  put32(s, offset + stride * static_cast<uint32_t>(h));
  put32(s, 0);
  put32(s, offset);
  put32(s, 40);
  put32(s, static_cast<uint32_t>(w));
  put32(s, static_cast<uint32_t>(top_down ? -h : h));
  put16(s, 1);
  put16(s, static_cast<uint32_t>(bits));
  put32(s, 0);
  put32(s, stride * static_cast<uint32_t>(h));
  put32(s, 2835);
  put32(s, 2835);
  put32(s, static_cast<uint32_t>(palette.size()));
  put32(s, 0);
  for (uint32_t p : palette) put32(s, p);
  s.append(static_cast<std::size_t>(gap), '\xEE');
  for (int r = 0; r < h; ++r) {
    const int y = top_down ? r : h - 1 - r;
    std::string row;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<std::size_t>(y * w + x)];
      if (bits == 8) {
        row += static_cast<char>(std::find(palette.begin(), palette.end(), p) - palette.begin());
      } else {
        row += static_cast<char>(p & 0xFF);
        row += static_cast<char>((p >> 8) & 0xFF);
        row += static_cast<char>((p >> 16) & 0xFF);
      }
    }
    row.resize(stride, '\0');
    s += row;
  }
  return s;
}

class PanelFolder : public zt84test::GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    dir_ = fs::temp_directory_path() / ("zt84-panel-folder-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    GaugeTest::TearDown();
  }
  void write(const std::string& name, const std::string& bytes) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string gauge_dir() const { return fs::path(zt84test::module_path("climbrate")).parent_path().string(); }

  fs::path dir_;
};

// A 4 x 2 picture: every pixel its own colour, so that a row or column read backwards shows.
const std::vector<uint32_t> kDay = {0x102030, 0x405060, 0x708090, 0xA0B0C0,
                                    0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
const std::vector<uint32_t> kNight = {0x010203, 0x040506, 0x070809, 0x0A0B0C,
                                      0x000011, 0x001100, 0x110000, 0x111111};

std::vector<uint32_t> pixels_of(const panelhost::Canvas& c) {
  std::vector<uint32_t> out;
  for (uint32_t p : c.pixels) out.push_back(p & 0x00FFFFFFu);
  return out;
}

// Each form of BMP draws its pixels exactly, at the window's size under the gauges; the night one
// while token 10's whole-number value is non-zero.
TEST_F(PanelFolder, BackgroundsByDayAndByNight) {
  struct Form {
    int bits;
    bool top_down;
    int gap;
  };
  for (const Form& f : {Form{24, false, 0}, Form{24, true, 0}, Form{8, false, 0}, Form{8, true, 6}, Form{24, false, 3}}) {
    SCOPED_TRACE("bits " + std::to_string(f.bits) + (f.top_down ? " top-down" : " bottom-up") + " gap " +
                 std::to_string(f.gap));
    write("day.bmp", bmp(4, 2, kDay, f.bits, f.top_down, f.gap));
    write("art/night.bmp", bmp(4, 2, kNight, f.bits, f.top_down, f.gap));
    write("panel.cfg",
          "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=4,2\nbackground_color=9,9,9\n"
          "file_1024=day.bmp\nfile_1024_night=art\\night.bmp\n");
    std::ostringstream warnings;
    Panel panel(*host, panelhost::panel::read_layout(path("panel.cfg")), gauge_dir(), &warnings);
    EXPECT_EQ(warnings.str(), "");
    const auto& window = panel.windows()[0];
    panelhost::panel::WindowPicture kept;
    struct Step {
      double lighting;
      const std::vector<uint32_t>& expected;
    };
    for (const Step& s : {Step{0, kDay}, Step{1, kNight}, Step{0.9, kDay}, Step{-1, kNight}, Step{0, kDay}}) {
      host->set_variable(10, s.lighting);
      EXPECT_EQ(pixels_of(panel.draw_window(window)), s.expected) << "token 10 = " << s.lighting;
      kept.draw(panel, window);  // a kept picture follows the switch too
      EXPECT_EQ(pixels_of(kept.canvas()), s.expected) << "kept, token 10 = " << s.lighting;
      EXPECT_EQ(kept.canvas().pixels[0] >> 24, 0xFFu);
    }
  }
}

// A background at another size than the window is scaled to it; the gauges are drawn over it; a
// window without size_mm takes its day background's size.
TEST_F(PanelFolder, BackgroundsAreScaledAndUnderTheGauges) {
  write("day.bmp", bmp(2, 1, {0xFF0000, 0x0000FF}, 24, false));
  write("panel.cfg",
        "[Window Titles]\nWindow00=Main\nWindow01=Sized\n"
        "[Window00]\nsize_mm=200,100\nfile=day.bmp\ngauge00=climbrate!Vertical Speed Indicator, 150, 50, 50\n"
        "[Window01]\nfile=day.bmp\n");
  Panel panel(*host, panelhost::panel::read_layout(path("panel.cfg")), gauge_dir());
  host->frame();
  panelhost::Canvas c = panel.draw_window(panel.windows()[0]);
  EXPECT_EQ(c.at(0, 0), 0xFFFF0000u);     // the left edge red
  EXPECT_EQ(c.at(10, 99), 0xFFFF0000u);
  EXPECT_EQ(c.at(199, 10), 0xFF0000FFu);  // the right edge blue, where no gauge is
  EXPECT_NE(c.at(175, 75), 0xFF0000FFu);  // the dial over it
  EXPECT_EQ(panel.windows()[1].layout.width, 2);
  EXPECT_EQ(panel.windows()[1].layout.height, 1);
}

// A background that cannot be read is a warning naming the file and the reason; the colour shows.
TEST_F(PanelFolder, BrokenBackgroundsAreWarnedAndTheColourShows) {
  std::string good = bmp(4, 2, kDay, 24, false);
  struct Case {
    std::string name, bytes, reason;
  };
  const std::vector<Case> cases = {
      {"missing.bmp", "", "missing.bmp: no such file"},
      {"short.bmp", good.substr(0, good.size() - 5), "short.bmp: bitmap is truncated"},
      {"png.bmp", "\x89PNG\r\n\x1a\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "png.bmp: not a BMP file"},
      {"folder.bmp", "", "folder.bmp: not a regular file"},
      {"rle.bmp", good.substr(0, 30) + std::string("\x01\0\0\0", 4) + good.substr(34), "compressed bitmaps"},
      {"rows.bmp", good.substr(0, 10) + std::string("\x20\0\0\0", 4) + good.substr(14), "rows start inside the header"},
  };
  for (const Case& c : cases) {
    if (c.name == "folder.bmp") fs::create_directories(dir_ / c.name);
    else if (!c.bytes.empty()) write(c.name, c.bytes);
    write("panel.cfg", "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=4,2\nbackground_color=9,8,7\nfile=" +
                           c.name + "\nfile_night=" + c.name + "\n");
    std::ostringstream warnings;
    Panel panel(*host, panelhost::panel::read_layout(path("panel.cfg")), gauge_dir(), &warnings);
    const std::string w = warnings.str();
    EXPECT_NE(w.find(path("panel.cfg") + ":6: the day background cannot be read: " + path(c.name) + ": "),
              std::string::npos)
        << w;
    EXPECT_NE(w.find(c.reason), std::string::npos) << w;
    EXPECT_NE(w.find(":7: the night background cannot be read"), std::string::npos) << w;
    EXPECT_NE(w.find("; the background colour is used"), std::string::npos) << w;
    host->set_variable(10, 1);
    EXPECT_EQ(panel.draw_window(panel.windows()[0]).at(3, 1), 0xFF090807u) << c.name;
    host->set_variable(10, 0);
  }
}

// A panel.cfg as aircraft ship it, with our gauges put into it: comments and trailing spaces,
// gaps in the window numbers, virtual cockpit and view sections, keys of other simulators'
// versions, sound and parameter fields, modules in folders (one outside the gauges folder, one
// not there at all). It flies headless: the gauges that are there load, the rest are marked
// boxes naming the file looked for, and each line it does not use is warned about once.
TEST_F(PanelFolder, ShippedStylePanelFlies) {
  // A gauges folder of the aircraft: one module in a subfolder, one beside the folder.
  fs::create_directories(dir_ / "Gauges" / "ZT84");
  fs::create_directories(dir_ / "Other Aircraft" / "DLLs");
  fs::copy_file(zt84test::module_path("climbrate"), dir_ / "Gauges" / "ZT84" / "climbrate.gau");
  fs::copy_file(zt84test::module_path("annunciator"), dir_ / "Other Aircraft" / "DLLs" / "caws.gau");
  write("Panel/panel.cfg",
        "// Panel for the ZT-84, FS2000 style   \n"
        "[fltsim]\n"
        "title=ZT-84   \n"
        "\n"
        "[Window Titles]\n"
        "Window00=Main Panel   \n"
        "Window01=GPS\n"
        "Window03=Throttle Quadrant ; no such window\n"
        "\n"
        "[Window00]\n"
        "file_1024=panel_day.bmp   \n"
        "size_mm=300,100 \n"
        "window_size_ratio=1.000\n"
        "position=7\n"
        "visible=1\n"
        "ident=MAIN_PANEL\n"
        "zorder=0\n"
        "gauge00=ZT84\\climbrate!Vertical Speed Indicator,  0, 0, 100  \n"
        "gauge01=..\\Other Aircraft\\DLLs\\caws!CAWS Panel, 100, 0, 100, 44, sound\\caws.wav, 1\n"
        "gauge02=Stock\\Clock!Clock, 100, 50, 50\n"
        "gauge04=ZT84\\climbrate!Vertical Speed Indicator, 150, 50, 50\n"
        "size_mn=1,1\n"
        "\n"
        "[Window05]\n"
        "size_mm=50,50\n"
        "visible=0\n"
        "ident=GPS_PANEL\n"
        "windowsize_ratio=1\n"
        "\n"
        "[Vcockpit01]\n"
        "file=vc.bmp\n"
        "size_mm=512,512\n"
        "gauge00=Stock\\Clock!Clock, 0,0\n"
        "\n"
        "[Views]\n"
        "VIEW_FORWARD_WINDOWS=MAIN_PANEL\n"
        "[Default View]\n"
        "X=0\n");
  write("Panel/panel_day.bmp", bmp(4, 2, kDay, 8, false));
  const std::string cfg = path("Panel/panel.cfg");

  std::ostringstream warnings;
  panelhost::fly::FlyOptions o;
  o.panel = cfg;
  o.gauge_dir = path("Gauges");
  o.out = path("out");
  o.seconds = 1;
  panelhost::fly::Session session(o, &warnings);
  const auto& windows = session.panel->windows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[1].layout.title, "GPS_PANEL");
  const auto& g = windows[0].gauges;
  ASSERT_EQ(g.size(), 4u);
  EXPECT_NE(g[0].gauge, nullptr) << g[0].error;
  EXPECT_EQ(g[0].module_file, path("Gauges/ZT84/climbrate.gau"));
  EXPECT_NE(g[1].gauge, nullptr) << g[1].error;
  EXPECT_EQ(g[1].module_file, path("Other Aircraft/DLLs/caws.gau"));
  EXPECT_EQ(g[1].placement.extra, (std::vector<std::string>{"sound\\caws.wav", "1"}));
  EXPECT_EQ(g[2].gauge, nullptr);
  EXPECT_EQ(g[2].error, "not built: no module file " + path("Gauges/Stock/Clock.gau"));
  EXPECT_EQ(g[3].gauge, nullptr);
  EXPECT_NE(g[3].error.find("already placed at line 18"), std::string::npos) << g[3].error;
  EXPECT_EQ(session.host.gauges().size(), 2u);

  const std::string expected =
      cfg + ":7: Window01 is titled 'GPS' but has no [Window01] section: there is no such window\n" +
      cfg + ":8: Window03 is titled 'Throttle Quadrant' but has no [Window03] section: there is no such window\n" +
      cfg + ":13: key 'window_size_ratio' in [Window00] is not used here\n" +
      cfg + ":17: key 'zorder' in [Window00] is not used here\n" +
      cfg + ":19: gauge01: the fields after the fifth ('sound\\caws.wav', '1') are gauge parameters, which this host "
            "does not pass\n" +
      cfg + ":22: key 'size_mn' in [Window00] is not used here\n" +
      cfg + ":24: [Window05] has no entry under [Window Titles]: it flies as 'GPS_PANEL'\n" +
      cfg + ":28: key 'windowsize_ratio' in [Window05] is not used here\n" +
      cfg + ":20: Stock\\Clock!Clock: not built: no module file " + path("Gauges/Stock/Clock.gau") +
      "; shown as an empty box\n" +
      cfg + ":21: ZT84\\climbrate!Vertical Speed Indicator: module ZT84\\climbrate is already placed at line 18; the "
            "host loads a module once; shown as an empty box\n";
  EXPECT_EQ(warnings.str(), expected);

  testing::internal::CaptureStdout();
  EXPECT_EQ(panelhost::fly::fly_headless(session, o), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(fs::is_regular_file(path("out/panel.png")));
  // The day background under the gauges, the marked box over it.
  panelhost::Canvas c = session.panel->draw_window(windows[0]);
  EXPECT_EQ(c.at(299, 0), 0xFF000000u | kDay[3]);  // the background's top-right pixel, scaled up
  panelhost::Rgba mark = panelhost::rgba_at(c, 104, 51);  // the missing clock's dashed red edge
  EXPECT_GT(mark.r, 150);
}

}  // namespace
