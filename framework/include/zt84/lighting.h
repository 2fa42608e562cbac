#pragma once

// The panel lighting rule shared by every gauge with day and lit variants: the gauge is lit exactly
// when the whole-number lighting value (token 10) is non-zero, and it switches its variants only
// when that changes. A gauge keeps one LightingState, resets it at install (so the first frame
// after an install always acts) and asks `update` every frame:
//
//   double ZT84_CALL lighting_switch(ModuleVariable* v) {
//     if (lighting.update(v->value)) { show(day_needle.header, !lighting.lit()); ... }
//     return lighting.lit() ? 1 : 0;
//   }

#include "zt84/convert.h"

namespace zt {

class LightingState {
 public:
  // Takes this frame's lighting value; true when the lit state differs from the one last acted on,
  // and always on the first call after a reset.
  constexpr bool update(double value) {
    const int now = trunc_i32(value) != 0 ? 1 : 0;
    if (now == state_) return false;
    state_ = now;
    return true;
  }
  constexpr bool lit() const { return state_ == 1; }
  constexpr void reset() { state_ = kUnknown; }

 private:
  static constexpr int kUnknown = -1;
  int state_ = kUnknown;
};

}  // namespace zt
