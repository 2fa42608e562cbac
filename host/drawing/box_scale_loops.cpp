#include "box_scale_loops.h"

#include "premultiplied.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace panelhost::raster::box_scale {

using premultiplied::over;
#if defined(__x86_64__)
using premultiplied::over4;
using premultiplied::over8;
using premultiplied::over16;
#endif

namespace {

constexpr uint64_t kLanes02 = 0x0000FFFF0000FFFFull;  // lanes 0 and 2 (blue, red) as 32-bit lanes

uint64_t spread(uint32_t p) {
  return (p & 0xFFu) | (uint64_t{(p >> 8) & 0xFFu} << 16) | (uint64_t{(p >> 16) & 0xFFu} << 32) | (uint64_t{p >> 24} << 48);
}

// One box pixel of the down pass, rounded to 8 bits a channel.
uint32_t down_one(const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n) {
  constexpr uint64_t kHalf = 0x0000800000008000ull;
  uint64_t blue_red = kHalf, green_alpha = kHalf;
  for (int k = 0; k < n; ++k) {
    const uint64_t v = rows[static_cast<std::size_t>(k) * columns];
    blue_red += (v & kLanes02) * wt[k];
    green_alpha += ((v >> 16) & kLanes02) * wt[k];
  }
  blue_red = (blue_red >> 16) & 0x000000FF000000FFull;
  green_alpha = (green_alpha >> 16) & 0x000000FF000000FFull;
  return static_cast<uint32_t>(blue_red) | static_cast<uint32_t>(green_alpha) << 8 |
         static_cast<uint32_t>(blue_red >> 32) << 16 | static_cast<uint32_t>(green_alpha >> 32) << 24;
}

}  // namespace

void across_plain(uint64_t* row, const uint32_t* src, const TapsView& taps, int i0, int i1, uint64_t* spread_room) {
  const int sx0 = taps.first[i0];
  const int sx1 = taps.first[i1 - 1] + (taps.start[i1] - taps.start[i1 - 1]);
  uint64_t* spread_row = spread_room - sx0;  // source pixels sx0..sx1, spread
  for (int sx = sx0; sx < sx1; ++sx) spread_row[sx] = spread(src[sx]);
  for (int i = i0; i < i1; ++i) {
    const uint64_t* p = spread_row + taps.first[i];
    const uint16_t* wt = taps.weight + taps.start[i];
    const int n = taps.start[i + 1] - taps.start[i];
    uint64_t acc = 0;
    for (int k = 0; k < n; ++k) acc += p[k] * wt[k];
    row[i - i0] = acc;
  }
}

void down_plain(uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n) {
  for (std::size_t c = 0; c < columns; ++c) d[c] = over(down_one(rows + c, columns, wt, n), d[c]);
}

#if defined(__x86_64__)

// ---- SSE2 ------------------------------------------------------------------------------------------
// The sums of the across pass fit 16 bits (at most 255 x 256), so they are added in 16-bit lanes;
// the down pass's products need 32 bits and are put together from their low and high halves.

namespace {

// 32-bit sums of two pixels (8 lanes of v) weighed by w, added to a (pixel 0) and b (pixel 1).
inline void weigh2(__m128i v, __m128i w, __m128i& a, __m128i& b) {
  __m128i lo = _mm_mullo_epi16(v, w), hi = _mm_mulhi_epu16(v, w);
  a = _mm_add_epi32(a, _mm_unpacklo_epi16(lo, hi));
  b = _mm_add_epi32(b, _mm_unpackhi_epi16(lo, hi));
}

// Two pixels' 32-bit sums rounded to 16-bit lanes.
inline __m128i round2(__m128i a, __m128i b) {
  return _mm_packs_epi32(_mm_srli_epi32(a, 16), _mm_srli_epi32(b, 16));
}

}  // namespace

void across_sse2(uint64_t* row, const uint32_t* src, const TapsView& taps, int i0, int i1, uint64_t*) {
  const __m128i zero = _mm_setzero_si128();
  for (int i = i0; i < i1; ++i) {
    const uint32_t* p = src + taps.first[i];
    const uint16_t* w = taps.lanes + 4 * taps.start[i];
    const int n = taps.start[i + 1] - taps.start[i];
    __m128i acc = zero;  // two pixels' worth of lanes, summed at the end
    int k = 0;
    for (; k + 3 < n; k += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      const __m128i* wk = reinterpret_cast<const __m128i*>(w + 4 * k);
      acc = _mm_add_epi16(acc, _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), _mm_loadu_si128(wk)));
      acc = _mm_add_epi16(acc, _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), _mm_loadu_si128(wk + 1)));
    }
    if (k + 1 < n) {
      __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k)), zero);
      acc = _mm_add_epi16(acc, _mm_mullo_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * k))));
      k += 2;
    }
    if (k < n) {
      __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p[k])), zero);
      acc = _mm_add_epi16(acc, _mm_mullo_epi16(v, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + 4 * k))));
    }
    acc = _mm_add_epi16(acc, _mm_srli_si128(acc, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + (i - i0)), acc);
  }
}

namespace {

// Box pixels c0..columns of the down pass.
void down_sse2_from(std::size_t c, uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n) {
  const __m128i half = _mm_set1_epi32(0x8000);
  for (; c + 4 <= columns; c += 4) {
    __m128i a0 = half, a1 = half, a2 = half, a3 = half;
    const uint64_t* r = rows + c;
    for (int k = 0; k < n; ++k, r += columns) {
      const __m128i w = _mm_set1_epi16(static_cast<short>(wt[k]));
      weigh2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)), w, a0, a1);
      weigh2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 2)), w, a2, a3);
    }
    const __m128i s = _mm_packus_epi16(round2(a0, a1), round2(a2, a3));
    __m128i* out = reinterpret_cast<__m128i*>(d + c);
    _mm_storeu_si128(out, over4(s, _mm_loadu_si128(out)));
  }
  for (; c < columns; ++c) d[c] = over(down_one(rows + c, columns, wt, n), d[c]);
}

}  // namespace

void down_sse2(uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n) {
  down_sse2_from(0, d, rows, columns, wt, n);
}

// ---- AVX2: the down pass eight pixels at a time ----------------------------------------------------

namespace {

// Four pixels [0 1 | 2 3] weighed by w: a gets pixels [0 | 2], b pixels [1 | 3].
ZT84_AVX2 inline void weigh4(__m256i v, __m256i w, __m256i& a, __m256i& b) {
  __m256i lo = _mm256_mullo_epi16(v, w), hi = _mm256_mulhi_epu16(v, w);
  a = _mm256_add_epi32(a, _mm256_unpacklo_epi16(lo, hi));
  b = _mm256_add_epi32(b, _mm256_unpackhi_epi16(lo, hi));
}

ZT84_AVX2 inline __m256i round4(__m256i a, __m256i b) {  // back to [0 1 | 2 3], 16-bit lanes
  return _mm256_packs_epi32(_mm256_srli_epi32(a, 16), _mm256_srli_epi32(b, 16));
}

// Box pixels c..columns of the down pass.
ZT84_AVX2 void down_avx2_from(std::size_t c, uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt,
                              int n) {
  const __m256i half = _mm256_set1_epi32(0x8000);
  for (; c + 8 <= columns; c += 8) {
    __m256i a0 = half, a1 = half, a2 = half, a3 = half;
    const uint64_t* r = rows + c;
    for (int k = 0; k < n; ++k, r += columns) {
      const __m256i w = _mm256_set1_epi16(static_cast<short>(wt[k]));
      weigh4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r)), w, a0, a1);
      weigh4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + 4)), w, a2, a3);
    }
    // Packed as [0 1 4 5 | 2 3 6 7]; put back in order.
    __m256i s = _mm256_packus_epi16(round4(a0, a1), round4(a2, a3));
    s = _mm256_permute4x64_epi64(s, _MM_SHUFFLE(3, 1, 2, 0));
    __m256i* out = reinterpret_cast<__m256i*>(d + c);
    _mm256_storeu_si256(out, over8(s, _mm256_loadu_si256(out)));
  }
  down_sse2_from(c, d, rows, columns, wt, n);
}

}  // namespace

ZT84_AVX2 void down_avx2(uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n) {
  down_avx2_from(0, d, rows, columns, wt, n);
}

// ---- AVX-512: the down pass sixteen pixels at a time -----------------------------------------------

namespace {

// Eight pixels [0 1 | 2 3 | 4 5 | 6 7] weighed by w: a gets pixels [0 | 2 | 4 | 6], b the others.
ZT84_AVX512 inline void weigh8(__m512i v, __m512i w, __m512i& a, __m512i& b) {
  __m512i lo = _mm512_mullo_epi16(v, w), hi = _mm512_mulhi_epu16(v, w);
  a = _mm512_add_epi32(a, _mm512_unpacklo_epi16(lo, hi));
  b = _mm512_add_epi32(b, _mm512_unpackhi_epi16(lo, hi));
}

ZT84_AVX512 inline __m512i round8(__m512i a, __m512i b) {  // back to [0 1 | 2 3 | 4 5 | 6 7], 16-bit lanes
  return _mm512_packs_epi32(_mm512_srli_epi32(a, 16), _mm512_srli_epi32(b, 16));
}

}  // namespace

ZT84_AVX512 void down_avx512(uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n) {
  const __m512i half = _mm512_set1_epi32(0x8000);
  // Packed as [0 1 8 9 | 2 3 10 11 | 4 5 12 13 | 6 7 14 15]: the pairs put back in order.
  const __m512i order = _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0);
  std::size_t c = 0;
  for (; c + 16 <= columns; c += 16) {
    __m512i a0 = half, a1 = half, a2 = half, a3 = half;
    const uint64_t* r = rows + c;
    for (int k = 0; k < n; ++k, r += columns) {
      const __m512i w = _mm512_set1_epi16(static_cast<short>(wt[k]));
      weigh8(_mm512_loadu_si512(r), w, a0, a1);
      weigh8(_mm512_loadu_si512(r + 8), w, a2, a3);
    }
    const __m512i s = _mm512_permutexvar_epi64(order, _mm512_packus_epi16(round8(a0, a1), round8(a2, a3)));
    _mm512_storeu_si512(d + c, over16(s, _mm512_loadu_si512(d + c)));
  }
  down_avx2_from(c, d, rows, columns, wt, n);
}

#endif  // __x86_64__

}  // namespace panelhost::raster::box_scale
