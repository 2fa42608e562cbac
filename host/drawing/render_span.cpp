#include "render_span.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Every version computes each channel exactly as the plain one does:
//   a filtered value: lerp(lerp(p00, p01, wx), lerp(p10, p11, wx), wy), with
//     lerp(p, q, w) = floor((p * (256 - w) + q * w) / 256) = p + floor((q - p) * w / 256)
//     and w the eight bits below the sample point's whole part;
//   laid over the picture: s + round(d * (255 - sa) / 255), the division done as
//     (x + 128 + ((x + 128) >> 8)) >> 8.
// A sample whose four texels are transparent leaves the picture as it is, which the formula
// gives too (s = 0), so the vector versions need no special cases.

namespace panelhost::raster::span {

#if defined(__x86_64__)
using premultiplied::over4;
using premultiplied::over8;
using premultiplied::over16;
#endif

namespace {

// p * (256 - w) + q * w, over 256, for the four channels at once (w in 0..256).
inline uint32_t lerp(uint32_t p, uint32_t q, uint32_t w) {
  uint32_t rb = (((p & 0x00FF00FFu) * (256 - w) + (q & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((p >> 8) & 0x00FF00FFu) * (256 - w) + ((q >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

// One pixel: the sample at (s, t) over *out.
inline void pixel(uint32_t* out, const Line& l, int32_t s, int32_t t) {
  int ix = std::clamp(s >> 16, -2, l.max_x);
  int iy = std::clamp(t >> 16, -2, l.max_y);
  const uint32_t* p = l.origin + static_cast<std::ptrdiff_t>(iy) * l.stride + ix;
  uint32_t p00 = p[0], p01 = p[1], p10 = p[l.stride], p11 = p[l.stride + 1];
  if ((p00 | p01 | p10 | p11) == 0) return;
  uint32_t v;
  if (p00 == p01 && p00 == p10 && p00 == p11) {
    v = p00;
  } else {
    uint32_t wx = static_cast<uint32_t>(s >> 8) & 0xFF;
    uint32_t wy = static_cast<uint32_t>(t >> 8) & 0xFF;
    v = lerp(lerp(p00, p01, wx), lerp(p10, p11, wx), wy);
  }
  *out = over(v, *out);
}

// The pixels [from, n) of the run, one at a time.
inline void tail(uint32_t* out, int from, int n, const Line& l) {
  int32_t s = l.s + from * l.ds, t = l.t + from * l.dt;
  for (int k = from; k < n; ++k, s += l.ds, t += l.dt) pixel(out + k, l, s, t);
}

}  // namespace

void plain(uint32_t* out, int n, const Line& l) { tail(out, 0, n, l); }

#if defined(__x86_64__)

// ---- SSE2: four pixels at a time ---------------------------------------------------------------
// Channels are widened to 16 bits, two pixels to a register.
namespace {

// p + floor((q - p) * w / 256) per 16-bit channel, with w7 = w << 7: the signed high half of
// 2 (q - p) * 128 w is exactly that floor.
inline __m128i lerp16(__m128i p, __m128i q, __m128i w7) {
  __m128i d = _mm_sub_epi16(q, p);
  return _mm_add_epi16(p, _mm_mulhi_epi16(_mm_add_epi16(d, d), w7));
}

// Stores four filtered pixels over the picture; opaque ones simply replace it.
inline void store4(uint32_t* out, __m128i v) {
  __m128i opaque = _mm_cmpeq_epi8(v, _mm_set1_epi8(-1));
  if ((_mm_movemask_epi8(opaque) & 0x8888) != 0x8888) v = over4(v, _mm_loadu_si128(reinterpret_cast<__m128i*>(out)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
}

// Per-pixel weights as 16-bit channels: the fraction bits of four 16.16 coordinates, times 128,
// spread to the four channels of pixels 0 and 1 (lo) and 2 and 3 (hi).
inline void weights4(__m128i c, __m128i& lo, __m128i& hi) {
  __m128i w = _mm_and_si128(_mm_srli_epi32(c, 1), _mm_set1_epi32(0x7F80));
  w = _mm_or_si128(w, _mm_slli_epi32(w, 16));
  lo = _mm_unpacklo_epi32(w, w);
  hi = _mm_unpackhi_epi32(w, w);
}

// Left and right texels of two pixels, widened: from the texel pairs a = [p0 p1] and b = [q0 q1]
// of pixels i and j, left = [p0 | q0] and right = [p1 | q1].
inline void pair16(__m128i a, __m128i b, __m128i& left, __m128i& right) {
  __m128i m = _mm_unpacklo_epi32(a, b);  // p0 q0 p1 q1
  left = _mm_unpacklo_epi8(m, _mm_setzero_si128());
  right = _mm_unpackhi_epi8(m, _mm_setzero_si128());
}

inline __m128i load_pair(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Filters two pixels whose top-left texels are at p and q.
inline __m128i sample2(const uint32_t* p, const uint32_t* q, int stride, __m128i wx, __m128i wy) {
  __m128i tl, tr, bl, br;
  pair16(load_pair(p), load_pair(q), tl, tr);
  pair16(load_pair(p + stride), load_pair(q + stride), bl, br);
  return lerp16(lerp16(tl, tr, wx), lerp16(bl, br, wx), wy);
}

// Four 32-bit lanes v, v + d, v + 2 d, v + 3 d (SSE2 has no 32-bit multiply).
inline __m128i ramp4(int32_t v, int32_t d) {
  __m128i dd = _mm_set1_epi32(d);
  __m128i k = _mm_add_epi32(_mm_slli_si128(dd, 4), _mm_add_epi32(_mm_slli_si128(dd, 8), _mm_slli_si128(dd, 12)));
  return _mm_add_epi32(_mm_set1_epi32(v), k);
}

}  // namespace

void sse2(uint32_t* out, int n, const Line& l) {
  __m128i s = ramp4(l.s, l.ds), t = ramp4(l.t, l.dt);
  const __m128i ds4 = _mm_slli_epi32(_mm_set1_epi32(l.ds), 2), dt4 = _mm_slli_epi32(_mm_set1_epi32(l.dt), 2);
  const __m128i lo = _mm_set1_epi16(-2);
  const int16_t mx = static_cast<int16_t>(l.max_x), my = static_cast<int16_t>(l.max_y);
  const __m128i hi = _mm_set_epi16(my, my, my, my, mx, mx, mx, mx);
  const __m128i row = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(l.stride) << 16 | 1u));
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    // Top-left texel indexes iy * stride + ix, the coordinates clamped in 16 bits (the whole part
    // of a 16.16 number always fits).
    __m128i cell = _mm_packs_epi32(_mm_srai_epi32(s, 16), _mm_srai_epi32(t, 16));  // ix0..3 iy0..3
    cell = _mm_min_epi16(_mm_max_epi16(cell, lo), hi);
    __m128i index = _mm_madd_epi16(_mm_unpacklo_epi16(cell, _mm_unpackhi_epi64(cell, cell)), row);
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    __m128i wx01, wx23, wy01, wy23;
    weights4(s, wx01, wx23);
    weights4(t, wy01, wy23);
    __m128i v01 = sample2(l.origin + at[0], l.origin + at[1], l.stride, wx01, wy01);
    __m128i v23 = sample2(l.origin + at[2], l.origin + at[3], l.stride, wx23, wy23);
    store4(out + k, _mm_packus_epi16(v01, v23));
    s = _mm_add_epi32(s, ds4);
    t = _mm_add_epi32(t, dt4);
  }
  tail(out, k, n, l);
}

// ---- AVX2: eight pixels at a time --------------------------------------------------------------
// The same arithmetic on 256-bit registers; each 128-bit half holds two widened pixels, and the
// texel pairs are fetched with gathers.
namespace {

ZT84_AVX2 inline __m256i lerp16x(__m256i p, __m256i q, __m256i w7) {
  __m256i d = _mm256_sub_epi16(q, p);
  return _mm256_add_epi16(p, _mm256_mulhi_epi16(_mm256_add_epi16(d, d), w7));
}

ZT84_AVX2 inline void store8(uint32_t* out, __m256i v) {
  __m256i opaque = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(-1));
  if ((static_cast<uint32_t>(_mm256_movemask_epi8(opaque)) & 0x88888888u) != 0x88888888u)
    v = over8(v, _mm256_loadu_si256(reinterpret_cast<__m256i*>(out)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
}

// Weights of pixels 0..7 for the widened registers: a = [0 | 1 || 2 | 3], b = [4 | 5 || 6 | 7].
ZT84_AVX2 inline void weights8(__m256i c, __m256i& a, __m256i& b) {
  __m256i w = _mm256_and_si256(_mm256_srli_epi32(c, 1), _mm256_set1_epi32(0x7F80));
  w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
  w = _mm256_permute4x64_epi64(w, _MM_SHUFFLE(3, 1, 2, 0));  // 0 1 4 5 | 2 3 6 7
  a = _mm256_unpacklo_epi32(w, w);
  b = _mm256_unpackhi_epi32(w, w);
}

// Texel pairs [p0 p1] of four pixels, gathered as one 64-bit word each, into left and right
// texels widened: left = [p0 of 0 | p0 of 1 || p0 of 2 | p0 of 3], right likewise.
ZT84_AVX2 inline __m128i two_pairs(const uint32_t* p, const uint32_t* q) {
  __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(a), reinterpret_cast<const double*>(q)));
}

ZT84_AVX2 inline void gather4(const uint32_t* base, const int32_t* at, __m256i& left, __m256i& right) {
  __m256i g = _mm256_inserti128_si256(_mm256_castsi128_si256(two_pairs(base + at[0], base + at[1])),
                                      two_pairs(base + at[2], base + at[3]), 1);
  g = _mm256_shuffle_epi32(g, _MM_SHUFFLE(3, 1, 2, 0));
  left = _mm256_unpacklo_epi8(g, _mm256_setzero_si256());
  right = _mm256_unpackhi_epi8(g, _mm256_setzero_si256());
}

ZT84_AVX2 inline __m256i sample4(const Line& l, const int32_t* at, __m256i wx, __m256i wy) {
  __m256i tl, tr, bl, br;
  gather4(l.origin, at, tl, tr);
  gather4(l.origin + l.stride, at, bl, br);
  return lerp16x(lerp16x(tl, tr, wx), lerp16x(bl, br, wx), wy);
}

}  // namespace

ZT84_AVX2 void avx2(uint32_t* out, int n, const Line& l) {
  const __m256i step = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  __m256i s = _mm256_add_epi32(_mm256_set1_epi32(l.s), _mm256_mullo_epi32(step, _mm256_set1_epi32(l.ds)));
  __m256i t = _mm256_add_epi32(_mm256_set1_epi32(l.t), _mm256_mullo_epi32(step, _mm256_set1_epi32(l.dt)));
  const __m256i ds8 = _mm256_slli_epi32(_mm256_set1_epi32(l.ds), 3), dt8 = _mm256_slli_epi32(_mm256_set1_epi32(l.dt), 3);
  const __m256i lo = _mm256_set1_epi32(-2);
  const __m256i max_x = _mm256_set1_epi32(l.max_x), max_y = _mm256_set1_epi32(l.max_y);
  const __m256i stride = _mm256_set1_epi32(l.stride);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i ix = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(s, 16), lo), max_x);
    __m256i iy = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(t, 16), lo), max_y);
    __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(iy, stride), ix);
    __m256i wxa, wxb, wya, wyb;
    weights8(s, wxa, wxb);
    weights8(t, wya, wyb);
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    __m256i va = sample4(l, at, wxa, wya);
    __m256i vb = sample4(l, at + 4, wxb, wyb);
    __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(va, vb), _MM_SHUFFLE(3, 1, 2, 0));
    store8(out + k, v);
    s = _mm256_add_epi32(s, ds8);
    t = _mm256_add_epi32(t, dt8);
  }
  tail(out, k, n, l);
}

// ---- AVX-512: sixteen pixels at a time -----------------------------------------------------------
// The same arithmetic on 512-bit registers: each 128-bit quarter holds two widened pixels, and the
// texel pairs of eight pixels come in one gather.
namespace {

ZT84_AVX512 inline __m512i lerp16z(__m512i p, __m512i q, __m512i w7) {
  __m512i d = _mm512_sub_epi16(q, p);
  return _mm512_add_epi16(p, _mm512_mulhi_epi16(_mm512_add_epi16(d, d), w7));
}

// Weights of eight pixels, each one's four times over: from the fraction bits of their 16.16
// coordinates c, pixel k's in the 64-bit lane k.
ZT84_AVX512 inline __m512i weights8z(__m256i c) {
  __m256i w = _mm256_and_si256(_mm256_srli_epi32(c, 1), _mm256_set1_epi32(0x7F80));
  w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
  const __m512i q = _mm512_cvtepu32_epi64(w);
  return _mm512_or_si512(q, _mm512_slli_epi64(q, 32));
}

// The texel pairs [p0 p1] at the eight indexes, widened: left = p0 of pixels [0 1 | 2 3 | 4 5 | 6 7],
// right the p1.
ZT84_AVX512 inline void gather8(const uint32_t* base, __m256i at, __m512i& left, __m512i& right) {
  __m512i g = _mm512_i32gather_epi64(at, static_cast<const void*>(base), 4);
  g = _mm512_shuffle_epi32(g, _MM_PERM_DBCA);  // per quarter: p0 of both pixels, then p1 of both
  left = _mm512_unpacklo_epi8(g, _mm512_setzero_si512());
  right = _mm512_unpackhi_epi8(g, _mm512_setzero_si512());
}

ZT84_AVX512 inline __m512i sample8(const Line& l, __m256i at, __m256i s, __m256i t) {
  __m512i tl, tr, bl, br;
  gather8(l.origin, at, tl, tr);
  gather8(l.origin + l.stride, at, bl, br);
  const __m512i wx = weights8z(s), wy = weights8z(t);
  return lerp16z(lerp16z(tl, tr, wx), lerp16z(bl, br, wx), wy);
}

}  // namespace

ZT84_AVX512 void avx512(uint32_t* out, int n, const Line& l) {
  const __m512i step = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  __m512i s = _mm512_add_epi32(_mm512_set1_epi32(l.s), _mm512_mullo_epi32(step, _mm512_set1_epi32(l.ds)));
  __m512i t = _mm512_add_epi32(_mm512_set1_epi32(l.t), _mm512_mullo_epi32(step, _mm512_set1_epi32(l.dt)));
  const __m512i ds16 = _mm512_slli_epi32(_mm512_set1_epi32(l.ds), 4), dt16 = _mm512_slli_epi32(_mm512_set1_epi32(l.dt), 4);
  const __m512i lo = _mm512_set1_epi32(-2);
  const __m512i max_x = _mm512_set1_epi32(l.max_x), max_y = _mm512_set1_epi32(l.max_y);
  const __m512i stride = _mm512_set1_epi32(l.stride);
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  // Packed as [0 1 8 9 | 2 3 10 11 | 4 5 12 13 | 6 7 14 15]: the pairs put back in order.
  const __m512i order = _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0);
  int k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m512i ix = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(s, 16), lo), max_x);
    const __m512i iy = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(t, 16), lo), max_y);
    const __m512i index = _mm512_add_epi32(_mm512_mullo_epi32(iy, stride), ix);
    const __m512i va = sample8(l, _mm512_castsi512_si256(index), _mm512_castsi512_si256(s), _mm512_castsi512_si256(t));
    const __m512i vb = sample8(l, _mm512_extracti64x4_epi64(index, 1), _mm512_extracti64x4_epi64(s, 1),
                               _mm512_extracti64x4_epi64(t, 1));
    __m512i v = _mm512_permutexvar_epi64(order, _mm512_packus_epi16(va, vb));
    if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(v, alpha), alpha) != 0xFFFF) v = over16(v, _mm512_loadu_si512(out + k));
    _mm512_storeu_si512(out + k, v);
    s = _mm512_add_epi32(s, ds16);
    t = _mm512_add_epi32(t, dt16);
  }
  // The last pixels eight at a time, then one at a time.
  Line rest = l;
  rest.s += k * l.ds;
  rest.t += k * l.dt;
  avx2(out + k, n - k, rest);
}

#endif  // __x86_64__

}  // namespace panelhost::raster::span
