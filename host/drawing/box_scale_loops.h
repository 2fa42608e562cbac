#pragma once

// The two passes of scaling a picture into a box (see BoxScaler). Across: one source row filtered
// to box columns, each box pixel a weighed sum of source pixels held as four 16-bit channels
// (blue, green, red, alpha from the low end of a 64-bit word). Down: box pixels from those rows,
// rounded to 8 bits and laid "over" the target. Every version gives the plain one's pixels.

#include <cstddef>
#include <cstdint>

namespace panelhost::raster::box_scale {

// The filter taps of one direction: box pixel i reads source pixels first[i] ... and weighs them
// by weight[start[i]] ... weight[start[i + 1] - 1], in 256ths summing to 256.
struct TapsView {
  const int32_t* first;
  const int32_t* start;
  const uint16_t* weight;
  const uint16_t* lanes;  // each weight four times over (the vector versions')
};

// Box columns i0..i1 of one source row `src` into row[0 .. i1 - i0). `spread` is scratch room for
// the source pixels the columns read (the plain version's; the others ignore it).
using Across = void (*)(uint64_t* row, const uint32_t* src, const TapsView& taps, int i0, int i1, uint64_t* spread);
// `columns` box pixels into d: pixel c is the sum over k < n of rows[k * columns + c] * wt[k],
// rounded, laid over d[c].
using Down = void (*)(uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n);

void across_plain(uint64_t* row, const uint32_t* src, const TapsView& taps, int i0, int i1, uint64_t* spread);
void down_plain(uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n);

#if defined(__x86_64__)
void across_sse2(uint64_t* row, const uint32_t* src, const TapsView& taps, int i0, int i1, uint64_t* spread);
void down_sse2(uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n);
void down_avx2(uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n);
void down_avx512(uint32_t* d, const uint64_t* rows, std::size_t columns, const uint16_t* wt, int n);
#endif

}  // namespace panelhost::raster::box_scale
