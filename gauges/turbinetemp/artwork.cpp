// ITT readout artwork: the scale runs from 400 to 1200 C, numerals in hundreds.

#include "engine_readout/readout_art.h"

namespace {

// Segments lit at a temperature (C), as the bars count them.
double position(double celsius) { return (celsius - 400) * 0.0675; }

}  // namespace

ZT84_ARTWORK(turbinetemp) {
  using namespace engine_readout::artwork;
  FaceDesign face{};
  face.title = "ITT";
  face.unit = "x 100 \u00B0C";
  for (int hundreds = 4; hundreds <= 12; ++hundreds) {
    static const char* const texts[] = {"4", "5", "6", "7", "8", "9", "10", "11", "12"};
    face.numerals.push_back({position(hundreds * 100.0), texts[hundreds - 4]});
  }
  face.green_from = position(400);
  face.green_to = position(800);
  face.yellow_from = position(800);
  face.yellow_to = position(840);
  face.red_at = position(840);
  face.ones_x = engine_readout::kOnesX;
  face.decimal_point = false;
  draw_readout(art, face, engine_readout::kIttCoverBitmap);
}
