#pragma once

// Drawing kit of the liquid-crystal fluid indicators (fuel quantity, oil temperature and
// pressure): the bezel and dark display window, curved 22-segment bars, their unlit ghosts on the
// face, and scales that follow the bars' curve.
//
// A bar lives in a bitmap of kBarWidth x kBarHeight. Its segments are slices of a ring whose
// centre lies far to the side, so the bar bows outward: a left bar to the left, a right bar (the
// mirror image) to the right. Levels are fractions of a full bar, 0 at the bottom, 1 at the top.

#include <cstdint>

#include "art.h"

namespace lcd {

enum class Side { left, right };

inline constexpr int kBarWidth = 36;
inline constexpr int kBarHeight = 189;
inline constexpr int kSegments = 22;

inline constexpr art::Colour kLitSegment{196, 236, 242};
inline constexpr art::Colour kGhostSegment{28, 36, 40};
inline constexpr art::Colour kMarking{214, 222, 224};
inline constexpr art::Colour kWindow{12, 16, 19};
inline constexpr art::Colour kRed{236, 40, 32};
inline constexpr art::Colour kAmber{250, 170, 20};
inline constexpr art::Colour kGreen{40, 210, 70};

// The bar's icon images: image k (at first_id + 3k, k = 0..kSegments) shows the lowest k
// segments lit on black; image 0 is wholly black.
void bar_images(art::Artwork& art, uint32_t first_id, Side side);

// The unlit segments of a bar whose bitmap sits at (x, y) on the face, under the lit images.
void ghost_bar(cairo_t* cr, double x, double y, Side side);

// The instrument: bezel with four screws, the display window and the title at its top.
void face(cairo_t* cr, int width, int height, const char* title);

// A scale mark at a level; the label stands outside the bar. A null label draws a minor tick.
struct Mark {
  double level;
  const char* label;
};
void scale(cairo_t* cr, double x, double y, Side side, const Mark* marks, int count);

// A painted colour range between two levels, just outside the bar.
struct Band {
  double from, to;
  art::Colour colour;
};
void bands(cairo_t* cr, double x, double y, Side side, const Band* list, int count);

// Text in the display's marking colour, centred on (x, y).
void legend(cairo_t* cr, double x, double y, const char* text, double size);

}  // namespace lcd
