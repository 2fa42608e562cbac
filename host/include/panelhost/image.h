#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panelhost {

// A bitmap as the host keeps it: top-down rows of 0x00RRGGBB pixels.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes a device-independent bitmap (BITMAPINFOHEADER and rows; 24 or 32 bits, or 8 bits with
// a palette, uncompressed). Throws std::runtime_error on a malformed bitmap.
Image decode_dib(const unsigned char* data, size_t size);

}  // namespace panelhost
