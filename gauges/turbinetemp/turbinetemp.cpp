// ITT readout: inter-turbine temperature in degrees Celsius, the scale running from 400 to 1200.

#include <algorithm>

#include "engine_readout/readout.h"
#include "zt84/help.h"
#include "zt84/tokens.h"

namespace {

struct Itt {
  static constexpr const char* kTitle = "Analog/Digital ITT Readout";
  static constexpr int32_t kToken = zt::token::turbine_temperature;  // degrees Rankine
  static constexpr int32_t kNominalWidth = 83;
  static constexpr uint32_t kHelpId = zt::help::turbine_temperature;
  static constexpr uint32_t kCoverBitmap = engine_readout::kIttCoverBitmap;
  static constexpr int32_t kOnesX = engine_readout::kOnesX;
  static constexpr bool kTensAlwaysLit = false;
  static constexpr bool kFlagsDigitsOnUpperChange = false;

  // Rankine to Celsius with the gauge's own factor; below freezing (and no reading) shows 0.
  static double convert(double rankine) {
    double celsius = (rankine - 491.67) * 0.555556;
    return celsius >= 0 ? celsius : 0.0;
  }

  // Segments above 400 C, about 14.8 C each. The factor lies just below 0.0675, so 800 C lights
  // 26 segments and the top of the scale 53.
  static int32_t segments(double celsius) {
    double above = celsius - 400;
    if (above <= 0) return 0;
    return zt::trunc_i32(std::min(above, 800.0) * 0.06749999915625002);
  }
  static int32_t lower_bar(double celsius) { return std::min(segments(celsius), 27); }
  static int32_t upper_bar(double celsius) { return std::max(segments(celsius) - 27, 0); }
};

}  // namespace

zt::Module zt::module = engine_readout::Readout<Itt>::module_record();
