#pragma once

// The dial's calibration: for each speed in knots, where the airspeed and maximum-speed needles
// point (from the pivot at 101, 102) and where the speed index points. The module's needles and
// the dial artwork both follow it.

namespace airspeed {

struct DialRow {
  int speed_x, speed_y;
  double knots;
  int index_x, index_y;
};

inline constexpr int kPivotX = 101;
inline constexpr int kPivotY = 102;
inline constexpr double kTopKnots = 350;

inline constexpr DialRow kDialRows[] = {
    {101, 21, 0, 101, 11},    {129, 26, 50, 132, 16},   {144, 34, 60, 148, 24},   {157, 44, 70, 163, 36},
    {168, 57, 80, 176, 50},   {176, 71, 90, 185, 66},   {180, 88, 100, 191, 86},  {182, 104, 110, 192, 105},
    {179, 121, 120, 190, 124}, {174, 137, 130, 183, 142}, {166, 152, 140, 174, 157}, {154, 164, 150, 160, 171},
    {139, 173, 160, 144, 182}, {123, 179, 170, 125, 190}, {107, 183, 180, 108, 193}, {90, 182, 190, 89, 192},
    {74, 178, 200, 69, 187},  {66, 175, 210, 61, 184},  {58, 171, 220, 52, 179},  {51, 167, 230, 44, 174},
    {45, 161, 240, 38, 168},  {38, 154, 250, 31, 160},  {33, 147, 260, 26, 151},  {26, 135, 270, 19, 137},
    {22, 122, 280, 14, 123},  {20, 109, 290, 12, 109},  {20, 95, 300, 12, 94},    {23, 79, 310, 15, 77},
    {27, 68, 320, 20, 65},    {34, 57, 330, 27, 52},    {41, 46, 340, 36, 41},    {51, 38, 350, 46, 32},
};

inline constexpr int kRows = sizeof kDialRows / sizeof kDialRows[0];
static_assert(kRows == 32);

}  // namespace airspeed
