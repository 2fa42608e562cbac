// Memory for pictures and textures: large buffers start on a huge-page boundary (so that the
// kernel can back them with huge pages), small ones are ordinary; either holds and keeps what is
// written to it as the buffer is copied, grown and released.

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

#include "panelhost/pixels.h"

namespace {

using panelhost::Pixels;
namespace pixel_memory = panelhost::pixel_memory;

TEST(PixelMemoryTest, LargeBuffersStartOnHugePagesAndKeepTheirPixels) {
  const size_t words_per_mb = (size_t{1} << 20) / sizeof(uint32_t);
  for (size_t words : {size_t{4}, words_per_mb - 1, words_per_mb, 5 * words_per_mb + 3}) {
    SCOPED_TRACE(words);
    Pixels pixels(words);
    EXPECT_EQ(pixels.front(), 0u);
    EXPECT_EQ(pixels.back(), 0u);
#if defined(__linux__)
    if (words * sizeof(uint32_t) >= pixel_memory::kLarge) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pixels.data()) % pixel_memory::kHugePage, 0u);
    }
#endif
    std::iota(pixels.begin(), pixels.end(), 1u);
    Pixels copy = pixels;
    copy.resize(words + words_per_mb);  // grown across the large size
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), copy.begin()));
    EXPECT_EQ(copy.back(), 0u);
    pixels = Pixels();
    EXPECT_EQ(copy[words - 1], words);
  }
}

}  // namespace
