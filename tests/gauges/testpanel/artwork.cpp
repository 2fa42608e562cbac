// Plain bitmaps for the host's test gauge.

#include "art.h"

ZT84_ARTWORK(testpanel) {
  art::fill_all(art.bitmap(100, 100, 80), art::Colour{90, 90, 90});    // background
  art::fill_all(art.bitmap(200, 20, 5), art::kWhite);                  // needle
  for (int k = 0; k < 3; ++k) art::fill_all(art.bitmap(300 + 3 * k, 10, 10), art::Colour{50.0 * (k + 1), 0, 0});
  art::fill_all(art.bitmap(400, 10, 10), art::Colour{0, 200, 0});      // slider
  art::fill_all(art.bitmap(500, 40, 40), art::Colour{0, 0, 200});      // moving image
  art::fill_all(art.bitmap(503, 20, 20), art::kWindow);               // its mask
  art::fill_all(art.bitmap(600, 60, 60), art::Colour{200, 200, 0});    // sprite texture
  art::fill_all(art.bitmap(603, 30, 30), art::kWindow);               // its mask
  art::fill_all(art.bitmap(700, 10, 10), art::Colour{0, 200, 200});    // branch images
}
