// NG readout artwork: 0 to 70 % on the lower half of the scale (0 to 60 % compressed into 21
// segments), 70 to 110 % on the upper half; numerals in tens of percent.

#include <iterator>

#include "engine_readout/readout_art.h"

namespace {

// Segments lit at a speed in percent, as the bars count them.
double position(double percent) {
  double b = percent * 10;
  if (b <= 600) return b * 0.035;
  if (b <= 700) return 21 + (b - 600) * 0.06;
  return 27 + (b - 700) * 0.0675;
}

}  // namespace

ZT84_ARTWORK(gasgenerator) {
  using namespace engine_readout::artwork;
  FaceDesign face{};
  face.title = "NG";
  face.unit = "%RPMx10";
  const Numeral numerals[] = {{position(0), "0"},  {position(20), "2"}, {position(40), "4"},
                              {position(60), "6"}, {position(70), "7"}, {position(80), "8"},
                              {position(90), "9"}, {position(100), "10"}, {position(110), "11"}};
  face.numerals.assign(std::begin(numerals), std::end(numerals));
  face.green_from = position(52);
  face.green_to = position(101.5);
  face.yellow_from = position(101.5);
  face.yellow_to = position(104);
  face.red_at = position(104);
  face.ones_x = engine_readout::kOnesX;
  face.decimal_point = false;
  draw_readout(art, face, 0);
}
