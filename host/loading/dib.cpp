/*
 * Reads device-independent bitmaps that a module carries. read_dib checks the header, the masks
 * and the row lengths against the byte count, then records in DibRows where the rows lie, without
 * copying any pixel. read_row and at later convert stored rows to top-down 0x00RRGGBB, either from
 * those bytes or from pixels that are already decoded. decode_dib runs read_row over every row
 * into pixels and then drops the reference to the bytes.
 */
#include "panelhost/image.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace panelhost {
namespace {

// Little-endian. p[3] is widened to uint32_t before the shift by 24, so a high byte cannot
// overflow int.
uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A 32-bit pixel's word as 0x00RRGGBB, by where its channels lie.
uint32_t channels(uint32_t word, const DibRows& d) {
  // For example, with red_shift 0, green_shift 8 and blue_shift 16, the word 0x00112233 gives red
  // 0x33, green 0x22 and blue 0x11, so the result is 0x00332211.
  return (((word >> d.red_shift) & 0xFFu) << 16) | (((word >> d.green_shift) & 0xFFu) << 8) | ((word >> d.blue_shift) & 0xFFu);
}
bool usual_order(const DibRows& d) { return d.red_shift == 16 && d.green_shift == 8 && d.blue_shift == 0; }

}  // namespace

Image read_dib(const unsigned char* data, size_t size) {
  if (data == nullptr || size < 40) throw std::runtime_error("bitmap shorter than its header");
  uint32_t header_size = u32(data);
  // Checking the header size against size keeps every offset derived from it inside the data.
  if (header_size < 40 || header_size > size) throw std::runtime_error("bitmap header size is wrong");
  int32_t width = static_cast<int32_t>(u32(data + 4));
  int32_t height = static_cast<int32_t>(u32(data + 8));
  uint16_t bits = u16(data + 14);
  uint32_t compression = u32(data + 16);
  uint32_t colours_used = u32(data + 32);
  // Compression 0 is uncompressed. Compression 3 (channel masks) is accepted only with 32 bits.
  if (compression != 0 && !(compression == 3 && bits == 32)) throw std::runtime_error("compressed bitmaps are not supported");
  if (bits != 8 && bits != 24 && bits != 32) throw std::runtime_error("bitmap depth " + std::to_string(bits) + " is not supported");
  bool top_down = height < 0;
  int64_t w = width;
  // The height is widened before it is negated, so a height of INT32_MIN cannot overflow.
  int64_t h = top_down ? -static_cast<int64_t>(height) : height;
  // The 16384 limit keeps the width times the height, and the stride times the height, far from
  // overflowing size_t.
  if (w < 0 || h < 0 || w > 16384 || h > 16384) throw std::runtime_error("bitmap size is out of range");

  DibRows rows;
  rows.data = data;
  rows.bits = bits;
  rows.top_down = top_down;
  size_t offset = header_size;
  if (compression == 3) {
    // The channel masks: after a 40-byte header, or within a larger one (version 2 and later).
    if (header_size == 40) offset += 12;
    if (size < 40 + 12) throw std::runtime_error("bitmap is truncated before its channel masks");
    const uint32_t masks[3] = {u32(data + 40), u32(data + 44), u32(data + 48)};
    uint8_t shifts[3] = {};
    for (int c = 0; c < 3; ++c) {
      int shift = -1;
      for (int b = 0; b < 32; b += 8)
        if (masks[c] == 0xFFu << b) shift = b;
      // Two channels with the same mask are refused as well.
      if (shift < 0 || (c > 0 && masks[c] == masks[0]) || (c > 1 && masks[c] == masks[1])) {
        char text[96];
        std::snprintf(text, sizeof text, "bitmap channel masks %08X %08X %08X are not one byte a colour", masks[0],
                      masks[1], masks[2]);
        throw std::runtime_error(text);
      }
      shifts[c] = static_cast<uint8_t>(shift);
    }
    rows.red_shift = shifts[0];
    rows.green_shift = shifts[1];
    rows.blue_shift = shifts[2];
  }
  if (bits == 8) {
    // A count of 0 means a full palette of 256 entries.
    rows.palette_entries = colours_used == 0 ? 256 : colours_used;
    if (rows.palette_entries > 256) throw std::runtime_error("bitmap palette is too large");
    rows.palette = data + offset;
    offset += rows.palette_entries * 4;
  }
  // Rows are padded to a multiple of 4 bytes. For example, 3 pixels at 24 bits gives (72 + 31) /
  // 32 = 3 words, or 12 bytes.
  rows.stride = static_cast<size_t>(((w * bits + 31) / 32) * 4);
  // offset is compared with size first, so size - offset cannot wrap.
  if (offset > size || rows.stride * static_cast<size_t>(h) > size - offset) throw std::runtime_error("bitmap is truncated");
  rows.offset = offset;

  Image image;
  image.width = static_cast<int>(w);
  image.height = static_cast<int>(h);
  image.dib = rows;
  return image;
}

void Image::read_row(int y, uint32_t* out) const {
  const size_t w = static_cast<size_t>(width);
  if (dib.data == nullptr) {
    std::memcpy(out, pixels.data() + static_cast<size_t>(y) * w, w * sizeof(uint32_t));
    return;
  }
  // Bottom-up bitmaps store their last row first; with a height of 10, row 0 is stored row 9.
  const size_t stored = dib.top_down ? static_cast<size_t>(y) : static_cast<size_t>(height - 1 - y);
  const unsigned char* src = dib.data + dib.offset + dib.stride * stored;
  switch (dib.bits) {
    case 8:
      for (size_t x = 0; x < w; ++x) {
        // Indexes past the palette are black.
        const unsigned char* c = src[x] < dib.palette_entries ? dib.palette + 4 * src[x] : nullptr;
        out[x] = c != nullptr ? (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0] : 0u;
      }
      break;
    case 24:
      for (size_t x = 0; x < w; ++x, src += 3) out[x] = (uint32_t{src[2]} << 16) | (uint32_t{src[1]} << 8) | src[0];
      break;
    default:  // 32: blue, green, red and an unused byte, as a little-endian word, or as the masks say
      // In the usual order, masking off the top byte gives the same result as channels, with less
      // work.
      if (usual_order(dib))
        for (size_t x = 0; x < w; ++x) out[x] = u32(src + 4 * x) & 0x00FFFFFFu;
      else
        for (size_t x = 0; x < w; ++x) out[x] = channels(u32(src + 4 * x), dib);
      break;
  }
}

uint32_t Image::at(int x, int y) const {
  // Decoded pixels are indexed directly. Neither this path nor the stored-bytes path checks x or y
  // against the size.
  if (dib.data == nullptr) return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  const size_t stored = dib.top_down ? static_cast<size_t>(y) : static_cast<size_t>(height - 1 - y);
  const unsigned char* src = dib.data + dib.offset + dib.stride * stored;
  const size_t i = static_cast<size_t>(x);
  switch (dib.bits) {
    case 8: {
      const unsigned char* c = src[i] < dib.palette_entries ? dib.palette + 4 * src[i] : nullptr;
      return c != nullptr ? (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0] : 0u;
    }
    case 24:
      return (uint32_t{src[3 * i + 2]} << 16) | (uint32_t{src[3 * i + 1]} << 8) | src[3 * i];
    default:
      return channels(u32(src + 4 * i), dib);
  }
}

Image decode_dib(const unsigned char* data, size_t size) {
  Image image = read_dib(data, size);
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) image.read_row(y, image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width));
  // Clearing dib makes the image read from pixels, so the bytes it was read from need not outlive
  // it.
  image.dib = DibRows{};
  return image;
}

}  // namespace panelhost
