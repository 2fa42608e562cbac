/*
 * Draws background bitmap 1 (40 by 30) and needle bitmap 2 (6 by 2).
 */
#include "art.h"

ZT84_ARTWORK(misbehave) {
  art::fill_all(art.bitmap(1, 40, 30), art::Colour{60, 20, 20});
  art::fill_all(art.bitmap(2, 6, 2), art::kWhite);
}
