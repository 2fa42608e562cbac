// The kept picture of a panel window: gauges scaled into their boxes (shrunk by averaging,
// enlarged bilinearly, laid "over" the window), and each frame redrawing only the boxes of the
// gauges that changed, to the same pixels as drawing the whole window afresh.

#include <filesystem>
#include <random>
#include <string>
#include <sstream>

#include "gauge_test.h"
#include "panelhost/panel.h"
#include "panelhost/raster_versions.h"

namespace {

using panelhost::Canvas;
using panelhost::BoxScaler;
namespace raster = panelhost::raster;

Canvas canvas_of(int w, int h, const std::vector<uint32_t>& pixels) {
  Canvas c;
  c.reset(w, h);
  c.pixels.assign(pixels.begin(), pixels.end());
  return c;
}

Canvas filled(int w, int h, uint32_t colour) {
  Canvas c;
  c.reset(w, h);
  std::fill(c.pixels.begin(), c.pixels.end(), colour);
  return c;
}

// A picture scaled into a box on a ground, exact pixels: averaging when shrinking (whole and
// fractional coverage), two-pixel interpolation with held edges when enlarging, premultiplied
// "over" the ground, and nothing written outside the box or the clip.
TEST(BoxScaler, ScalesIntoTheBoxOverTheGround) {
  struct Case {
    const char* what;
    Canvas picture;
    int x, y, w, h;
    int cx0, cy0, cx1, cy1;     // the clip
    int ground_w, ground_h;
    panelhost::Pixels expected;  // the ground (opaque black) afterwards
  };
  const uint32_t k = 0xFF000000u;  // the ground
  const std::vector<Case> cases = {
      {"own size, half transparent over the ground",
       canvas_of(2, 1, {0x80400000u, 0xFF00FF00u}), 0, 0, 2, 1, 0, 0, 9, 9, 2, 1, {0xFF400000u, 0xFF00FF00u}},
      {"own size, transparent leaves the ground", canvas_of(1, 1, {0u}), 0, 0, 1, 1, 0, 0, 9, 9, 1, 1, {k}},
      {"halved: each box pixel the mean of the two it covers",
       canvas_of(4, 1, {0xFF000000u, 0xFF0000FEu, 0xFF00FF00u, 0xFF00FF00u}), 0, 0, 2, 1, 0, 0, 9, 9, 2, 1,
       {0xFF00007Fu, 0xFF00FF00u}},
      {"three into two: two thirds and one third",
       canvas_of(3, 1, {0xFF0000FFu, 0xFF000000u, 0xFF0000FFu}), 0, 0, 2, 1, 0, 0, 9, 9, 2, 1,
       {0xFF0000AAu, 0xFF0000AAu}},
      {"doubled: edges held, between them three quarters and a quarter",
       canvas_of(2, 1, {0xFF000000u, 0xFF0000FFu}), 0, 0, 4, 1, 0, 0, 9, 9, 4, 1,
       {0xFF000000u, 0xFF000040u, 0xFF0000BFu, 0xFF0000FFu}},
      {"shrunk in both directions", canvas_of(2, 2, {0xFF0000FFu, 0u, 0u, 0xFF0000FFu}), 0, 0, 1, 1, 0, 0, 9, 9, 1, 1,
       {0xFF000080u}},  // half covered by transparent pixels: half of the blue over black
      {"clipped and off the ground's edge", filled(4, 1, 0xFFFFFFFFu), -1, 0, 4, 1, 0, 0, 2, 1, 3, 1,
       {0xFFFFFFFFu, 0xFFFFFFFFu, k}},
  };
  for (const Case& c : cases) {
    Canvas ground = filled(c.ground_w, c.ground_h, k);
    BoxScaler scaler;
    scaler.draw(ground, c.picture, c.x, c.y, c.w, c.h, c.cx0, c.cy0, c.cx1, c.cy1);
    EXPECT_EQ(ground.pixels, c.expected) << c.what;
    // Drawn again with the taps kept, the same.
    Canvas again = filled(c.ground_w, c.ground_h, k);
    scaler.draw(again, c.picture, c.x, c.y, c.w, c.h, c.cx0, c.cy0, c.cx1, c.cy1);
    EXPECT_EQ(again.pixels, c.expected) << c.what << " (again)";
  }
}

// A random premultiplied picture: each channel at most its alpha, with fully transparent and
// fully opaque pixels among them.
Canvas random_picture(std::mt19937& rng, int w, int h) {
  Canvas c;
  c.reset(w, h);
  for (uint32_t& p : c.pixels) {
    const uint32_t kind = rng() % 4;
    const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : rng() % 256;
    p = a << 24;
    for (int shift : {0, 8, 16}) p |= (a == 0 ? 0u : rng() % (a + 1)) << shift;
  }
  return c;
}

// The plain version's pixels of the seeded draws below, as recorded: a change here is a change in
// what every version draws.
constexpr uint64_t kPlainChecksum = 0x4330ebc6c007bbedull;

// Every version of the inner loops draws the same pixels as the plain one: random pictures scaled
// into random boxes (shrinking, enlarging, mixed, odd sizes, one-pixel boxes and pictures),
// clipped at random, over a random ground; and pictures at their own size.
TEST(BoxScaler, EveryVersionDrawsThePlainPixels) {
  const raster::Path before = raster::path();
  std::mt19937 rng(1684);
  uint64_t checksum = 0;
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    auto size = [&](int most) { return rng() % 5 == 0 ? 1 : 1 + static_cast<int>(rng() % static_cast<uint32_t>(most)); };
    const int sw = size(90), sh = size(90);
    const bool own_size = round % 8 == 0;  // laid over as it is
    const int w = own_size ? sw : size(90), h = own_size ? sh : size(90);
    const Canvas picture = random_picture(rng, sw, sh);
    const int gw = 100, gh = 100;
    const Canvas ground = random_picture(rng, gw, gh);
    const int x = static_cast<int>(rng() % 40) - 10, y = static_cast<int>(rng() % 40) - 10;
    const int cx0 = static_cast<int>(rng() % 30), cy0 = static_cast<int>(rng() % 30);
    const int cx1 = cx0 + 1 + static_cast<int>(rng() % 100), cy1 = cy0 + 1 + static_cast<int>(rng() % 100);
    Canvas plain = ground;
    ASSERT_TRUE(raster::use_path(raster::Path::plain));
    BoxScaler().draw(plain, picture, x, y, w, h, cx0, cy0, cx1, cy1);
    for (uint32_t p : plain.pixels) checksum = checksum * 1099511628211ull ^ p;
    for (raster::Path path : raster::kPaths) {
      if (path == raster::Path::plain || !raster::use_path(path)) continue;
      Canvas drawn = ground;
      BoxScaler().draw(drawn, picture, x, y, w, h, cx0, cy0, cx1, cy1);
      ASSERT_TRUE(drawn.pixels == plain.pixels)
          << raster::path_name(path) << ": " << sw << "x" << sh << " into " << w << "x" << h << " at " << x << "," << y
          << " clip " << cx0 << "," << cy0 << "-" << cx1 << "," << cy1;
      ++compared;
    }
  }
  raster::use_path(before);
  if (raster::runs_here(raster::Path::sse2)) {
    EXPECT_GE(compared, 400);
  }
  EXPECT_EQ(checksum, kPlainChecksum);
}

class WindowPictureTest : public zt84test::GaugeTest {};

// Frame after frame the kept picture redraws only the changed gauge's box, with whatever overlaps
// it, and ends up as the whole window drawn afresh; a frame where nothing changed writes nothing.
TEST_F(WindowPictureTest, RedrawsOnlyChangedBoxesToTheSamePixels) {
  std::string dir = std::filesystem::path(zt84test::module_path("climbrate")).parent_path().string();
  std::istringstream cfg(
      "[Window Titles]\nWindow00=Main Panel\n"
      "[Window00]\nsize_mm=420,260\nbackground_color=20,30,40\n"
      "gauge00=annunciator!CAWS Panel, 0, 60, 330\n"                // under the dial, shrunk
      "gauge01=climbrate!Vertical Speed Indicator, 200, 10, 200\n"  // enlarged, over the CAWS panel
      "gauge02=nosuchgauge!Nothing, 300, 190, 100, 60\n");          // a marked box over both
  panelhost::panel::Panel panel(*host, panelhost::panel::parse_layout(cfg, "test.cfg"), dir);
  const auto& window = panel.windows()[0];
  host->frame();
  panelhost::panel::WindowPicture kept;
  EXPECT_EQ(kept.draw(panel, window), 3);  // the whole window at first
  const Canvas first = kept.canvas();
  EXPECT_EQ(kept.draw(panel, window), 0);
  EXPECT_EQ(kept.canvas().pixels, first.pixels);

  for (double vs : {1500.0, -3000.0, 200.0}) {
    host->set_variable(65, vs);
    host->frame();
    EXPECT_EQ(kept.draw(panel, window), 1) << vs;  // the dial's box only
    const Canvas afresh = panel.draw_window(window);
    ASSERT_EQ(kept.canvas().pixels.size(), afresh.pixels.size());
    EXPECT_TRUE(kept.canvas().pixels == afresh.pixels) << "the kept picture differs from a fresh one at " << vs;
  }
  EXPECT_NE(kept.canvas().pixels, first.pixels);
  // The ground outside every box, and a box corner of the marked gauge, as drawn the first time.
  EXPECT_EQ(kept.canvas().at(419, 0), 0xFF141E28u);
  EXPECT_EQ(kept.canvas().at(399, 249), first.at(399, 249));
}

// At a scale the picture is the window's size times it, each gauge drawn at its box's size there
// (not drawn at the window's box and scaled again), a changed box redrawn to the pixels of a
// fresh picture at that scale; back at scale 1 it is the window's own picture again.
TEST_F(WindowPictureTest, AtAScaleGaugesAreDrawnAtTheirScaledBoxes) {
  std::string dir = std::filesystem::path(zt84test::module_path("climbrate")).parent_path().string();
  std::istringstream cfg(
      "[Window Titles]\nWindow00=Main Panel\n"
      "[Window00]\nsize_mm=420,260\nbackground_color=20,30,40\n"
      "gauge00=annunciator!CAWS Panel, 0, 60, 330\n"
      "gauge01=climbrate!Vertical Speed Indicator, 200, 10, 200\n"
      "gauge02=nosuchgauge!Nothing, 300, 190, 100, 60\n");
  panelhost::panel::Panel panel(*host, panelhost::panel::parse_layout(cfg, "test.cfg"), dir);
  const auto& window = panel.windows()[0];
  panelhost::Gauge& dial = *window.gauges[1].gauge;
  host->frame();
  const Canvas own = panel.draw_window(window);
  struct Case {
    double scale;
    int width, height;        // the picture's
    int dial_w, dial_h;       // the dial's picture: its box at the scale, or its own size when larger
  };
  const Case cases[] = {
      {0.6, 252, 156, 120, 120},
      {0.55, 231, 143, 110, 110},
      {1.5, 630, 390, dial.width(), dial.height()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    panelhost::panel::WindowPicture kept;
    kept.set_scale(c.scale);
    EXPECT_EQ(kept.draw(panel, window), 3);
    EXPECT_EQ(kept.canvas().width, c.width);
    EXPECT_EQ(kept.canvas().height, c.height);
    EXPECT_EQ(panelhost::picture(dial).width, c.dial_w);
    EXPECT_EQ(panelhost::picture(dial).height, c.dial_h);
    host->set_variable(65, 1000 * c.scale);
    host->frame();
    EXPECT_EQ(kept.draw(panel, window), 1);
    ASSERT_EQ(kept.drawn().size(), 1u);
    const panelhost::Box box = panelhost::panel::scaled_box(window.gauges[1], c.scale);
    EXPECT_EQ(kept.drawn()[0].x, box.x);
    EXPECT_EQ(kept.drawn()[0].w, box.w);
    panelhost::panel::WindowPicture afresh;
    afresh.set_scale(c.scale);
    afresh.draw(panel, window);
    EXPECT_TRUE(kept.canvas().pixels == afresh.canvas().pixels) << "the kept picture differs from a fresh one";
    kept.set_scale(1.0);
    EXPECT_EQ(kept.draw(panel, window), 3);
    host->set_variable(65, 0);
    host->frame();
    kept.draw(panel, window);
    EXPECT_TRUE(kept.canvas().pixels == own.pixels) << "back at scale 1, not the window's own picture";
  }
}

}  // namespace
