#pragma once

// An 8-bit palette image made from a picture of 0x00RRGGBB pixels. A picture of at most 256
// colours keeps them all exactly; a richer one is quantised by libimagequant: one palette for the
// picture, no dithering (flat faces stay flat; 256 colours of one picture follow its gradients
// closely enough without). Two colours stay exact both ways wherever the picture has them, pure
// black (the colour key: image flag 0x1 leaves it undrawn) and the mask window colour (1, 1, 1):
// their pixels keep them, and no other pixel takes them (it takes the nearest other entry), so no
// hole is punched into a face and no window into a mask.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace art {

struct PaletteImage {
  std::vector<uint32_t> palette;  // 0x00RRGGBB, 1 to 256 entries
  std::vector<uint8_t> indexes;   // width x height, top row first
};

// `pixels`: height rows of width pixels, `stride` pixels apart (the high byte is ignored).
PaletteImage quantise(const uint32_t* pixels, int width, int height, std::size_t stride);

// How far a palette image is from its picture: the mean difference of a colour channel over every
// pixel and over the pixels drawn (not pure black in the picture), and the largest (0 to 255).
struct Difference {
  double mean = 0;
  double mean_drawn = 0;
  int largest = 0;
};
Difference difference(const uint32_t* pixels, int width, int height, std::size_t stride, const PaletteImage& image);

}  // namespace art
