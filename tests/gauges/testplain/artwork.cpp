/*
 * Fills the plain test gauge's two bitmaps with one colour each: background 1 dark grey, needle 2
 * white.
 */
#include "art.h"

ZT84_ARTWORK(testplain) {
  art::fill_all(art.bitmap(1, 30, 20), art::Colour{40, 40, 40});
  art::fill_all(art.bitmap(2, 5, 5), art::kWhite);
}
