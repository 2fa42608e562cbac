#pragma once

// The rounding by which both liquid-crystal indicators turn a value into a whole number of
// percent or segments: halves round down.

#include <cmath>
#include <cstdint>

#include "zt84/convert.h"

namespace lcd_display {

// trunc(v), plus 1 when what is cut off is more than one half: 49.5 gives 49, 49.51 gives 50.
// Negative values only truncate. NaN gives 0; values beyond the 32-bit range hold at its ends.
inline int32_t round_half_down(double v) {
  int32_t n = zt::trunc_i32(v);
  if (v - std::trunc(v) > 0.5 && n < INT32_MAX) ++n;
  return n;
}

}  // namespace lcd_display
