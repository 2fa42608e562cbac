/*
 * Reduces a picture of 0x00RRGGBB words to a palette of at most 256 entries and one byte per
 * pixel, and measures how far a palette image strays from its source. quantise strips the high
 * byte and gathers the distinct colours. When 256 or fewer occur it builds the palette directly;
 * otherwise libimagequant builds it with the exact colours pinned, and keep_exact_colours then
 * corrects the remap so those colours hold only their own pixels. difference reads the source with
 * the same width, height and stride the palette image was made from.
 */
#include "quantise.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace art {
namespace {

// Colours that keep their meaning only when exact: pure black, the colour key, and the mask
// window colour (1, 1, 1).
constexpr uint32_t kExactColours[] = {0x000000u, 0x010101u};

bool is_exact_colour(uint32_t c) { return std::find(std::begin(kExactColours), std::end(kExactColours), c) != std::end(kExactColours); }

int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Squared distance over the three 8-bit channels, at most 3 * 255 * 255 = 195075, well inside an
// int. It only ranks palette entries, so no square root is taken.
int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) d += (channel(a, shift) - channel(b, shift)) * (channel(a, shift) - channel(b, shift));
  return d;
}

// Lets unique_ptr free each libimagequant object with its own destroy function, so a throw further
// down still releases whatever was created before it.
template <typename T, void (*destroy)(T*)>
struct Destroy {
  void operator()(T* p) const { destroy(p); }
};
using Attr = std::unique_ptr<liq_attr, Destroy<liq_attr, liq_attr_destroy>>;
using LiqImage = std::unique_ptr<liq_image, Destroy<liq_image, liq_image_destroy>>;
using Result = std::unique_ptr<liq_result, Destroy<liq_result, liq_result_destroy>>;

// Every pixel, top row first, without the high byte.
std::vector<uint32_t> picture(const uint32_t* pixels, int width, int height, std::size_t stride) {
  std::vector<uint32_t> all;
  all.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) all.push_back(pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] & 0xFFFFFFu);
  return all;
}

// libimagequant's palette for the picture, and each pixel's entry in it.
PaletteImage quantised(const std::vector<uint32_t>& all, const std::vector<uint32_t>& colours, int width, int height) {
  // One thread: the palette then depends on the picture alone, not on the machine's processors.
  omp_set_num_threads(1);
  // libimagequant takes bytes in R, G, B, A order, so each word is split high channel first and
  // given full opacity.
  std::vector<unsigned char> rgba;
  rgba.reserve(all.size() * 4);
  for (uint32_t c : all) rgba.insert(rgba.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                                  static_cast<unsigned char>(c), 255});
  Attr attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK || liq_set_speed(attr.get(), 1) != LIQ_OK)
    throw std::runtime_error("libimagequant cannot be set up");
  LiqImage image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
  if (!image) throw std::runtime_error("libimagequant refuses the picture");
  // Only exact colours that occur in the picture are pinned, so an absent one takes no entry;
  // binary_search relies on colours being sorted.
  for (uint32_t c : kExactColours) {
    if (!std::binary_search(colours.begin(), colours.end(), c)) continue;
    liq_color fixed{static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c), 255};
    if (liq_image_add_fixed_color(image.get(), fixed) != LIQ_OK) throw std::runtime_error("libimagequant cannot keep a colour");
  }
  liq_result* raw = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) throw std::runtime_error("libimagequant cannot quantise the picture");
  Result result(raw);
  // With dithering off, each pixel maps to its nearest entry instead of carrying its neighbours'
  // error.
  liq_set_dithering_level(result.get(), 0);
  PaletteImage out;
  out.indexes.resize(all.size());
  if (liq_write_remapped_image(result.get(), image.get(), out.indexes.data(), out.indexes.size()) != LIQ_OK)
    throw std::runtime_error("libimagequant cannot remap the picture");
  // Entries are packed back into 0x00RRGGBB, the form the pixels and difference use.
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& e = palette->entries[i];
    out.palette.push_back((uint32_t{e.r} << 16) | (uint32_t{e.g} << 8) | e.b);
  }
  return out;
}

// Puts the exact colours right: their pixels onto their own entries, every other pixel off them
// onto the nearest other entry.
void keep_exact_colours(const std::vector<uint32_t>& all, PaletteImage& image) {
  // Throws instead of settling for a near colour, because an exact colour's pixel must land on
  // that very entry.
  auto entry_of = [&](uint32_t c) {
    auto it = std::find(image.palette.begin(), image.palette.end(), c);
    if (it == image.palette.end()) throw std::runtime_error("the palette lost an exact colour");
    return static_cast<uint8_t>(it - image.palette.begin());
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Example: a black pixel remapped to an entry holding 0x020202 is moved to the entry holding
    // 0x000000.
    if (is_exact_colour(all[i])) {
      if (image.palette[image.indexes[i]] != all[i]) image.indexes[i] = entry_of(all[i]);
      continue;
    }
    // A pixel of any other colour that was remapped onto black or 0x010101 is moved to the nearest
    // entry that is neither. This keeps those two colours meaning only themselves.
    if (!is_exact_colour(image.palette[image.indexes[i]])) continue;
    int best = -1;
    for (std::size_t e = 0; e < image.palette.size(); ++e) {
      if (is_exact_colour(image.palette[e])) continue;
      if (best < 0 || distance(image.palette[e], all[i]) < distance(image.palette[static_cast<std::size_t>(best)], all[i]))
        best = static_cast<int>(e);
    }
    if (best < 0) throw std::runtime_error("the palette has no colour but the exact ones");
    image.indexes[i] = static_cast<uint8_t>(best);
  }
}

}  // namespace

PaletteImage quantise(const uint32_t* pixels, int width, int height, std::size_t stride) {
  const std::vector<uint32_t> all = picture(pixels, width, height, stride);
  std::vector<uint32_t> colours = all;
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  // The palette is then just the sorted distinct colours. lower_bound finds each pixel's index,
  // and with at most 256 entries that index fits in a byte.
  if (colours.size() <= 256) {
    PaletteImage exact;
    exact.palette = colours;
    exact.indexes.reserve(all.size());
    for (uint32_t c : all)
      exact.indexes.push_back(static_cast<uint8_t>(std::lower_bound(colours.begin(), colours.end(), c) - colours.begin()));
    return exact;
  }
  PaletteImage image = quantised(all, colours, width, height);
  keep_exact_colours(all, image);
  return image;
}

// Channel by channel, in 0 to 255, it sums the absolute differences over every pixel and keeps the
// largest single one.
Difference difference(const uint32_t* pixels, int width, int height, std::size_t stride, const PaletteImage& image) {
  Difference d;
  double sum = 0;
  std::size_t drawn = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t a = pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] & 0xFFFFFFu;
      uint32_t b = image.palette[image.indexes[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]];
      // drawn counts only non-black source pixels, yet sum holds every pixel's difference.
      // Example: 10 pixels, 4 of them drawn, sum 12 gives mean 12 / 30 = 0.4 and mean_drawn 12 /
      // 12 = 1.0.
      if (a != 0) ++drawn;
      for (int shift : {16, 8, 0}) {
        int diff = std::abs(channel(a, shift) - channel(b, shift));
        sum += diff;
        d.largest = std::max(d.largest, diff);
      }
    }
  }
  d.mean = sum / (3.0 * width * height);
  d.mean_drawn = drawn > 0 ? sum / (3.0 * static_cast<double>(drawn)) : 0;  // black pixels are exact
  return d;
}

}  // namespace art
