// The versions of the turned-image inner loop (plain, SSE2, AVX2, AVX-512) draw the same pictures:
// many seeded random turned, scaled, shifted and masked draws, each pixel compared between the
// plain version and every vector version this processor runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "panelhost/image.h"
#include "pixel_loops.h"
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

constexpr uint64_t kFnvStart = 0xCBF29CE484222325ull;
constexpr uint32_t kSeed = 20261214;
constexpr int kDraws = 600;

// The plain version's pictures of the seeded draws, as recorded: a change here is a change in
// what every version draws.
constexpr uint64_t kPlainChecksum = 0x273d68ec0b736d36ull;

TEST_F(RasterPathsTest, ThePlainVersionDrawsTheRecordedPictures) {
  Dice dice(kSeed);
  uint64_t sum = kFnvStart;
  long pixels = 0, changed = 0;
  for (int n = 0; n < kDraws; ++n) {
    const Draw d = random_draw(dice);
    const std::vector<uint32_t> plain = drawn_by(Path::plain, d);
    sum = checksum(sum, plain);
    pixels += static_cast<long>(plain.size());
    for (size_t i = 0; i < plain.size(); ++i) changed += plain[i] != d.ground[i];
  }
  // The draws must exercise the loops: most of them change pixels.
  EXPECT_GT(changed, pixels / 10);
  EXPECT_EQ(sum, kPlainChecksum) << std::hex << sum;
}

// A run's fixed-point start and steps are rounded without the library call, to the library's
// numbers: half-way cases (common where a map scales by a simple fraction) away from zero, the
// doubles next to them, and values too large for the shortcut.
TEST(RasterRoundingTest, RoundsAsTheLibraryDoes) {
  const double below_half = std::nextafter(0.5, 0.0), above_half = std::nextafter(0.5, 1.0);
  const double huge = std::numeric_limits<double>::infinity();
  const double cases[] = {0.0,      -0.0,       0.5,          -0.5,           1.5,        -1.5,        2.5,
                          -2.5,     below_half, -below_half,  above_half,     -above_half, 32767.5,    -32768.5,
                          98304.25, -98304.75,  0x1p52 + 1,   -0x1p52 - 1,    0x1p52 - 0.5, 0x1p53,     0x1p62 - 512,
                          -0x1p62 + 512,        0x1p62,       -0x1p62,        1e300,      -1e300,      huge,
                          -huge,    std::numeric_limits<double>::quiet_NaN()};
  for (double v : cases) EXPECT_EQ(raster::nearest(v), std::lround(v)) << v;
  // Quarters over a range of fixed-point values, as a map that scales by a simple fraction gives.
  for (int i = -1 << 20; i <= 1 << 20; i += 7) {
    const double v = i * 0.25 + 0.5;
    ASSERT_EQ(raster::nearest(v), std::lround(v)) << v;
  }
}

// Each vector version, where this processor runs it (skipped, saying so, where it does not).
class RasterVersionTest : public RasterPathsTest, public ::testing::WithParamInterface<Path> {
 protected:
  void SetUp() override {
    if (!raster::runs_here(GetParam()))
      GTEST_SKIP() << "this processor cannot run the " << raster::path_name(GetParam()) << " version";
  }
};

// The seeded draws, each pixel as the plain version draws it, and so the recorded checksum.
TEST_P(RasterVersionTest, DrawsThePlainVersionsPixels) {
  Dice dice(kSeed);
  uint64_t sum = kFnvStart;
  long differing = 0;
  for (int n = 0; n < kDraws; ++n) {
    const Draw d = random_draw(dice);
    const std::vector<uint32_t> plain = drawn_by(Path::plain, d);
    const std::vector<uint32_t> got = drawn_by(GetParam(), d);
    sum = checksum(sum, got);
    for (size_t i = 0; i < got.size(); ++i) {
      if (got[i] == plain[i]) continue;
      if (differing++ == 0)
        ADD_FAILURE() << "draw " << n << ", pixel (" << i % static_cast<size_t>(d.width) << ", "
                      << i / static_cast<size_t>(d.width) << "): " << std::hex << got[i] << " where plain draws "
                      << plain[i];
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(sum, kPlainChecksum) << std::hex << sum;
}

// Bitmaps and windows shrunk for a picture drawn smaller than its gauge (partly transparent
// texels, partly covered window edges, drawn a few pixels at a time): still the plain version's
// pixels.
TEST_P(RasterVersionTest, DrawsShrunkBitmapsAndWindowsAsThePlainVersion) {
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
    const std::vector<uint32_t> got = drawn_by(GetParam(), d);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], plain[i]) << "draw " << n << ", pixel " << i;
  }
  EXPECT_GT(partial_runs, 1000);  // the windows' partly covered edges were drawn through
}

// Rows laid over, through coverages and tinted (every length from 0 to 70, so that each vector
// width's tail is met, at odd offsets), over grounds of every opacity: the plain version's pixels.
TEST_P(RasterVersionTest, LaysPixelsOverAsThePlainVersion) {
  Dice dice(20261216);
  ASSERT_TRUE(raster::use_path(Path::plain));
  const raster::PixelLoops plain = raster::loops();
  ASSERT_TRUE(raster::use_path(GetParam()));
  const raster::PixelLoops& fast = raster::loops();
  for (int n = 0; n < 71 * 8; ++n) {
    const size_t length = static_cast<size_t>(n % 71), at = static_cast<size_t>(dice.in(0, 3));
    std::vector<uint32_t> ground(length + 4), source(length + 4);
    std::vector<uint8_t> cover(length + 4);
    // Runs of one kind (clear, opaque, partly transparent) as pictures have them.
    auto kind_of_run = [&](std::vector<uint32_t>& v) {
      for (size_t i = 0; i < v.size();) {
        const int kind = dice.in(0, 2);
        for (size_t end = std::min(v.size(), i + static_cast<size_t>(dice.in(1, 20))); i < end; ++i)
          v[i] = kind == 0 ? 0u : kind == 1 ? (0xFF000000u | (dice.bits() & 0xFFFFFFu)) : premultiplied(dice);
      }
    };
    kind_of_run(ground);
    kind_of_run(source);
    for (auto& m : cover) m = static_cast<uint8_t>(dice.in(0, 3) == 0 ? 0 : dice.in(0, 3) == 0 ? 255 : dice.in(0, 255));
    const uint32_t colour = premultiplied(dice);
    auto compare = [&](const char* what, auto draw) {
      std::vector<uint32_t> want = ground, got = ground;
      draw(plain, want.data() + at);
      draw(fast, got.data() + at);
      ASSERT_EQ(got, want) << what << ", length " << length << ", at " << at;
    };
    compare("over", [&](const raster::PixelLoops& l, uint32_t* d) { l.over(d, source.data(), length); });
    compare("through", [&](const raster::PixelLoops& l, uint32_t* d) { l.through(d, source.data(), cover.data(), length); });
    compare("tint", [&](const raster::PixelLoops& l, uint32_t* d) { l.tint(d, colour, cover.data(), length); });
    compare("tint whole", [&](const raster::PixelLoops& l, uint32_t* d) { l.tint(d, colour, nullptr, length); });
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, RasterVersionTest, ::testing::Values(Path::sse2, Path::avx2, Path::avx512),
                         [](const ::testing::TestParamInfo<Path>& info) { return raster::path_name(info.param); });

TEST_F(RasterPathsTest, VersionsTheProcessorCannotRunAreRefused) {
  EXPECT_TRUE(raster::runs_here(Path::plain));
  EXPECT_TRUE(raster::use_path(Path::plain));
  EXPECT_EQ(raster::path(), Path::plain);
#if defined(__x86_64__)
  EXPECT_TRUE(raster::runs_here(Path::sse2));  // every x86-64 has SSE2
#endif
  for (Path p : raster::kPaths) {
    ASSERT_TRUE(raster::use_path(Path::plain));
    EXPECT_EQ(raster::use_path(p), raster::runs_here(p)) << raster::path_name(p);
    EXPECT_EQ(raster::path(), raster::runs_here(p) ? p : Path::plain) << raster::path_name(p);
  }
}

}  // namespace
