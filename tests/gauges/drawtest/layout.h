#pragma once

// Where the drawing test gauge puts its elements and what its plain-coloured bitmaps hold; the
// module, its artwork and the renderer's tests share these numbers.

#include <cstdint>

namespace drawtest {

inline constexpr int kSize = 200;
inline constexpr uint32_t kGround = 0x3C3C3C;  // background grey (60, 60, 60)
inline constexpr int kCorner = 10;             // pure-black top-left corner of the background

// Needle bitmap: 41 x 7, a white bar over rows 1..5 between pure-black (undrawn) rows 0 and 6,
// with a 5 x 5 tip block in columns 36..40; the pivot is (2, 3). Every needle colour is brighter
// than the ground in every channel, so a pixel darker than the ground near a needle is a fringe.
inline constexpr int kNeedleW = 41, kNeedleH = 7, kPivotX = 2, kPivotY = 3, kTipFrom = 36;
inline constexpr uint32_t kBar = 0xFFFFFF, kTip = 0xFFA0A0, kCalibratedTip = 0xA0A0FF;

// Moving-image strip: row r has colour (2r + 10, 100, 50).
inline constexpr int kStripW = 10, kStripH = 100, kStripWindowH = 20;
constexpr uint32_t strip_colour(int row) { return (static_cast<uint32_t>(2 * row + 10) << 16) | (100u << 8) | 50u; }

// Sprite texture: 60 x 60, columns < 30 red, the rest blue; its 40 x 40 window carries a magenta
// marking over rows 19..20, columns 0..5.
inline constexpr int kTexture = 60, kWindow = 40;
inline constexpr uint32_t kLeftHalf = 0xDC0000, kRightHalf = 0x0000DC, kMarking = 0xFF00FF;

inline constexpr uint32_t kIcon0 = 0xFF0000, kIcon1 = 0x0000FF, kSliderColour = 0xFFFF00, kChild = 0x00FFFF,
                          kBranch = 0xFF00FF, kKeyedFrame = 0x00C800;

// Tokens that drive the elements.
inline constexpr int32_t kTokenNeedle = 1000, kTokenCalibrated = 1001, kTokenIcon = 1002, kTokenSlider = 1003,
                         kTokenStrip = 1004, kTokenSpriteAngle = 1005, kTokenSpriteX = 1006, kTokenText = 1007,
                         kTokenHideNeedle = 1008, kTokenHideBranch = 1009;

// Failure keys: action 3 (not drawn) on the plain needle.
inline constexpr int32_t kFailNeedle = 31;

}  // namespace drawtest
