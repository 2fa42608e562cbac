/*
 * Registers one drawing function under the name of each bad-module and hostile variant, so every
 * variant gets the same artwork: bitmap 1, 20 by 20 in grey (40, 40, 40), and bitmap 2, 4 by 4 in
 * white.
 */
#include "art.h"

namespace {
// Only ids 1 and 2 are drawn here. The missingbitmap and areasnobackground variants name bitmap
// 77, which this function never draws.
void plain(art::Artwork& art) {
  art::fill_all(art.bitmap(1, 20, 20), art::Colour{40, 40, 40});
  art::fill_all(art.bitmap(2, 4, 4), art::kWhite);
}
}  // namespace

static const art::Register badversion("badversion", &plain);
static const art::Register nullelements("nullelements", &plain);
static const art::Register looping("looping", &plain);
static const art::Register deepnest("deepnest", &plain);
static const art::Register missingbitmap("missingbitmap", &plain);
static const art::Register areasnobackground("areasnobackground", &plain);
static const art::Register areasnosize("areasnosize", &plain);
static const art::Register hostile_exit("hostile_exit", &plain);
static const art::Register hostile_headerptr("hostile_headerptr", &plain);
static const art::Register hostile_elementptr("hostile_elementptr", &plain);
static const art::Register hostile_childptr("hostile_childptr", &plain);
static const art::Register hostile_titleptr("hostile_titleptr", &plain);
static const art::Register hostile_routineptr("hostile_routineptr", &plain);
static const art::Register hostile_callbackptr("hostile_callbackptr", &plain);
static const art::Register hostile_abort("hostile_abort", &plain);
static const art::Register hostile_fault("hostile_fault", &plain);
static const art::Register hostile_hang("hostile_hang", &plain);
static const art::Register hostile_stuck("hostile_stuck", &plain);
static const art::Register hostile_fork("hostile_fork", &plain);
