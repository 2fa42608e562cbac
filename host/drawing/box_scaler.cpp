// Scaling a picture into a box: the filter taps of a pair of sizes, and the two passes (across,
// then down) of the raster version in use over the box pixels that the clip leaves.

#include "panelhost/box_scaler.h"

#include <algorithm>
#include <cmath>

#include "pixel_loops.h"

namespace panelhost {

void BoxScaler::Taps::make(int source, int box) {
  first.assign(static_cast<std::size_t>(box), 0);
  start.assign(static_cast<std::size_t>(box) + 1, 0);
  weight.clear();
  const double s = static_cast<double>(source) / box;  // source pixels a box pixel spans
  for (int i = 0; i < box; ++i) {
    start[static_cast<std::size_t>(i)] = static_cast<int32_t>(weight.size());
    if (s <= 1.0) {
      // Enlarging: the two source pixels around the box pixel's centre, the edges held.
      const double c = (i + 0.5) * s - 0.5;
      const int j = static_cast<int>(std::floor(c));
      const int right = static_cast<int>(std::lround((c - j) * 256.0));
      if (j < 0 || j + 1 >= source) {
        first[static_cast<std::size_t>(i)] = std::clamp(j, 0, source - 1);
        weight.push_back(256);
      } else {
        first[static_cast<std::size_t>(i)] = j;
        weight.push_back(static_cast<uint16_t>(256 - right));
        weight.push_back(static_cast<uint16_t>(right));
      }
      continue;
    }
    // Shrinking: each source pixel weighed by how much of it the box pixel covers; the weights
    // are rounded along their running sum, so that they add up to exactly 256.
    const double lo = i * s, hi = (i + 1) * s;
    const int j0 = static_cast<int>(std::floor(lo));
    const int j1 = std::min(source, static_cast<int>(std::ceil(hi)));
    first[static_cast<std::size_t>(i)] = j0;
    double covered = 0;
    long given = 0;
    for (int j = j0; j < j1; ++j) {
      covered += std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
      const long upto = j + 1 == j1 ? 256 : std::lround(covered / s * 256.0);
      weight.push_back(static_cast<uint16_t>(upto - given));
      given = upto;
    }
  }
  start[static_cast<std::size_t>(box)] = static_cast<int32_t>(weight.size());
  lanes.clear();
  for (uint16_t w : weight) lanes.insert(lanes.end(), 4, w);
}

void BoxScaler::draw(Canvas& target, const Canvas& picture, int x, int y, int w, int h, int cx0, int cy0, int cx1, int cy1) {
  const int sw = picture.width, sh = picture.height;
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
  // The box pixels to draw, in box coordinates.
  const int i0 = std::max({0, cx0 - x, -x}), i1 = std::min({w, cx1 - x, target.width - x});
  const int r0 = std::max({0, cy0 - y, -y}), r1 = std::min({h, cy1 - y, target.height - y});
  if (i0 >= i1 || r0 >= r1) return;
  uint32_t* out = target.pixels.data();
  const std::size_t tw = static_cast<std::size_t>(target.width);
  const uint32_t* in = picture.pixels.data();

  const raster::PixelLoops& loops = raster::loops();
  if (sw == w && sh == h) {  // at its own size: laid over as it is
    for (int r = r0; r < r1; ++r) {
      const uint32_t* s = in + static_cast<std::size_t>(r) * static_cast<std::size_t>(sw);
      uint32_t* d = out + static_cast<std::size_t>(y + r) * tw;
      loops.over(d + x + i0, s + i0, static_cast<std::size_t>(i1 - i0));
    }
    return;
  }

  if (sw != src_w_ || sh != src_h_ || w != box_w_ || h != box_h_) {
    x_.make(sw, w);
    y_.make(sh, h);
    rows_.assign(static_cast<std::size_t>(sh) * static_cast<std::size_t>(w), 0);
    spread_.assign(static_cast<std::size_t>(sw), 0);
    src_w_ = sw, src_h_ = sh, box_w_ = w, box_h_ = h;
  }
  // Across: the source rows that the box rows r0..r1 read, filtered to box columns i0..i1.
  const int sy0 = y_.first[static_cast<std::size_t>(r0)];
  const int last = r1 - 1;
  const int sy1 = y_.first[static_cast<std::size_t>(last)] +
                  (y_.start[static_cast<std::size_t>(last) + 1] - y_.start[static_cast<std::size_t>(last)]);
  const std::size_t columns = static_cast<std::size_t>(i1 - i0);
  const raster::box_scale::TapsView across_taps{x_.first.data(), x_.start.data(), x_.weight.data(), x_.lanes.data()};
  for (int sy = sy0; sy < sy1; ++sy)
    loops.across(rows_.data() + static_cast<std::size_t>(sy - sy0) * columns,
                 in + static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw), across_taps, i0, i1, spread_.data());
  // Down: box rows from the filtered rows, laid over the target.
  for (int r = r0; r < r1; ++r) {
    const std::size_t at = static_cast<std::size_t>(r);
    loops.down(out + static_cast<std::size_t>(y + r) * tw + static_cast<std::size_t>(x + i0),
               rows_.data() + static_cast<std::size_t>(y_.first[at] - sy0) * columns, columns,
               y_.weight.data() + y_.start[at], y_.start[at + 1] - y_.start[at]);
  }
}

}  // namespace panelhost
