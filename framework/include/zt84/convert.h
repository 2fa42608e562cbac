#pragma once

#include <cmath>
#include <cstdint>

namespace zt {

// The one conversion of a value to a whole number: truncation toward zero; NaN gives 0 and values
// beyond the 32-bit range saturate (a plain cast of such a double is undefined behaviour).
constexpr int32_t trunc_i32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// v limited to lo..hi; NaN, which lies in no range, reads as 0 limited to lo..hi.
constexpr double clamp_value(double v, double lo, double hi) {
  if (!(v == v)) v = 0.0;
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace zt
