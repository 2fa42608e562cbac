#pragma once

// The dial's calibration: where the needle points (from the pivot at 72, 72) for each vertical
// speed in feet per minute. The module's needles and the dial artwork both follow it.

namespace climbrate {

struct DialPoint {
  int x, y;
  double feet_per_minute;
};

inline constexpr int kPivotX = 72;
inline constexpr int kPivotY = 72;

inline constexpr DialPoint kDialPoints[] = {
    {133, 80, -4000}, {130, 92, -3500}, {120, 110, -3000}, {98, 127, -2500}, {67, 132, -2000}, {47, 126, -1500},
    {28, 112, -1000}, {20, 102, -700},  {15, 94, -500},    {13, 85, -300},   {12, 76, -100},   {11, 71, 0},
    {12, 67, 100},    {14, 58, 300},    {17, 50, 500},     {21, 42, 700},    {28, 31, 1000},   {47, 17, 1500},
    {67, 12, 2000},   {98, 16, 2500},   {120, 33, 3000},   {130, 50, 3500},  {133, 63, 4000},
};

}  // namespace climbrate
