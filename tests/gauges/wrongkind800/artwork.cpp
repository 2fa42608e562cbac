// Artwork of the version-800 module with a needle: a background and a needle bitmap.

#include "art.h"

ZT84_ARTWORK(wrongkind800) {
  art::fill_all(art.bitmap(1, 20, 20), art::Colour{40, 40, 40});
  art::fill_all(art.bitmap(2, 10, 2), art::kWhite);
}
