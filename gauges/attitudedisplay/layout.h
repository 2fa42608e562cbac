#pragma once

// Geometry that the attitude display's callbacks and its artwork share. The artwork places every
// mark where the motions computed by the callbacks carry it; the constants below are the link.
//
// How the panel host moves a sprite: the window moves over the texture by x value * scale_x and
// y value * scale_y pixels, so the texture point at its centre + (x * scale_x, y * scale_y) is
// drawn at the element's offset; the texture is then turned counter-clockwise by angle value *
// scale_angle degrees about the offset and seen through the window of its mask. kShiftSense
// records that sense: -1, the texture moving against the product. With the simulator's tokens
// (pitch positive nose down) the horizon then rises as the nose goes down.

namespace attitudedisplay {

inline constexpr int kShiftSense = -1;

// The face and the sphere window.
inline constexpr int kFaceSize = 300;
inline constexpr int kCentre = 150;          // offset of every sprite, pivot of the roll scale
inline constexpr int kWindowOrigin = 22;     // top-left of every sprite window on the face
inline constexpr int kWindowSize = 256;      // mask size
inline constexpr double kWindowRadius = 126;  // round window about the mask centre...
inline constexpr double kWindowBottom = 98;   // ...cut flat this far below the centre

// Attitude sphere: 4 pixels per degree of pitch (the sphere's y scale).
inline constexpr double kPixelsPerPitchDegree = 4.0;

// Heading scale: one pixel per degree, E (090) at the texture centre, labels increasing to the
// right. The heading-scale callback moves the window by (heading - 90), so heading h lies
// h - 90 pixels right of the texture centre and the current heading comes under the face centre.
constexpr double heading_scale_x(double heading) { return kShiftSense * (90.0 - heading); }

// Runway symbol: the runway-y callback gives r + 4 * pitch with r running from 0 on the ground to
// -127 at 2500 ft. The runway is drawn below the texture centre, just below the aircraft symbol
// where it stands on the ground (r = 0); higher up the window moves up over the texture, so the
// runway sits lower on the face and rises to the aircraft symbol as the radio altitude falls.
inline constexpr double kRunwayFarEdge = 34;   // pixels below the texture centre
inline constexpr double kRunwayNearEdge = 64;

// Lateral deviation: the pointer (6 px wide at x 148) is centred on face x 151 at zero
// deviation; +-127 gives +-84 px. The scale's circles lie 73 px either side.
inline constexpr double kLateralCentreX = 151;  // face x
inline constexpr double kLateralCentreY = 264;  // face y (pointer 20 px tall at y 254)
inline constexpr double kLateralDotSpacing = 73;

// Glide slope: marks 38 px apart, the centre one 82 px below the top of the scale (face y 150),
// the pointer (19 x 6 at 280, 147) centred on it.
inline constexpr double kGlideSlopeCentreY = 82;
inline constexpr double kGlideSlopeSpacing = 38;

// Fast/slow: 3 px per knot (at most 20 kt, 60 px); the speed pointer (12 x 5 at 11, 146) is
// centred on face y 148.5 at zero.
inline constexpr double kFastSlowCentreY = 80.5;  // in the scale bitmap (top at face y 68)
inline constexpr double kFastSlowMarkSpacing = 30;  // 10 kt

}  // namespace attitudedisplay
