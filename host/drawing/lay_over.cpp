/*
 * Lays rows of premultiplied pixels over the picture, in place, for each version. The plain loops
 * apply premultiplied::over one pixel at a time. The SSE2, AVX2 and AVX-512 loops take 4, 8 or 16
 * pixels per step through over4, over8 and over16, and hand the leftover pixels to a narrower
 * loop. Skipping a block whose source is all zero, or storing an all-opaque block as it is,
 * matches over(), which returns d for a zero source and s at alpha 255.
 */
#include "lay_over.h"

#include "premultiplied.h"

namespace panelhost::raster::lay {

using premultiplied::over;
using premultiplied::scaled;

// The reference loop that every other version must match pixel for pixel; s and d each hold at
// least n pixels.
void over_plain(uint32_t* d, const uint32_t* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) d[i] = over(s[i], d[i]);
}

void through_plain(uint32_t* d, const uint32_t* s, const uint8_t* m, std::size_t n) {
  // The coverage scales all four channels, alpha included, before laying over, so a coverage of 0
  // gives a zero source, which over() answers with d unchanged.
  for (std::size_t i = 0; i < n; ++i) d[i] = over(scaled(s[i], m[i]), d[i]);
}

void tint_plain(uint32_t* d, uint32_t c, const uint8_t* m, std::size_t n) {
  // A null m means full coverage, so c is laid over every pixel unscaled.
  if (m == nullptr) {
    for (std::size_t i = 0; i < n; ++i) d[i] = over(c, d[i]);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Zero coverage leaves d untouched, and full coverage lays c over without the multiply.
    if (m[i] == 0) continue;
    d[i] = over(m[i] == 255 ? c : scaled(c, m[i]), d[i]);
  }
}

#if defined(__x86_64__)

using premultiplied::over4;
using premultiplied::over8;
using premultiplied::over16;

// Runs of wholly transparent source pixels leave d alone, wholly opaque ones replace it.
void over_sse2(uint32_t* d, const uint32_t* s, std::size_t n) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i* out = reinterpret_cast<__m128i*>(d + i);
    // The alpha of pixel k is byte 4k+3, so its compare bit lands at 0x8, 0x80, 0x800 or 0x8000;
    // 0x8888 means all four alphas are 255.
    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))) & 0x8888;
    const int clear = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
    // All 16 bytes zero means four fully transparent pixels, and d is left as it is.
    if (clear == 0xFFFF) continue;
    _mm_storeu_si128(out, opaque == 0x8888 ? v : over4(v, _mm_loadu_si128(out)));
  }
  // Up to three leftover pixels, one at a time.
  for (; i < n; ++i) d[i] = over(s[i], d[i]);
}

ZT84_AVX2 void over_avx2(uint32_t* d, const uint32_t* s, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i* out = reinterpret_cast<__m256i*>(d + i);
    // testz is true only when every bit of the eight pixels is zero.
    if (_mm256_testz_si256(v, v)) continue;
    const uint32_t opaque = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(-1))));
    // The same alpha-byte mask as SSE2, repeated for eight pixels.
    _mm256_storeu_si256(out, (opaque & 0x88888888u) == 0x88888888u ? v : over8(v, _mm256_loadu_si256(out)));
  }
  // The up to seven remaining pixels go through the SSE2 loop, as one block of four and a plain
  // tail.
  over_sse2(d + i, s + i, n - i);
}

ZT84_AVX512 void over_avx512(uint32_t* d, const uint32_t* s, std::size_t n) {
  std::size_t i = 0;
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 16 <= n; i += 16) {
    const __m512i v = _mm512_loadu_si512(s + i);
    // A pixel's mask bit is clear only when all 32 of its bits are zero, so 0 means sixteen
    // transparent pixels.
    if (_mm512_test_epi32_mask(v, v) == 0) continue;
    const __mmask16 opaque = _mm512_cmpeq_epi32_mask(_mm512_and_si512(v, alpha), alpha);
    _mm512_storeu_si512(d + i, opaque == 0xFFFF ? v : over16(v, _mm512_loadu_si512(d + i)));
  }
  if (i < n) {  // the last pixels under a mask
    // With n - i from 1 to 15, this sets one bit per remaining pixel; for example, 5 left gives
    // 0x1F. Masked-off lanes load as zero and are not stored, so nothing past n is written.
    const __mmask16 left = static_cast<__mmask16>((1u << (n - i)) - 1);
    const __m512i v = _mm512_maskz_loadu_epi32(left, s + i);
    _mm512_mask_storeu_epi32(d + i, left, over16(v, _mm512_maskz_loadu_epi32(left, d + i)));
  }
}

// Four pixels at a time: where the four coverages are all 0 nothing is written.
void tint_sse2(uint32_t* d, uint32_t c, const uint8_t* m, std::size_t n) {
  if (m == nullptr) {
    const __m128i v = _mm_set1_epi32(static_cast<int>(c));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      __m128i* out = reinterpret_cast<__m128i*>(d + i);
      // An opaque c replaces every pixel outright; otherwise over4 blends it over d.
      _mm_storeu_si128(out, (c >> 24) == 255 ? v : over4(v, _mm_loadu_si128(out)));
    }
    // Up to three leftover pixels, as tint_plain draws them.
    for (; i < n; ++i) d[i] = over(c, d[i]);
    return;
  }
  std::size_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  // c's channels widened, times each pixel's coverage, rounded as scaled() rounds.
  const __m128i cw = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), zero);
  for (; i + 4 <= n; i += 4) {
    int32_t cover;
    // The four coverages are read as one 32-bit word; zero means none of the four pixels is
    // covered.
    __builtin_memcpy(&cover, m + i, 4);
    if (cover == 0) continue;
    const __m128i mm = _mm_unpacklo_epi8(_mm_cvtsi32_si128(cover), zero);  // m0 m1 m2 m3, 16 bits each
    const __m128i pairs = _mm_unpacklo_epi16(mm, mm);                         // m0 m0 m1 m1 m2 m2 m3 m3
    // w01 holds m0 four times, then m1 four times, one per channel of the two copies of c in cw;
    // w23 does the same for m2 and m3.
    const __m128i w01 = _mm_unpacklo_epi32(pairs, pairs), w23 = _mm_unpackhi_epi32(pairs, pairs);
    auto scale = [&](__m128i w) {
      __m128i t = _mm_add_epi16(_mm_mullo_epi16(cw, w), _mm_set1_epi16(128));
      // Worked example: a channel of 200 at coverage 128 gives t = 25728, then (25728 + 100) >> 8
      // = 100, as scaled(200, 128) gives. The largest sum, 255 * 255 + 128 + 254, still fits in 16
      // bits.
      return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    // Packing the two 2-pixel halves back to bytes yields four scaled copies of c in pixel order.
    const __m128i s = _mm_packus_epi16(scale(w01), scale(w23));
    __m128i* out = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(out, over4(s, _mm_loadu_si128(out)));
  }
  // Up to three leftover pixels, drawn as in tint_plain.
  for (; i < n; ++i)
    if (m[i] != 0) d[i] = over(m[i] == 255 ? c : scaled(c, m[i]), d[i]);
}

#endif  // __x86_64__

}  // namespace panelhost::raster::lay
