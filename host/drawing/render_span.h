#pragma once

// The inner loop of affine drawing: one run of picture pixels, each a bilinear sample of the
// texture laid over what is there. Every version draws the plain one's pixels (the table of
// versions is pixel_loops.h).

#include <cstdint>

#include "premultiplied.h"

namespace panelhost::raster::span {

// A run of n picture pixels whose sample points lie on a line of the texture: pixel k samples at
// (s + k * ds, t + k * dt), 16.16 fixed point, with texel centres at whole numbers. A sample's
// top-left texel is clamped to [-2, max_x] x [-2, max_y]; the texture's transparent border of two
// texels keeps every read inside its storage.
struct Line {
  const uint32_t* origin;  // texel (0, 0)
  int stride;              // texels from one row to the next
  int max_x, max_y;
  int32_t s, t, ds, dt;
};

// Premultiplied pixels laid over the picture, as every version lays them.
using premultiplied::over;
using premultiplied::scaled;

using Kernel = void (*)(uint32_t* out, int n, const Line& line);

void plain(uint32_t* out, int n, const Line& line);

#if defined(__x86_64__)
// Need stride, max_x and max_y below 32768 (the vector versions clamp coordinates and work out
// indexes in 16-bit halves).
void sse2(uint32_t* out, int n, const Line& line);
void avx2(uint32_t* out, int n, const Line& line);    // only where the processor has AVX2
void avx512(uint32_t* out, int n, const Line& line);  // only where it has AVX-512 with VBMI
#endif

}  // namespace panelhost::raster::span
