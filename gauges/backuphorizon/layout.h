#pragma once

// Where the standby attitude indicator's parts lie on its 158 x 158 face. The sprites turn about
// pixel (79, 79), whose centre is the face centre; textures and masks are drawn about it.

namespace backuphorizon {

inline constexpr int kSize = 158;
inline constexpr int kCentre = 79;

inline constexpr double kPitchPixelsPerDegree = 1.111111;
// The aircraft symbol is 158 x 16 at (0, 77): its wing line lies on bitmap row 2, the face centre's
// row, while the symbol's setting is 0.
inline constexpr int kSymbolTop = 77;
inline constexpr int kSymbolHeight = 16;
// The bank index, 10 x 16 at (75, 26): its column 4 is the face centre's column.
inline constexpr int kIndexLeft = 75;
inline constexpr int kIndexTop = 26;

// The two knob halves (decrease, increase) share the box 108..148 x 108..148.
inline constexpr int kKnobLeft = 108;
inline constexpr int kKnobTop = 108;

}  // namespace backuphorizon
