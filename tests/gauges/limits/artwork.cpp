#include "art.h"

// The background, a needle, and the images of an icon of as many images as the limit allows
// (image k is bitmap 100 + 3k).
ZT84_ARTWORK(limits) {
  art::fill_all(art.bitmap(1, 60, 40), art::Colour{40, 40, 40});
  art::fill_all(art.bitmap(2, 5, 5), art::kWhite);
  for (uint32_t k = 0; k < 4097; ++k) art::fill_all(art.bitmap(100 + 3 * k, 1, 1), art::kWhite);
}
