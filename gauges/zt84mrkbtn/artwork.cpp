// Push-button artwork: the all-black background (it only gives the gauge its size) and the
// switch in its two positions, the lever with its green lamp at the bottom (0) or the top (1).

#include "art.h"

namespace {

using art::Colour;

constexpr int kWidth = 7, kHeight = 16;

void switch_image(art::Artwork& art, uint32_t id, bool up) {
  cairo_t* cr = art.bitmap(id, kWidth, kHeight);
  art::crisp(cr);
  // The slot the lever runs in.
  cairo_rectangle(cr, 0, 0, kWidth, kHeight);
  art::set_colour(cr, Colour{70, 72, 76});
  cairo_fill(cr);
  cairo_rectangle(cr, 1, 1, kWidth - 2, kHeight - 2);
  art::set_colour(cr, Colour{22, 22, 24});
  cairo_fill(cr);
  art::line(cr, 3.5, 2, 3.5, kHeight - 2, 1, Colour{50, 50, 54});
  // The lever's cap with its lamp.
  const double top = up ? 1 : kHeight - 8;
  cairo_rectangle(cr, 1, top, kWidth - 2, 7);
  art::set_colour(cr, Colour{196, 198, 202});
  cairo_fill(cr);
  cairo_rectangle(cr, 2, top + 2, 3, 3);
  art::set_colour(cr, Colour{60, 240, 90});
  cairo_fill(cr);
}

}  // namespace

ZT84_ARTWORK(zt84mrkbtn) {
  art.bitmap(0x100, kWidth, kHeight);
  switch_image(art, 0x1100, false);
  switch_image(art, 0x1101, true);
}
