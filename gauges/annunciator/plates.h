#pragma once

// The caution and warning panel's plates: 6 columns by 7 rows of 80 x 30 pixel plates, edge to
// edge. Plate k sits in column k mod 6 of row k div 6 and mirrors shared-block byte 106 + k. The
// module's icons and the artwork both follow this table.

#include <cstdint>

namespace annunciator {

inline constexpr int kColumns = 6;
inline constexpr int kRows = 7;
inline constexpr int kPlates = kColumns * kRows;
inline constexpr int kPlateWidth = 80;
inline constexpr int kPlateHeight = 30;

inline constexpr uint32_t kBackgroundId = 1000;

struct Rgb {
  int r, g, b;
};

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kAmber{255, 128, 0};
inline constexpr Rgb kGreen{4, 236, 4};
inline constexpr Rgb kPitotGreen{0, 239, 0};
inline constexpr Rgb kBlue{77, 81, 251};

// A legend of one or two lines (line2 null for one) and the colour it lights in.
struct Plate {
  const char* line1;
  const char* line2;
  Rgb colour;
};

inline constexpr Plate kPlateTable[kPlates] = {
    {"PASS DOOR", nullptr, kRed},     {"CAR DOOR", nullptr, kRed},      {"CAB PRESS", nullptr, kRed},
    {"AIR/GND", nullptr, kRed},       {"PROP", "LOW P", kRed},          {"A/P TRIM", nullptr, kRed},
    {"ESNTL BUS", nullptr, kRed},     {"AV BUS", nullptr, kRed},        {"STAB TRIM", nullptr, kRed},
    {"OIL QTY", nullptr, kRed},       {"ENG FIRE", nullptr, kRed},      {"A/P", "DISENG", kAmber},
    {"GEN 1 OFF", nullptr, kAmber},   {"GEN 2 OFF", nullptr, kAmber},   {"BUS TIE", nullptr, kAmber},
    {"PUSHER", nullptr, kAmber},      {"FIRE", "DETECT", kAmber},       {"PUSHER", "ICE MODE", kAmber},
    {"BAT OFF", nullptr, kAmber},     {"INVERTER", nullptr, kAmber},    {"BAT HOT", nullptr, kAmber},
    {"FLAPS", nullptr, kAmber},       {"CHIP", nullptr, kAmber},        {"N ESNTL", "BUS", kAmber},
    {"L FUEL", "LOW", kAmber},        {"FUEL PRESS", nullptr, kAmber},  {"HYDR", nullptr, kAmber},
    {"ECS", nullptr, kAmber},         {"AOA", "DE ICE", kAmber},        {"R FUEL", "LOW", kAmber},
    {"L FUEL", "PUMP", kGreen},       {"PASS OXY", nullptr, kGreen},    {"DE ICE", nullptr, kAmber},
    {"INERT SEP", nullptr, kGreen},   {"PROBES", "DE ICE", kGreen},     {"R FUEL", "PUMP", kGreen},
    {"IGNITION", nullptr, kBlue},     {"PITOT", "HEAT", kPitotGreen},   {"WSHLD", "HEAT", kGreen},
    {"PROP", "DE ICE", kGreen},       {"COOL", nullptr, kBlue},         {"A/P TRIM", nullptr, kBlue},
};

constexpr int column_of(int k) { return k % kColumns; }
constexpr int row_of(int k) { return k / kColumns; }
constexpr int plate_x(int k) { return kPlateWidth * column_of(k); }
constexpr int plate_y(int k) { return kPlateHeight * row_of(k); }

// The plate's dark image (icon image 0, wholly black); the lit legend is image 1, three ids on.
// The lower two rows are numbered from 3001.
constexpr uint32_t dark_id(int k) {
  int r = row_of(k), c = column_of(k);
  return static_cast<uint32_t>(r < 5 ? 1001 + 100 * r + 10 * c : 3001 + 100 * (r - 5) + 10 * c);
}
constexpr uint32_t lit_id(int k) { return dark_id(k) + 3; }

}  // namespace annunciator
