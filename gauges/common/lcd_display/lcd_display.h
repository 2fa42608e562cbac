#pragma once

// The liquid-crystal display that the fuel quantity and the oil temperature/pressure indicators
// share: one face bitmap and two curved bars of 22 segments at the same places. The modules and
// their artwork follow it.

#include <cstdint>

namespace lcd_display {

inline constexpr uint32_t kFaceId = 4096;
inline constexpr int kFaceWidth = 302;
inline constexpr int kFaceHeight = 303;

// Icon image k of a bar (k = 0..kFullBar) shows its lowest k segments.
inline constexpr uint32_t kLeftBarId = 8192;
inline constexpr uint32_t kRightBarId = 12288;
inline constexpr int kFullBar = 22;
inline constexpr int kBarImages = kFullBar + 1;

inline constexpr int kLeftBarX = 90;
inline constexpr int kRightBarX = 177;
inline constexpr int kBarY = 56;

}  // namespace lcd_display
