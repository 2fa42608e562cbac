#include "panelhost/image.h"

#include <cstring>
#include <stdexcept>

namespace panelhost {
namespace {

uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

Image decode_dib(const unsigned char* data, size_t size) {
  if (data == nullptr || size < 40) throw std::runtime_error("bitmap shorter than its header");
  uint32_t header_size = u32(data);
  if (header_size < 40 || header_size > size) throw std::runtime_error("bitmap header size is wrong");
  int32_t width = static_cast<int32_t>(u32(data + 4));
  int32_t height = static_cast<int32_t>(u32(data + 8));
  uint16_t bits = u16(data + 14);
  uint32_t compression = u32(data + 16);
  uint32_t colours_used = u32(data + 32);
  if (compression != 0 && !(compression == 3 && bits == 32)) throw std::runtime_error("compressed bitmaps are not supported");
  if (bits != 8 && bits != 24 && bits != 32) throw std::runtime_error("bitmap depth " + std::to_string(bits) + " is not supported");
  bool top_down = height < 0;
  int64_t w = width;
  int64_t h = top_down ? -static_cast<int64_t>(height) : height;
  if (w < 0 || h < 0 || w > 16384 || h > 16384) throw std::runtime_error("bitmap size is out of range");

  size_t offset = header_size;
  if (compression == 3 && header_size == 40) offset += 12;  // channel masks after the header
  const unsigned char* palette = nullptr;
  size_t palette_entries = 0;
  if (bits == 8) {
    palette_entries = colours_used == 0 ? 256 : colours_used;
    if (palette_entries > 256) throw std::runtime_error("bitmap palette is too large");
    palette = data + offset;
    offset += palette_entries * 4;
  }
  size_t stride = static_cast<size_t>(((w * bits + 31) / 32) * 4);
  if (offset > size || stride * static_cast<size_t>(h) > size - offset) throw std::runtime_error("bitmap is truncated");

  Image image;
  image.width = static_cast<int>(w);
  image.height = static_cast<int>(h);
  image.pixels.resize(static_cast<size_t>(w * h));
  for (int64_t row = 0; row < h; ++row) {
    const unsigned char* src = data + offset + stride * static_cast<size_t>(top_down ? row : h - 1 - row);
    uint32_t* dst = image.pixels.data() + row * w;
    for (int64_t x = 0; x < w; ++x) {
      if (bits == 8) {
        size_t index = src[x];
        const unsigned char* c = index < palette_entries ? palette + index * 4 : nullptr;
        dst[x] = c ? (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0] : 0;
      } else {
        const unsigned char* c = src + x * (bits / 8);
        dst[x] = (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0];
      }
    }
  }
  return image;
}

}  // namespace panelhost
