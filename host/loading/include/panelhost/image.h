#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace panelhost {

// Where the rows of a device-independent bitmap lie in its bytes, as its header says.
struct DibRows {
  const unsigned char* data = nullptr;
  size_t offset = 0;  // of the first stored row
  size_t stride = 0;  // bytes a stored row
  int bits = 0;       // 8, 24 or 32
  bool top_down = false;
  const unsigned char* palette = nullptr;  // 8 bits: 4 bytes (blue, green, red, unused) an entry
  size_t palette_entries = 0;
  // 32 bits: where red, green and blue lie in the little-endian word (the bit of each channel's
  // lowest bit; the usual order, and any other that BI_BITFIELDS masks give, one byte each).
  uint8_t red_shift = 16, green_shift = 8, blue_shift = 0;
};

// A bitmap as the host keeps it: top-down rows of 0x00RRGGBB pixels, either decoded (pixels) or
// read from the module's own bytes when it is first drawn (dib), so that loading a module writes
// no pixel and a bitmap is decoded once, straight into what draws it.
struct Image {
  Image() = default;
  Image(int w, int h, std::vector<uint32_t> decoded) : width(w), height(h), pixels(std::move(decoded)) {}

  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // decoded; empty when the rows are read from `dib`
  DibRows dib;                   // dib.data is null when the pixels are decoded

  // One pixel (read from the bytes when they are kept).
  uint32_t at(int x, int y) const;
  // Row y (0 at the top) as 0x00RRGGBB words into out[0, width).
  void read_row(int y, uint32_t* out) const;
  // Every pixel, top row first (read from the bytes when they are kept).
  std::vector<uint32_t> all_pixels() const {
    std::vector<uint32_t> all(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) read_row(y, all.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    return all;
  }
  // Whether every row can be read.
  bool complete() const {
    return dib.data != nullptr || pixels.size() >= static_cast<size_t>(width) * static_cast<size_t>(height);
  }
  // What the pixels are read from: changes when the image does.
  const void* source() const { return dib.data != nullptr ? static_cast<const void*>(dib.data) : pixels.data(); }
};

// Reads a device-independent bitmap's header (BITMAPINFOHEADER and rows; 24 or 32 bits, or 8 bits
// with a palette, uncompressed; 32 bits with BI_BITFIELDS masks that give each of red, green and
// blue a byte of its own, in any order; other masks, such as 10 bits a channel, are refused), checking that its rows are all there, and keeps where its rows
// are: the bytes must outlive the image. Throws std::runtime_error on a malformed bitmap.
Image read_dib(const unsigned char* data, size_t size);
// The same, decoded into pixels.
Image decode_dib(const unsigned char* data, size_t size);

}  // namespace panelhost
