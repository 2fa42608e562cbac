#pragma once

// Scaling a picture into a box of another size (a gauge's picture into its box on a panel window).

#include <cstdint>
#include <vector>

#include "panelhost/render.h"

namespace panelhost {

// Scales a picture of one size into a box of another: bilinear filtering when enlarging, the
// average of the pixels each box pixel covers when shrinking, the edges held (no fading at the
// box's border). The filter taps are worked out once for a pair of sizes; once made for them, a
// scaler allocates nothing. The inner loops are the raster version in use (raster_versions.h).
class BoxScaler {
 public:
  // Draws `picture` scaled into the w x h box at (x, y) of `target`, premultiplied "over" what is
  // there, only within the clip rectangle [cx0, cx1) x [cy0, cy1).
  void draw(Canvas& target, const Canvas& picture, int x, int y, int w, int h, int cx0, int cy0, int cx1, int cy1);

 private:
  struct Taps {
    std::vector<int32_t> first;   // per box pixel: its first source pixel
    std::vector<int32_t> start;   // per box pixel: where its weights start in `weight` (n + 1 entries)
    std::vector<uint16_t> weight; // in 256ths, summing to 256 for each box pixel
    std::vector<uint16_t> lanes;  // each weight four times over, one for each channel
    void make(int source, int box);
  };
  int src_w_ = 0, src_h_ = 0, box_w_ = 0, box_h_ = 0;
  Taps x_, y_;
  std::vector<uint64_t> rows_;    // scratch: source rows filtered across, 16 bits a channel
  std::vector<uint64_t> spread_;  // scratch: one source row, 16 bits a channel
};

}  // namespace panelhost
