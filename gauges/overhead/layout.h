#pragma once

// Where the overhead gauge's switches and lamps lie on the overhead picture, and their bitmaps;
// shared by the module and its artwork.

#include <cstdint>

namespace overhead {

struct SwitchArt {
  uint32_t day_id;  // day icon: images 0 (black), 1 (value 0), 2 (value 1)
  uint32_t lit_id;  // lit icon: 0 black, 1-2 grey lighting, 3-4 red lighting
  int width, height;
};

inline constexpr SwitchArt kAvionicSwitch = {1100, 1107, 23, 29};
inline constexpr SwitchArt kBatterySwitch = {1120, 1127, 24, 27};  // also the GEN 2 switch
inline constexpr SwitchArt kGenerator1Switch = {1144, 1151, 23, 26};

inline constexpr uint32_t kBackground = 1000;
inline constexpr int kWidth = 800, kHeight = 148;

inline constexpr uint32_t kLamp = 1140;  // images 0 (off) and 1 (lit)
inline constexpr int kLampWidth = 8, kLampHeight = 7;

}  // namespace overhead
