// The versions of the turned-image inner loop (plain, SSE2, AVX2) draw the same pictures: many
// seeded random turned, scaled, shifted and masked draws, each pixel compared between the plain
// version and every vector version this processor runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "panelhost/image.h"
#include "render_raster.h"

namespace {

namespace raster = panelhost::raster;
using raster::Path;

// Restores the version in use when a test ends.
class RasterPathsTest : public ::testing::Test {
 protected:
  void TearDown() override { raster::use_path(before_); }
  Path before_ = raster::path();
};

// A generator whose numbers are the same on every standard library (the std distributions are not).
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  int in(int lo, int hi) { return lo + static_cast<int>(engine_() % static_cast<uint32_t>(hi - lo + 1)); }
  double real(double lo, double hi) { return lo + (hi - lo) * (engine_() % 1000001u) / 1e6; }
  uint32_t bits() { return static_cast<uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

// One draw: a texture (with colour-keyed holes), a map, an optional mask window, a picture
// already holding premultiplied pixels of every opacity, and a clip.
struct Draw {
  raster::Texture texture;
  raster::Affine map;
  bool masked = false;
  raster::Window window;
  int64_t wx = 0, wy = 0;
  int width = 0, height = 0;
  std::vector<uint32_t> ground;
  raster::Rect clip;
};

// Patches of one colour (as artwork has) among pixels that differ from their neighbours, with
// single transparent pixels (holes_in_ten of ten) or, as needles and pointers are, a shape on a
// wide transparent ground.
panelhost::Image random_image(Dice& dice, int w, int h, int holes_in_ten) {
  panelhost::Image image{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * static_cast<size_t>(h))};
  const bool shape = dice.in(0, 2) == 0;
  const double cx = dice.real(0, w), cy = dice.real(0, h), rx = dice.real(1, w / 2.0 + 1), ry = dice.real(1, h / 2.0 + 1);
  uint32_t patch = dice.bits() & 0xFFFFFFu;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& p = image.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      const double ex = (x + 0.5 - cx) / rx, ey = (y + 0.5 - cy) / ry;
      if (shape ? ex * ex + ey * ey > 1 : dice.in(0, 9) < holes_in_ten) {
        p = 0;
      } else if (dice.in(0, 3) == 0) {
        p = dice.bits() & 0xFFFFFFu;
      } else {
        if (dice.in(0, 40) == 0) patch = dice.bits() & 0xFFFFFFu;
        p = patch;
      }
    }
  }
  return image;
}

uint32_t premultiplied(Dice& dice) {
  uint32_t a = static_cast<uint32_t>(dice.in(0, 3) == 0 ? 255 : dice.in(0, 255));
  auto c = [&] { return static_cast<uint32_t>(dice.in(0, static_cast<int>(a))); };
  return a << 24 | c() << 16 | c() << 8 | c();
}

// A mask: its window (the window colour) with a few markings of other colours.
panelhost::Image random_mask(Dice& dice) {
  panelhost::Image mask = random_image(dice, dice.in(1, 120), dice.in(1, 120), dice.in(0, 2));
  for (auto& p : mask.pixels) p = p == 0 ? 0 : (dice.in(0, 9) == 0 ? p : 0x010101u);
  return mask;
}

Draw random_draw(Dice& dice) {
  Draw d;
  d.width = dice.in(1, 120);
  d.height = dice.in(1, 120);
  d.texture = raster::make_texture(random_image(dice, dice.in(1, 140), dice.in(1, 140), dice.in(0, 3)), true);
  // [c -s; s c] turns and scales, about a picture point (px, py) that shows texture point (tu, tv);
  // drawn from plain numbers (no library trigonometry) so that the draws are the same everywhere.
  const double c = dice.real(-1.3, 1.3), s = dice.real(-1.3, 1.3);
  const double px = dice.real(0, d.width), py = dice.real(0, d.height);
  const double tu = dice.real(0, d.texture.width), tv = dice.real(0, d.texture.height);
  switch (dice.in(0, 3)) {
    case 0:  // a shift by a fraction of a pixel, as a moving image or slider is drawn
      d.map = {1, 0, tu - px, 0, 1, tv - py};
      break;
    case 1:  // a quarter turn, which runs down texture columns
      d.map = {0, 1, tu - py, -1, 0, tv + px};
      break;
    default:
      d.map = {c, -s, tu - c * px + s * py, s, c, tv - s * px - c * py};
      break;
  }
  d.ground.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height));
  for (auto& p : d.ground) p = dice.in(0, 2) == 0 ? 0 : premultiplied(dice);
  d.clip = {-5, -5, d.width + 5, d.height + 5};
  if (dice.in(0, 2) == 0)
    d.clip = {dice.in(-5, d.width / 2), dice.in(-5, d.height / 2), dice.in(d.width / 2, d.width + 5),
              dice.in(d.height / 2, d.height + 5)};
  d.masked = dice.in(0, 1) == 0;
  if (d.masked) {
    d.window = raster::make_window(random_mask(dice));
    d.wx = dice.in(-d.window.width / 2, d.width / 2);
    d.wy = dice.in(-d.window.height / 2, d.height / 2);
  }
  return d;
}

// The vector versions that this processor runs.
std::vector<Path> vector_versions() {
  std::vector<Path> fast;
  for (Path p : {Path::sse2, Path::avx2})
    if (raster::runs_here(p)) fast.push_back(p);
  return fast;
}

std::vector<uint32_t> drawn_by(Path path, const Draw& d) {
  EXPECT_TRUE(raster::use_path(path));
  std::vector<uint32_t> picture = d.ground;
  raster::Target target{picture.data(), d.width, d.height};
  raster::draw_affine(target, d.texture, d.map, d.clip, d.masked ? &d.window : nullptr, d.wx, d.wy);
  return picture;
}

// FNV-1a over the pixels.
uint64_t checksum(uint64_t h, const std::vector<uint32_t>& pixels) {
  for (uint32_t p : pixels) {
    for (int k = 0; k < 4; ++k) {
      h ^= (p >> (8 * k)) & 0xFF;
      h *= 0x100000001B3ull;
    }
  }
  return h;
}

int channel_distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int k = 0; k < 32; k += 8) most = std::max(most, std::abs(static_cast<int>((a >> k) & 0xFF) - static_cast<int>((b >> k) & 0xFF)));
  return most;
}

// The plain version's pictures of the seeded draws, as recorded: a change here is a change in
// what every version draws.
constexpr uint64_t kPlainChecksum = 0x273d68ec0b736d36ull;

TEST_F(RasterPathsTest, EveryVersionDrawsThePlainVersionsPixels) {
  const std::vector<Path> fast = vector_versions();
  if (fast.empty()) GTEST_SKIP() << "this processor runs no vector version";

  Dice dice(20261214);
  uint64_t plain_sum = 0xCBF29CE484222325ull;
  std::vector<uint64_t> fast_sum(fast.size(), plain_sum);
  std::vector<long> differing(fast.size(), 0);
  long pixels = 0, changed = 0;
  for (int n = 0; n < 600; ++n) {
    const Draw d = random_draw(dice);
    const std::vector<uint32_t> plain = drawn_by(Path::plain, d);
    plain_sum = checksum(plain_sum, plain);
    pixels += static_cast<long>(plain.size());
    for (size_t i = 0; i < plain.size(); ++i) changed += plain[i] != d.ground[i];
    for (size_t f = 0; f < fast.size(); ++f) {
      const std::vector<uint32_t> got = drawn_by(fast[f], d);
      fast_sum[f] = checksum(fast_sum[f], got);
      for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == plain[i]) continue;
        ++differing[f];
        ASSERT_LE(channel_distance(got[i], plain[i]), 1)
            << raster::path_name(fast[f]) << ", draw " << n << ", pixel (" << i % static_cast<size_t>(d.width) << ", "
            << i / static_cast<size_t>(d.width) << "): " << std::hex << got[i] << " where plain draws " << plain[i];
      }
    }
  }
  // The draws must exercise the loops: most of them change pixels.
  EXPECT_GT(changed, pixels / 10);
  std::printf("plain: %ld pixels, %ld drawn, checksum %016llx\n", pixels, changed,
              static_cast<unsigned long long>(plain_sum));
  for (size_t f = 0; f < fast.size(); ++f)
    std::printf("%s: %ld pixels differ from plain, checksum %016llx\n", raster::path_name(fast[f]), differing[f],
                static_cast<unsigned long long>(fast_sum[f]));
  EXPECT_EQ(plain_sum, kPlainChecksum);
}

// Bitmaps and windows shrunk for a picture drawn smaller than its gauge (partly transparent
// texels, partly covered window edges, drawn a few pixels at a time): every version still draws
// the plain version's pixels.
TEST_F(RasterPathsTest, ShrunkBitmapsAndWindowsDrawAlikeOnEveryVersion) {
  const std::vector<Path> fast = vector_versions();
  if (fast.empty()) GTEST_SKIP() << "this processor runs no vector version";

  Dice dice(20261215);
  long partial_runs = 0;
  for (int n = 0; n < 300; ++n) {
    Draw d = random_draw(dice);
    const raster::Shrink by{dice.real(0.2, 1), dice.real(0.2, 1), dice.real(0, 0.99), dice.real(0, 0.99)};
    d.texture = raster::shrink(random_image(dice, dice.in(1, 140), dice.in(1, 140), dice.in(0, 3)), true, by);
    if (d.masked) {
      d.window = raster::shrink(random_mask(dice), by);
      partial_runs += static_cast<long>(d.window.partial.runs.size());
    }
    const std::vector<uint32_t> plain = drawn_by(Path::plain, d);
    for (Path f : fast) {
      const std::vector<uint32_t> got = drawn_by(f, d);
      for (size_t i = 0; i < got.size(); ++i)
        ASSERT_LE(channel_distance(got[i], plain[i]), 1) << raster::path_name(f) << ", draw " << n << ", pixel " << i;
    }
  }
  EXPECT_GT(partial_runs, 1000);  // the windows' partly covered edges were drawn through
}

TEST_F(RasterPathsTest, VersionsTheProcessorCannotRunAreRefused) {
  EXPECT_TRUE(raster::runs_here(Path::plain));
  EXPECT_TRUE(raster::use_path(Path::plain));
  EXPECT_EQ(raster::path(), Path::plain);
#if defined(__x86_64__)
  EXPECT_TRUE(raster::runs_here(Path::sse2));  // every x86-64 has SSE2
#endif
  for (Path p : {Path::sse2, Path::avx2}) {
    ASSERT_TRUE(raster::use_path(Path::plain));
    EXPECT_EQ(raster::use_path(p), raster::runs_here(p)) << raster::path_name(p);
    EXPECT_EQ(raster::path(), raster::runs_here(p) ? p : Path::plain) << raster::path_name(p);
  }
}

}  // namespace
