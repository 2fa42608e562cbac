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

// v * k as the vector lanes compute it: wrapping around in 32 bits.
inline int32_t wrapped(int32_t v, int k) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(k));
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

// ---- SSE2: eight pixels a step -------------------------------------------------------------------
// Channels are widened to 16 bits, two pixels to a register.
namespace {

// p + floor((q - p) * w / 256) per 16-bit channel, with w7 = w << 7: the signed high half of
// 2 (q - p) * 128 w is exactly that floor.
inline __m128i lerp16(__m128i p, __m128i q, __m128i w7) {
  __m128i d = _mm_sub_epi16(q, p);
  return _mm_add_epi16(p, _mm_mulhi_epi16(_mm_add_epi16(d, d), w7));
}

// Stores eight filtered pixels over the picture; where all are opaque they simply replace it.
inline void store8(uint32_t* out, __m128i a, __m128i b) {
  __m128i* to = reinterpret_cast<__m128i*>(out);
  const __m128i opaque = _mm_cmpeq_epi8(_mm_and_si128(a, b), _mm_set1_epi8(-1));
  if ((_mm_movemask_epi8(opaque) & 0x8888) != 0x8888) {
    a = over4(a, _mm_loadu_si128(to));
    b = over4(b, _mm_loadu_si128(to + 1));
  }
  _mm_storeu_si128(to, a);
  _mm_storeu_si128(to + 1, b);
}

// The weights of eight pixels as 16-bit channels: the fraction bits of their 16.16 coordinates
// (pixels 0..3 in c0, 4..7 in c1), times 128, each pixel's four times over; w[0] for pixels 0 and
// 1, w[1] for 2 and 3, and so on.
inline void weights8(__m128i c0, __m128i c1, __m128i w[4]) {
  const __m128i mask = _mm_set1_epi32(0x7F80);
  const __m128i f =
      _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(c0, 1), mask), _mm_and_si128(_mm_srli_epi32(c1, 1), mask));
  const __m128i lo = _mm_unpacklo_epi16(f, f), hi = _mm_unpackhi_epi16(f, f);
  w[0] = _mm_unpacklo_epi32(lo, lo);
  w[1] = _mm_unpackhi_epi32(lo, lo);
  w[2] = _mm_unpacklo_epi32(hi, hi);
  w[3] = _mm_unpackhi_epi32(hi, hi);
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

// A 32-bit lane of two 16-bit halves, low and high.
inline int32_t halves(int low, int high) {
  return static_cast<int32_t>(static_cast<uint32_t>(high) << 16 | static_cast<uint16_t>(low));
}

// The top-left texels' indexes of four sample points: per 32-bit lane the whole parts x (low half)
// and y (high half), clamped in 16 bits (the whole part of a 16.16 number always fits), then
// y * stride + x in one multiply-add.
struct Cells {
  __m128i high, lo, hi, row;
  explicit Cells(const Line& l)
      : high(_mm_set1_epi32(static_cast<int>(0xFFFF0000u))),
        lo(_mm_set1_epi16(-2)),
        hi(_mm_set1_epi32(halves(l.max_x, l.max_y))),
        row(_mm_set1_epi32(halves(1, l.stride))) {}
  __m128i operator()(__m128i s, __m128i t) const {
    __m128i cell = _mm_or_si128(_mm_and_si128(t, high), _mm_srli_epi32(s, 16));
    cell = _mm_min_epi16(_mm_max_epi16(cell, lo), hi);
    return _mm_madd_epi16(cell, row);
  }
};

// The texels at four indexes, taken from the register two at a time.
inline void pointers4(const uint32_t* origin, __m128i index, const uint32_t** p) {
  const int64_t a = _mm_cvtsi128_si64(index), b = _mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index));
  p[0] = origin + static_cast<int32_t>(a);
  p[1] = origin + (a >> 32);
  p[2] = origin + static_cast<int32_t>(b);
  p[3] = origin + (b >> 32);
}

}  // namespace

void sse2(uint32_t* out, int n, const Line& l) {
  __m128i s0 = ramp4(l.s, l.ds), t0 = ramp4(l.t, l.dt);
  const __m128i ds4 = _mm_set1_epi32(wrapped(l.ds, 4)), dt4 = _mm_set1_epi32(wrapped(l.dt, 4));
  __m128i s1 = _mm_add_epi32(s0, ds4), t1 = _mm_add_epi32(t0, dt4);
  const __m128i ds8 = _mm_set1_epi32(wrapped(l.ds, 8)), dt8 = _mm_set1_epi32(wrapped(l.dt, 8));
  const Cells cells(l);
  const uint32_t* o = l.origin;
  const int stride = l.stride;
  // Each step works out the next step's texel addresses before its own loads.
  const uint32_t* p[8];
  pointers4(o, cells(s0, t0), p);
  pointers4(o, cells(s1, t1), p + 4);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m128i next_s0 = _mm_add_epi32(s0, ds8), next_t0 = _mm_add_epi32(t0, dt8);
    const __m128i next_s1 = _mm_add_epi32(s1, ds8), next_t1 = _mm_add_epi32(t1, dt8);
    const uint32_t* next[8];  // after the last step: never read, and clamped like the others
    pointers4(o, cells(next_s0, next_t0), next);
    pointers4(o, cells(next_s1, next_t1), next + 4);
    __m128i wx[4], wy[4];
    weights8(s0, s1, wx);
    weights8(t0, t1, wy);
    const __m128i v01 = sample2(p[0], p[1], stride, wx[0], wy[0]);
    const __m128i v23 = sample2(p[2], p[3], stride, wx[1], wy[1]);
    const __m128i v45 = sample2(p[4], p[5], stride, wx[2], wy[2]);
    const __m128i v67 = sample2(p[6], p[7], stride, wx[3], wy[3]);
    store8(out + k, _mm_packus_epi16(v01, v23), _mm_packus_epi16(v45, v67));
    s0 = next_s0;
    t0 = next_t0;
    s1 = next_s1;
    t1 = next_t1;
    std::copy(next, next + 8, p);
  }
  tail(out, k, n, l);
}

// ---- AVX2: eight pixels at a time --------------------------------------------------------------
// The same arithmetic on 256-bit registers; each 128-bit half holds two widened pixels, and the
// texel pairs are fetched with plain 64-bit loads.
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

// The top-left texels' indexes of eight sample points, as the SSE2 version works them out.
struct Cells8 {
  __m256i high, lo, hi, row;
  ZT84_AVX2 explicit Cells8(const Line& l)
      : high(_mm256_set1_epi32(static_cast<int>(0xFFFF0000u))),
        lo(_mm256_set1_epi16(-2)),
        hi(_mm256_set1_epi32(halves(l.max_x, l.max_y))),
        row(_mm256_set1_epi32(halves(1, l.stride))) {}
  ZT84_AVX2 void operator()(__m256i s, __m256i t, int32_t* to) const {
    __m256i cell = _mm256_or_si256(_mm256_and_si256(t, high), _mm256_srli_epi32(s, 16));
    cell = _mm256_min_epi16(_mm256_max_epi16(cell, lo), hi);
    _mm256_store_si256(reinterpret_cast<__m256i*>(to), _mm256_madd_epi16(cell, row));
  }
};

}  // namespace

ZT84_AVX2 void avx2(uint32_t* out, int n, const Line& l) {
  const __m256i step = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  __m256i s = _mm256_add_epi32(_mm256_set1_epi32(l.s), _mm256_mullo_epi32(step, _mm256_set1_epi32(l.ds)));
  __m256i t = _mm256_add_epi32(_mm256_set1_epi32(l.t), _mm256_mullo_epi32(step, _mm256_set1_epi32(l.dt)));
  const __m256i ds8 = _mm256_set1_epi32(wrapped(l.ds, 8)), dt8 = _mm256_set1_epi32(wrapped(l.dt, 8));
  const Cells8 indexes(l);
  // Each step works out the next step's indexes before its own loads, and the loads read them
  // from memory, one load each (cheaper than taking the lanes out of the register).
  alignas(32) int32_t at[2][8];
  indexes(s, t, at[0]);
  int k = 0;
  for (int now = 0; k + 8 <= n; k += 8, now ^= 1) {
    const __m256i next_s = _mm256_add_epi32(s, ds8), next_t = _mm256_add_epi32(t, dt8);
    indexes(next_s, next_t, at[now ^ 1]);  // after the last step: never read
    asm("" : "+m"(at));
    __m256i wxa, wxb, wya, wyb;
    weights8(s, wxa, wxb);
    weights8(t, wya, wyb);
    __m256i va = sample4(l, at[now], wxa, wya);
    __m256i vb = sample4(l, at[now] + 4, wxb, wyb);
    __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(va, vb), _MM_SHUFFLE(3, 1, 2, 0));
    store8(out + k, v);
    s = next_s;
    t = next_t;
  }
  tail(out, k, n, l);
}

// ---- AVX-512: sixteen pixels at a time -----------------------------------------------------------
// Sixteen pixels' texels fetched with plain 64-bit loads (the processor's gathers are slower than
// that), and the byte shuffles of VBMI widening them and putting channels in place in one step
// each. A 512-bit register of widened channels holds one texel of each of eight pixels, pixel k
// in the 64-bit lane k.
namespace {

ZT84_AVX512 inline __m512i lerp16z(__m512i p, __m512i q, __m512i w7) {
  __m512i d = _mm512_sub_epi16(q, p);
  return _mm512_add_epi16(p, _mm512_mulhi_epi16(_mm512_add_epi16(d, d), w7));
}

// The texel pairs [p0 p1] of four pixels, at base + at[0..3], in the 64-bit lanes of a register.
ZT84_AVX512 inline __m256i pairs4(const uint32_t* base, const int32_t* at) {
  auto pair = [&](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[i])); };
  __m256i r = _mm256_castsi128_si256(pair(0));
  r = _mm256_mask_broadcastq_epi64(r, 0x2, pair(1));
  r = _mm256_mask_broadcastq_epi64(r, 0x4, pair(2));
  return _mm256_mask_broadcastq_epi64(r, 0x8, pair(3));
}

// Shuffle tables. Widening: from the texel pairs of pixels 0..3 (table a) and 4..7 (table b), the
// left texels (or, with 4 added, the right ones) of the eight pixels, each byte to a 16-bit channel
// (the odd bytes are zeroed). Narrowing: from the widened pixels 0..7 (a) and 8..15 (b), the
// sixteen pixels in order. Spreading: from sixteen 32-bit lanes [wx | wy], the weight wx (or, with
// 1 added, wy) of pixel k (16 added: of pixel 8 + k) to the four channels of the 64-bit lane k.
struct Table {
  alignas(64) int8_t at[64];
};

constexpr Table widening(int right) {
  Table t{};
  for (int i = 0; i < 64; ++i) {
    const int pixel = i / 8, channel = (i / 2) % 4;
    t.at[i] = static_cast<int8_t>(8 * pixel + (pixel >= 4 ? 32 : 0) + right + channel);
  }
  return t;
}

constexpr Table narrowing() {
  Table t{};
  for (int i = 0; i < 64; ++i) t.at[i] = static_cast<int8_t>(2 * i);  // table b's bytes follow a's
  return t;
}

constexpr Table spreading(int word) {
  Table t{};
  for (int i = 0; i < 32; ++i) t.at[i] = static_cast<int8_t>(2 * (i / 4) + word);  // word i of pixel i / 4
  return t;
}

constexpr Table kLeft = widening(0), kRight = widening(4), kNarrow = narrowing();
constexpr Table kSpread[2][2] = {{spreading(0), spreading(1)}, {spreading(16), spreading(17)}};

ZT84_AVX512 inline __m512i table(const Table& t) { return _mm512_load_si512(t.at); }
ZT84_AVX512 inline __m512i words(const Table& t) {  // the first 32 entries, as 16-bit lanes
  return _mm512_cvtepu8_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(t.at)));
}

// The top-left texels' indexes of sixteen sample points, as the SSE2 version works them out.
struct Cells16 {
  __m512i high, lo, hi, row;
  ZT84_AVX512 explicit Cells16(const Line& l)
      : high(_mm512_set1_epi32(static_cast<int>(0xFFFF0000u))),
        lo(_mm512_set1_epi16(-2)),
        hi(_mm512_set1_epi32(halves(l.max_x, l.max_y))),
        row(_mm512_set1_epi32(halves(1, l.stride))) {}
  ZT84_AVX512 void operator()(__m512i s, __m512i t, int32_t* to) const {
    __m512i cell = _mm512_ternarylogic_epi32(high, t, _mm512_srli_epi32(s, 16), 0xCA);  // high ? t : s >> 16
    cell = _mm512_min_epi16(_mm512_max_epi16(cell, lo), hi);
    _mm512_store_si512(to, _mm512_madd_epi16(cell, row));
  }
};

}  // namespace

ZT84_AVX512 void avx512(uint32_t* out, int n, const Line& l) {
  const __m512i step = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  __m512i s = _mm512_add_epi32(_mm512_set1_epi32(l.s), _mm512_mullo_epi32(step, _mm512_set1_epi32(l.ds)));
  __m512i t = _mm512_add_epi32(_mm512_set1_epi32(l.t), _mm512_mullo_epi32(step, _mm512_set1_epi32(l.dt)));
  const __m512i ds16 = _mm512_set1_epi32(wrapped(l.ds, 16)), dt16 = _mm512_set1_epi32(wrapped(l.dt, 16));
  const __m512i left = table(kLeft), right = table(kRight), narrow = table(kNarrow);
  const __m512i spread[2][2] = {{words(kSpread[0][0]), words(kSpread[0][1])},
                                {words(kSpread[1][0]), words(kSpread[1][1])}};
  const __mmask64 even = 0x5555555555555555ull;
  const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  const uint32_t* top = l.origin;
  const uint32_t* bottom = l.origin + l.stride;
  const Cells16 indexes(l);
  // Each step works out the next step's indexes before its own loads, and the loads read them
  // from memory, one load each (cheaper than taking the lanes out of the register).
  alignas(64) int32_t at[2][16];
  indexes(s, t, at[0]);
  int k = 0;
  for (int now = 0; k + 16 <= n; k += 16, now ^= 1) {
    const __m512i next_s = _mm512_add_epi32(s, ds16), next_t = _mm512_add_epi32(t, dt16);
    indexes(next_s, next_t, at[now ^ 1]);  // after the last step: never read
    asm("" : "+m"(at));
    // The fraction bits times 128: wx in the low half of each 32-bit lane, wy in the high half.
    const __m512i fy = _mm512_slli_epi32(_mm512_and_si512(t, _mm512_set1_epi32(0xFF00)), 15);
    const __m512i fx = _mm512_srli_epi32(s, 1);
    const __m512i w = _mm512_ternarylogic_epi32(_mm512_set1_epi32(0x7F80), fx, fy, 0xEA);  // mask & fx | fy
    __m512i v[2];
    for (int g = 0; g < 2; ++g) {
      const int32_t* a = at[now] + 8 * g;
      const __m512i ta = _mm512_castsi256_si512(pairs4(top, a));
      const __m512i tb = _mm512_castsi256_si512(pairs4(top, a + 4));
      const __m512i ba = _mm512_castsi256_si512(pairs4(bottom, a));
      const __m512i bb = _mm512_castsi256_si512(pairs4(bottom, a + 4));
      const __m512i wx = _mm512_permutexvar_epi16(spread[g][0], w);
      const __m512i wy = _mm512_permutexvar_epi16(spread[g][1], w);
      const __m512i tl = _mm512_maskz_permutex2var_epi8(even, ta, left, tb);
      const __m512i tr = _mm512_maskz_permutex2var_epi8(even, ta, right, tb);
      const __m512i bl = _mm512_maskz_permutex2var_epi8(even, ba, left, bb);
      const __m512i br = _mm512_maskz_permutex2var_epi8(even, ba, right, bb);
      v[g] = lerp16z(lerp16z(tl, tr, wx), lerp16z(bl, br, wx), wy);
    }
    __m512i p = _mm512_permutex2var_epi8(v[0], narrow, v[1]);
    if (_mm512_cmpge_epu32_mask(p, opaque) != 0xFFFF) p = over16(p, _mm512_loadu_si512(out + k));
    _mm512_storeu_si512(out + k, p);
    s = next_s;
    t = next_t;
  }
  // The last pixels eight at a time, then one at a time.
  Line rest = l;
  rest.s += k * l.ds;
  rest.t += k * l.dt;
  avx2(out + k, n - k, rest);
}

#endif  // __x86_64__

}  // namespace panelhost::raster::span
