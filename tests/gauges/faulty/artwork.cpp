/*
 * Registers one drawing function under each planted-fault variant: background bitmap 1 (60 by 40),
 * needle bitmap 2 (12 by 2), and icon images 10, 13 and 16, whose red channels 0, 80 and 160 tell
 * them apart.
 */
#include "art.h"

namespace {
void faulty(art::Artwork& art) {
  art::fill_all(art.bitmap(1, 60, 40), art::Colour{30, 30, 60});
  art::fill_all(art.bitmap(2, 12, 2), art::kWhite);
  for (int k = 0; k < 3; ++k) art::fill_all(art.bitmap(10 + 3 * k, 8, 8), art::Colour{80.0 * k, 200, 0});
}
}  // namespace

static const art::Register textoverflow("fault_textoverflow", &faulty);
static const art::Register allocates("fault_allocates", &faulty);
static const art::Register nanangle("fault_nanangle", &faulty);
static const art::Register openmouse("fault_openmouse", &faulty);
static const art::Register missingbitmap("fault_missingbitmap", &faulty);
static const art::Register crashvalue("fault_crashvalue", &faulty);
static const art::Register leftmapping("fault_leftmapping", &faulty);
