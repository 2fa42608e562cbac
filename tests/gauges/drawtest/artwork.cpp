// Plain-coloured bitmaps of the drawing test gauge.

#include "art.h"
#include "layout.h"

namespace {

// Splits 0xRRGGBB into channels on the 0 to 255 scale. For example, kGround 0x3C3C3C gives (60,
// 60, 60).
art::Colour colour(uint32_t rgb) {
  return art::Colour{double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)};
}

void rect(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb) {
  art::crisp(cr);
  art::set_colour(cr, colour(rgb));
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// Draws the bar over rows 1 to 5 (height kNeedleH - 2 = 5), then the tip block paints over its
// columns 36 to 40. Rows 0 and 6 stay undrawn black.
void needle(art::Artwork& art, uint32_t id, uint32_t tip) {
  using namespace drawtest;
  cairo_t* cr = art.bitmap(id, kNeedleW, kNeedleH);
  rect(cr, 0, 1, kNeedleW, kNeedleH - 2, kBar);
  rect(cr, kTipFrom, 1, kNeedleW - kTipFrom, kNeedleH - 2, tip);
}

}  // namespace

ZT84_ARTWORK(drawtest) {
  using namespace drawtest;
  cairo_t* cr = art.bitmap(0x1000, kSize, kSize);
  rect(cr, 0, 0, kSize, kSize, kGround);
  rect(cr, 0, 0, kCorner, kCorner, 0x000000);

  art.bitmap(0x1010, 20, 20);  // all black, drawn without the colour key
  cr = art.bitmap(0x1020, 20, 20);
  rect(cr, 0, 0, 20, 20, kKeyedFrame);
  // Pure-black centre inside the frame. The keyed element places this bitmap with flag 0x1, unlike
  // 0x1010.
  rect(cr, 5, 5, 10, 10, 0x000000);

  needle(art, 0x1100, kTip);
  needle(art, 0x1200, kCalibratedTip);

  rect(art.bitmap(0x1300, 10, 10), 0, 0, 10, 10, kIcon0);
  // 0x1303 is image 1 of the two-image icon at 0x1300, the same 3-step spacing of image ids that
  // the limits gauge uses.
  rect(art.bitmap(0x1303, 10, 10), 0, 0, 10, 10, kIcon1);
  rect(art.bitmap(0x1400, 10, 10), 0, 0, 10, 10, kSliderColour);

  cr = art.bitmap(0x1500, kStripW, kStripH);
  // One-pixel rows, each in its own colour. Row 99 gets red 2 * 99 + 10 = 208, still within a
  // byte.
  for (int r = 0; r < kStripH; ++r) rect(cr, 0, r, kStripW, 1, strip_colour(r));
  rect(art.bitmap(0x1503, kStripW, kStripWindowH), 0, 0, kStripW, kStripWindowH, 0x010101);

  cr = art.bitmap(0x1600, kTexture, kTexture);
  rect(cr, 0, 0, kTexture / 2, kTexture, kLeftHalf);
  rect(cr, kTexture / 2, 0, kTexture / 2, kTexture, kRightHalf);
  cr = art.bitmap(0x1603, kWindow, kWindow);
  rect(cr, 0, 0, kWindow, kWindow, 0x010101);
  rect(cr, 0, 19, 6, 2, kMarking);

  rect(art.bitmap(0x1700, 6, 6), 0, 0, 6, 6, kChild);
  rect(art.bitmap(0x1720, 6, 6), 0, 0, 6, 6, kBranch);
}
