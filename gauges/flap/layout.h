#pragma once

// The flaps dial: its pivot and the points on it where the pointer stands at the four marks,
// shared by the module (the pointer's calibration) and its artwork (the marks).

#include <cstdint>

namespace flap {

inline constexpr int kWidth = 302, kHeight = 301;
inline constexpr int kPivotX = 101, kPivotY = 101;

inline constexpr uint32_t kDial = 4096;
inline constexpr uint32_t kLitDial = 4112;  // images 0 black (the unlit dial shows), 1 the lit dial
inline constexpr uint32_t kPointer = 4176;
inline constexpr int kPointerWidth = 140, kPointerHeight = 56;
inline constexpr int kPointerPivot = 27;  // x and y of the pivot inside the pointer bitmap

struct Mark {
  int x, y;          // where the pointer points on the dial at this flap angle
  double position;   // flap position (token 330): 16383 x angle / 40
  const char* label;
};

inline constexpr Mark kMarks[] = {
    {246, 101, 0.0, "0\xC2\xB0"},
    {239, 146, 6143.625, "15\xC2\xB0"},
    {220, 189, 12287.25, "30\xC2\xB0"},
    {146, 242, 16383.0, "40\xC2\xB0"},
};

}  // namespace flap
