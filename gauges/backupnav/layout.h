#pragma once

// Where the stand-by VOR indicator's parts lie on its 256 x 256 face, and the calibration of its
// two needles. The module's elements and the artwork both follow it.

namespace backupnav {

inline constexpr int kSize = 256;
inline constexpr int kCentre = 127;  // the card turns about pixel (127, 127)

struct Row {
  int x, y;
  double value;
};

// The deviation needle hangs from the top of the dial: 0 points straight down, positive values
// swing it right. Rows in decreasing value order.
inline constexpr int kDeviationPivotX = 127, kDeviationPivotY = 65;
inline constexpr Row kDeviationRows[] = {{194, 168, 127}, {127, 190, 0}, {50, 168, -128}};

// The glide-slope needle points right from the left of the dial: negative values raise it.
inline constexpr int kGlideSlopePivotX = 50, kGlideSlopePivotY = 130;
inline constexpr Row kGlideSlopeRows[] = {{188, 80, -120}, {200, 129, 0}, {188, 180, 120}};

inline constexpr int kDeviationLength = 128, kGlideSlopeLength = 154;

// The to/from and glide-slope windows.
inline constexpr int kToFromX = 113, kToFromY = 176, kToFromWidth = 30, kToFromHeight = 18;
inline constexpr int kGlideSlopeX = 166, kGlideSlopeY = 109, kGlideSlopeWidth = 26, kGlideSlopeHeight = 14;

// The course knob's two halves: 16..48 across, from 240 down past the face's lower edge.
inline constexpr int kKnobLeft = 16, kKnobTop = 240, kKnobHalfWidth = 16, kKnobHeight = 32;

}  // namespace backupnav
