// Bitmaps and mask windows shrunk for a picture drawn smaller than its gauge: each shrunk pixel the
// premultiplied average of what it covers, placed by the phase of where the bitmap lands, and the
// partly covered pixels drawn and laid over by their share.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panelhost/image.h"
#include "render_raster.h"

namespace {

namespace raster = panelhost::raster;

constexpr uint32_t kIn = 0x010101u;  // a mask's window colour

panelhost::Image image(int w, int h, std::vector<uint32_t> pixels) { return panelhost::Image{w, h, std::move(pixels)}; }

// The texture's pixels, row by row, without its border.
std::vector<uint32_t> pixels_of(const raster::Texture& t) {
  std::vector<uint32_t> all;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) all.push_back(t.at(x, y));
  return all;
}

TEST(RasterShrinkTest, EachPixelIsTheAverageOfWhatItCovers) {
  struct Case {
    const char* what;
    panelhost::Image bitmap;
    raster::Shrink by;
    int width, height;
    std::vector<uint32_t> expected;
    int blended;  // partly transparent pixels
  } cases[] = {
      {"halved: red and green average to olive; blue over three of four pixels (one keyed out)",
       image(4, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF}),
       {0.5, 0.5, 0, 0}, 2, 1, {0xFF808000u, 0xBF0000BFu}, 1},
      {"a pixel landing on a quarter of one shrunk pixel", image(1, 1, {0xFFFFFF}), {0.5, 0.5, 0.25, 0.5}, 1, 1,
       {0x40404040u}, 1},
      {"a pixel landing across two shrunk pixels", image(1, 1, {0xFFFFFF}), {0.5, 0.5, 0.75, 0}, 2, 1,
       {0x20202020u, 0x20202020u}, 2},
      {"at scale 1 and no phase, the texture as it was", image(2, 1, {0x102030, 0x405060}), {1, 1, 0, 0}, 2, 1,
       {0xFF102030u, 0xFF405060u}, 0},
      {"down only: columns kept, rows averaged", image(2, 2, {0xFF0000, 0x0000FF, 0x00FF00, 0x0000FF}), {1, 0.5, 0, 0},
       2, 1, {0xFF808000u, 0xFF0000FFu}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const raster::Texture t = raster::shrink(c.bitmap, true, c.by);
    EXPECT_EQ(t.width, c.width);
    EXPECT_EQ(t.height, c.height);
    EXPECT_EQ(pixels_of(t), c.expected);
    int blended = 0;
    for (const raster::Run& r : t.blended.runs) blended += r.x1 - r.x0;
    EXPECT_EQ(blended, c.blended);
    EXPECT_EQ(t.ink.x1 - t.ink.x0, c.width);
  }
}

// A 3-pixel-wide window in a 4-pixel mask, halved: the left pixel is inside, the right one is half
// covered; drawn through it, white over black shows whole on the left and at half on the right.
TEST(RasterShrinkTest, PartlyCoveredWindowPixelsShowTheirShare) {
  const raster::Window w = raster::shrink(image(4, 2, {kIn, kIn, kIn, 0, kIn, kIn, kIn, 0}), {0.5, 0.5, 0, 0});
  ASSERT_EQ(w.width, 2);
  ASSERT_EQ(w.height, 1);
  EXPECT_EQ(w.coverage, (std::vector<uint8_t>{255, 128}));
  ASSERT_EQ(w.inside.runs.size(), 1u);
  EXPECT_EQ(w.inside.runs[0].x0, 0);
  EXPECT_EQ(w.inside.runs[0].x1, 1);
  ASSERT_EQ(w.partial.runs.size(), 1u);
  EXPECT_EQ(w.partial.runs[0].x0, 1);

  const raster::Texture white = raster::make_texture(image(4, 4, std::vector<uint32_t>(16, 0xFFFFFF)), false);
  std::vector<uint32_t> ground = {0xFF000000u, 0xFF000000u, 0xFF000000u};
  raster::Target target{ground.data(), 3, 1};
  // Drawn with the window one pixel in: the ground's first pixel stays as it was.
  raster::draw_affine(target, white, raster::Affine{}, target.bounds(), &w, 1, 0);
  EXPECT_EQ(ground, (std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu, 0xFF808080u}));
}

// A shrunk bitmap's partly covered edges are laid over the picture, not copied onto it.
TEST(RasterShrinkTest, PartlyCoveredPixelsAreLaidOver) {
  const raster::Texture t =
      raster::shrink(image(2, 2, {0x0000FF, 0x000000, 0x0000FF, 0x0000FF}), true, {0.5, 0.5, 0, 0});
  std::vector<uint32_t> ground = {0xFFFFFFFFu, 0xFFFFFFFFu};
  raster::Target target{ground.data(), 2, 1};
  raster::blit(target, t, 1, 0, target.bounds());
  EXPECT_EQ(ground, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFF4040FFu}));
}

// The marks of a mask shrink with its window, on the same pixels.
TEST(RasterShrinkTest, MarkingsShrinkWithTheirWindow) {
  const raster::Window w = raster::shrink(image(2, 2, {0xFF00FF, kIn, 0xFF00FF, kIn}), {0.5, 0.5, 0.5, 0});
  ASSERT_EQ(w.width, 2);
  EXPECT_EQ(w.coverage, (std::vector<uint8_t>{128, 128}));
  ASSERT_TRUE(w.has_markings);
  EXPECT_EQ(pixels_of(w.markings), (std::vector<uint32_t>{0x80800080u, 0u}));
}

}  // namespace
