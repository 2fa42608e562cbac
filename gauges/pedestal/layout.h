#pragma once

// The center pedestal's picture and levers, shared by the module and its artwork. Each lever's
// slot runs through its mouse box; the handle rests at its slot's "zero" and moves by the pixels
// its callback returns.

#include <cstdint>

namespace pedestal {

inline constexpr int kWidth = 180, kHeight = 213;

inline constexpr uint32_t kBackground = 4096;
inline constexpr uint32_t kLitPedestal = 4352;  // images 0 black, 1 grey lighting, 2 red lighting
inline constexpr uint32_t kFlapHandle = 4100;
inline constexpr uint32_t kPowerHandle = 4102;
inline constexpr uint32_t kConditionHandle = 4104;

struct Box {
  int x, y, w, h;
};

// The mouse boxes of the three levers on the pedestal.
inline constexpr Box kFlapBox = {144, 110, 18, 66};
inline constexpr Box kPowerBox = {35, 100, 51, 95};
inline constexpr Box kConditionBox = {90, 115, 25, 65};

// The handles: bitmap size and where each is drawn at value 0.
inline constexpr Box kFlapHandleRest = {142, 110, 23, 7};         // flaps up
inline constexpr Box kPowerHandleRest = {32, 161, 57, 28};        // idle; 75 px up at maximum
inline constexpr Box kConditionHandleRest = {90, 165, 25, 29};    // cut-off; 65 px up at flight idle

// The power lever's idle row inside its box: above it the forward range, below it reverse.
inline constexpr int kPowerIdleRow = 75;

}  // namespace pedestal
