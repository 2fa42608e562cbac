#pragma once

// Where the engine readouts keep their pictures: bitmap ids, sizes and positions on the face that
// the three modules (turbinetemp, torquegauge, gasgenerator) and their artwork share. Plain
// numbers only, so that the artwork generator can include it too.

#include <cstdint>

namespace engine_readout {

// The face: a dark 215 x 255 picture with the scale round its left half.
inline constexpr uint32_t kFaceBitmap = 6000;
inline constexpr int kFaceWidth = 215;
inline constexpr int kFaceHeight = 255;

// The 54 bar segments, split over two icons of 28 images each (image k lights k segments).
inline constexpr int kSegments = 54;
inline constexpr int kSegmentsPerBar = 27;
inline constexpr int kBarImages = kSegmentsPerBar + 1;
inline constexpr uint32_t kLowerBarBitmap = 5000;  // the low half, from bottom right to mid left
inline constexpr int kLowerBarX = 0, kLowerBarY = 127;
inline constexpr int kLowerBarWidth = 175, kLowerBarHeight = 128;
inline constexpr uint32_t kUpperBarBitmap = 5184;  // the high half, from mid left to top right
inline constexpr int kUpperBarX = 0, kUpperBarY = 0;
inline constexpr int kUpperBarWidth = 175, kUpperBarHeight = 127;

// Seven-segment digits: image 0 blank, image d + 1 the digit d.
inline constexpr uint32_t kDigitBitmap = 5300;
inline constexpr int kDigitImages = 11;
inline constexpr int kDigitWidth = 28, kDigitHeight = 39;
inline constexpr int kDigitY = 104;
inline constexpr int kHundredsX = 69;
inline constexpr int kTensX = 100;
inline constexpr int kOnesX = 131;
inline constexpr int kOnesXWithDecimalPoint = 136;  // torque: room for the painted point

// The blank cover laid over the face: image 0 all black (not drawn), image 1 all face colour.
inline constexpr uint32_t kIttCoverBitmap = 5400;
inline constexpr uint32_t kTorqueCoverBitmap = 5340;
inline constexpr int kCoverImages = 2;
inline constexpr int kCoverX = 20, kCoverY = 20;
inline constexpr int kCoverWidth = 153, kCoverHeight = 215;

// Bitmap id of image k of an icon.
constexpr uint32_t icon_image(uint32_t first, int k) { return first + 3u * static_cast<uint32_t>(k); }

}  // namespace engine_readout
