// A gauge drawn smaller than itself, as the panel draws a gauge shrunk into its box: the same
// picture as the gauge drawn whole and then shrunk, with every element where the drawing rules put
// it, at the size asked for; the test gauge of plain-coloured bitmaps (tests/gauges/drawtest).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "gauges/drawtest/layout.h"
#include "gauge_test.h"
#include "panelhost/panel.h"
#include "panelhost/render.h"

namespace {

using panelhost::Canvas;
using namespace drawtest;

int channel_distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int k = 0; k < 32; k += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> k) & 0xFF) - static_cast<int>((b >> k) & 0xFF)));
  return most;
}

uint32_t opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// Whether a gauge pixel lies in or next to one of the test gauge's two text boxes (10, 110) and
// (10, 140), 80 x 24: texts are laid out afresh at a smaller size, hinted and placed to whole
// pixels there, and are compared on their own.
bool in_text(int x, int y) { return x >= 6 && x < 94 && y >= 106 && y < 168; }

// The centre of the texts' ink in a picture of the test gauge drawn at w x h.
struct Centre {
  double x = 0, y = 0;
};
Centre ink_centre(const Canvas& c, int w, int h) {
  double sum = 0, sx = 0, sy = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!in_text(x * kSize / w, y * kSize / h)) continue;
      const double d = channel_distance(c.at(x, y), opaque(kGround));
      sum += d, sx += d * x, sy += d * y;
    }
  return sum > 0 ? Centre{sx / sum, sy / sum} : Centre{};
}

class ShrunkDrawingTest : public zt84test::GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    panelhost::quiet_warnings(true);
    gauge = &host->load(zt84test::test_module_path("drawtest"));
  }

  // The values that move every kind of element off its resting place.
  void set_values(double needle, double sprite_angle, double sprite_x, double strip, double slider) {
    host->set_variable(kTokenNeedle, needle);
    host->set_variable(kTokenCalibrated, 150);
    host->set_variable(kTokenIcon, 1);
    host->set_variable(kTokenSlider, slider);
    host->set_variable(kTokenStrip, strip);
    host->set_variable(kTokenSpriteAngle, sprite_angle);
    host->set_variable(kTokenSpriteX, sprite_x);
    host->set_variable(kTokenText, 4711);
  }

  Canvas drawn_at(int w, int h) {
    panelhost::set_picture_size(*gauge, w, h);
    host->frame();
    return panelhost::picture(*gauge);
  }

  uint32_t at(int x, int y) const { return panelhost::picture(*gauge).at(x, y); }

  panelhost::Gauge* gauge = nullptr;
};

// Drawn at the box's size, the picture is the whole picture shrunk into the box, but for the
// rounding of filtered edges and the hinting of texts at their smaller size: sizes that halve the
// gauge, shrink it by an odd factor, or shrink it more one way than the other.
TEST_F(ShrunkDrawingTest, PictureIsTheWholePictureShrunk) {
  struct Size {
    int w, h;
    long far_off;  // pixels allowed more than 64 off: a turned bitmap shrunk more one way than the
                   // other is shrunk alike both ways by the more, and blurs a little the other way
  } sizes[] = {{100, 100, 0}, {137, 137, 0}, {150, 90, 10}, {61, 173, 40}};
  struct Values {
    double needle, sprite_angle, sprite_x, strip, slider;
  } values[] = {{0, 0, 0, 10, 0}, {33, 45, 5, 47.5, 3.25}, {-120, -200, -3.5, 80, 10}};
  for (const Values& v : values) {
    set_values(v.needle, v.sprite_angle, v.sprite_x, v.strip, v.slider);
    const Canvas whole = drawn_at(0, 0);
    ASSERT_EQ(whole.width, kSize);
    for (const Size& s : sizes) {
      SCOPED_TRACE("needle " + std::to_string(v.needle) + ", " + std::to_string(s.w) + " x " + std::to_string(s.h));
      Canvas expected;
      expected.reset(s.w, s.h);
      panelhost::BoxScaler().draw(expected, whole, 0, 0, s.w, s.h, 0, 0, s.w, s.h);
      const Canvas shrunk = drawn_at(s.w, s.h);
      ASSERT_EQ(shrunk.width, s.w);
      ASSERT_EQ(shrunk.height, s.h);
      long off = 0, far_off = 0;
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          if (in_text(x * kSize / s.w, y * kSize / s.h)) continue;
          const int d = channel_distance(shrunk.at(x, y), expected.at(x, y));
          off += d > 8;
          far_off += d > 64;
        }
      // Pixels more than a few units off lie along filtered edges.
      EXPECT_LT(off, static_cast<long>(shrunk.pixels.size()) / 20) << off << " pixels more than 8 off";
      EXPECT_LE(far_off, s.far_off) << far_off << " pixels more than 64 off";
      // The texts' ink lies where it lies in the whole picture shrunk.
      const Centre got = ink_centre(shrunk, s.w, s.h), want = ink_centre(expected, s.w, s.h);
      EXPECT_NEAR(got.x, want.x, 1.0);
      EXPECT_NEAR(got.y, want.y, 1.0);
    }
  }
}

// At half size every element lands where the drawing rules put it, halved: bitmaps in place,
// needles about their pivots, the strip's rows at its window's top, the sprite inside its window
// with the mask's marking over it.
TEST_F(ShrunkDrawingTest, ElementsLandWhereTheRulesPutThemHalved) {
  set_values(90, 0, 0, 40, 0);
  const Canvas c = drawn_at(100, 100);
  ASSERT_EQ(c.width, 100);
  struct Expect {
    const char* what;
    int x, y;
    uint32_t colour;
    int tolerance;
  } cases[] = {
      {"the keyed background's black corner stays transparent", 1, 1, 0, 0},
      {"the background's grey", 40, 45, opaque(kGround), 0},
      {"the unkeyed black bitmap", 12, 2, opaque(0x000000), 0},
      {"the needle turned a quarter: its tip block below the pivot (30, 30)", 30, 48, opaque(kTip), 2},
      {"nothing where the unturned tip would be", 48, 30, opaque(kGround), 0},
      {"the strip: rows 40 and 41 ten pixels below its window's top (native rows 160, 161)", 32, 80,
       opaque(strip_colour(40)), 1},
      {"the ground beside the strip's window", 36, 80, opaque(kGround), 0},
      {"the sprite's left half left of its centre (75, 75)", 70, 75, opaque(kLeftHalf), 0},
      {"the sprite's right half", 80, 75, opaque(kRightHalf), 0},
      {"nothing of the sprite outside its window", 62, 75, opaque(kGround), 0},
      {"the mask's marking (native row 149) over the sprite's left half (row 148)", 66, 74, opaque(0xEE0080), 2},
      {"the slider's bar at rest", 17, 92, opaque(kSliderColour), 0},
      {"icon 1 shown", 7, 92, opaque(kIcon1), 0},
  };
  for (const Expect& e : cases) {
    const uint32_t got = c.at(e.x, e.y);
    EXPECT_LE(channel_distance(got, e.colour), e.tolerance)
        << e.what << ": pixel (" << e.x << ", " << e.y << ") is " << std::hex << got << ", not " << e.colour;
  }
}

// The size rule: only a box smaller than the gauge is drawn at its size; a box as large or larger
// on either side (enlarged by the panel) and 0 x 0 draw the gauge at its own size, and going back
// to it draws the very pixels it drew before.
TEST_F(ShrunkDrawingTest, OnlySmallerBoxesAreDrawnAtTheirSize) {
  set_values(33, 45, 5, 47.5, 3.25);
  const Canvas own = drawn_at(0, 0);
  struct Case {
    int w, h, width, height;
  } cases[] = {{100, 100, 100, 100}, {100, 200, 100, 200}, {200, 200, 200, 200}, {300, 150, 200, 200},
               {400, 400, 200, 200}, {-5, 50, 200, 200},   {1, 1, 1, 1}};
  for (const Case& c : cases) {
    const Canvas got = drawn_at(c.w, c.h);
    EXPECT_EQ(got.width, c.width) << c.w << " x " << c.h;
    EXPECT_EQ(got.height, c.height) << c.w << " x " << c.h;
  }
  EXPECT_TRUE(drawn_at(0, 0).pixels == own.pixels);
  // Nothing that the picture shows changed: a frame at the same size draws nothing.
  const uint64_t redraws = gauge->redraws;
  drawn_at(0, 0);
  EXPECT_EQ(gauge->redraws, redraws);
}

// In a panel, a gauge shrunk into its box is drawn at the box's size and laid into the window as
// it is; the window shows the same pixels as the gauge's picture.
TEST_F(ShrunkDrawingTest, PanelDrawsShrunkGaugesAtTheirBoxSize) {
  std::istringstream cfg(
      "[Window Titles]\nWindow00=Main Panel\n"
      "[Window00]\nsize_mm=140,120\nbackground_color=0,0,0\n"
      "gauge00=drawtest!Drawing Test, 20, 10, 100\n");
  const std::string dir = std::filesystem::path(zt84test::test_module_path("drawtest")).parent_path().string();
  host->unload(*gauge);
  panelhost::panel::Panel panel(*host, panelhost::panel::parse_layout(cfg, "test.cfg"), dir);
  const panelhost::panel::PlacedGauge& placed = panel.windows()[0].gauges[0];
  ASSERT_NE(placed.gauge, nullptr) << placed.error;
  set_values(33, 45, 5, 47.5, 3.25);
  host->frame();
  const Canvas window = panel.draw_window(panel.windows()[0]);
  const Canvas& picture = panelhost::picture(*placed.gauge);
  ASSERT_EQ(picture.width, 100);
  ASSERT_EQ(picture.height, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(window.at(20 + x, 10 + y), 0xFF000000u | picture.at(x, y))  // premultiplied over black
          << "(" << x << ", " << y << ")";
}

}  // namespace
