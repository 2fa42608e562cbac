#pragma once

// Drawing kit of the compass cards (the horizontal situation indicator and the radio magnetic
// indicator): an ordinary compass rose, north at the top, with a tick every 5 degrees, longer ones
// every 10, and the cardinal letters and the tens of degrees every 30.

#include "art.h"

namespace compass {

struct Rose {
  double radius;        // outer end of the ticks
  double tick_5;        // tick lengths inward from the radius
  double tick_10;
  double label_radius;  // centre of the labels
  double label_size;
  double cardinal_size;
  art::Colour marking;
  art::Colour cardinal;  // N, E, S, W
};

// Draws the rose about (cx, cy); the labels stand upright when their heading is at the top.
void rose(cairo_t* cr, double cx, double cy, const Rose& r);

using art::disc;

}  // namespace compass
