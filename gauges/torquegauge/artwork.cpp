// Torque readout artwork: the scale runs from 0 to 70 PSI, numerals in tens; full torque is
// 44.3 PSI.

#include "engine_readout/readout_art.h"

namespace {

// Segments lit at a torque in PSI, as the bars count them (27 for each 35 PSI).
double position(double psi) { return psi * 10 * 27.0 / 350.0; }

}  // namespace

ZT84_ARTWORK(torquegauge) {
  using namespace engine_readout::artwork;
  FaceDesign face{};
  face.title = "TRQ";
  face.unit = "PSI x 10";
  static const char* const texts[] = {"0", "1", "2", "3", "4", "5", "6", "7"};
  for (int tens = 0; tens <= 7; ++tens) face.numerals.push_back({position(tens * 10.0), texts[tens]});
  face.green_from = position(0);
  face.green_to = position(37);
  face.yellow_from = position(37);
  face.yellow_to = position(44.3);
  face.red_at = position(44.3);
  face.ones_x = engine_readout::kOnesXWithDecimalPoint;
  face.decimal_point = true;
  draw_readout(art, face, engine_readout::kTorqueCoverBitmap);
}
