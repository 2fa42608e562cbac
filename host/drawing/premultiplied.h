#pragma once

// Premultiplied 0xAARRGGBB pixels laid over one another, in plain C++ and, on x86-64, four at a
// time in SSE2, eight in AVX2 and sixteen in AVX-512, all to the same pixels. The drawing's pixel
// loops (pixel_loops.h) share them.
//
// Every version computes each channel as s + round(d * (255 - sa) / 255), the division done as
// (x + 128 + ((x + 128) >> 8)) >> 8.

#include <cstdint>

#if defined(__x86_64__)
// GCC 12 takes the undefined registers that some AVX-512 intrinsics start from for uninitialised
// values (a false warning inside its own header).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace panelhost::premultiplied {

// c * m / 255, rounded, for each channel of a pixel (m from 0 to 255).
inline uint32_t scaled(uint32_t c, uint32_t m) {
  uint32_t rb = (c & 0x00FF00FFu) * m + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((c >> 8) & 0x00FF00FFu) * m + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// s over d.
inline uint32_t over(uint32_t s, uint32_t d) {
  const uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (s == 0) return d;
  return s + scaled(d, 255 - sa);
}

#if defined(__x86_64__)

// The instruction sets of the AVX2 and AVX-512 versions, for the functions that use them only:
// the program runs on processors without them and calls those functions only where they run.
#define ZT84_AVX2 __attribute__((target("avx2")))
#define ZT84_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi")))

// d * (255 - sa) / 255 for two pixels widened to 16-bit channels, sa from the widened source s.
inline __m128i fade16(__m128i d, __m128i s) {
  __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), sa)), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four pixels s over four d.
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = fade16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
  __m128i hi = fade16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
  return _mm_add_epi8(s, _mm_packus_epi16(lo, hi));
}

ZT84_AVX2 inline __m256i fade16x(__m256i d, __m256i s) {
  __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), sa)), _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Eight pixels s over eight d.
ZT84_AVX2 inline __m256i over8(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i lo = fade16x(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero));
  __m256i hi = fade16x(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero));
  return _mm256_add_epi8(s, _mm256_packus_epi16(lo, hi));
}

ZT84_AVX512 inline __m512i fade16z(__m512i d, __m512i s) {
  __m512i sa = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  __m512i t = _mm512_add_epi16(_mm512_mullo_epi16(d, _mm512_sub_epi16(_mm512_set1_epi16(255), sa)), _mm512_set1_epi16(128));
  return _mm512_srli_epi16(_mm512_add_epi16(t, _mm512_srli_epi16(t, 8)), 8);
}

// Sixteen pixels s over sixteen d.
ZT84_AVX512 inline __m512i over16(__m512i s, __m512i d) {
  const __m512i zero = _mm512_setzero_si512();
  __m512i lo = fade16z(_mm512_unpacklo_epi8(d, zero), _mm512_unpacklo_epi8(s, zero));
  __m512i hi = fade16z(_mm512_unpackhi_epi8(d, zero), _mm512_unpackhi_epi8(s, zero));
  return _mm512_add_epi8(s, _mm512_packus_epi16(lo, hi));
}

#endif  // __x86_64__

}  // namespace panelhost::premultiplied
