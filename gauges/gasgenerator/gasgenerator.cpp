// NG readout: gas-generator speed in percent. The lower bar spreads 0 to 60 % over 21 segments
// and 60 to 70 % over the other 6; the upper bar covers 70 to 110 %. There is no blank cover:
// this readout stays lit whatever engine_display_blank says.

#include <algorithm>

#include "engine_readout/readout.h"
#include "zt84/help.h"
#include "zt84/tokens.h"

namespace {

struct GasGenerator {
  static constexpr const char* kTitle = "Analog/Digital NG Readout";
  static constexpr int32_t kToken = zt::token::gas_generator_speed;  // percent
  static constexpr int32_t kNominalWidth = 100;
  static constexpr uint32_t kHelpId = zt::help::gas_generator;
  static constexpr uint32_t kCoverBitmap = 0;
  static constexpr int32_t kOnesX = engine_readout::kOnesX;
  static constexpr bool kTensAlwaysLit = false;
  // The digits are redrawn whenever the upper bar changes.
  static constexpr bool kFlagsDigitsOnUpperChange = true;

  // A negative speed (and no reading) shows 0.
  static double convert(double percent) { return percent >= 0 ? percent : 0.0; }

  static int32_t lower_bar(double percent) {
    double b = 10 * percent;
    if (b <= 0) return 0;
    if (b >= 700) return 27;
    if (b <= 600) return zt::trunc_i32(b * 0.034999999999999996);
    return 21 + zt::trunc_i32((b - 600) * 0.06);
  }
  static int32_t upper_bar(double percent) {
    double c = 10 * percent - 700;
    if (c <= 0) return 0;
    return zt::trunc_i32(std::min(c, 400.0) * 0.0675);
  }
};

}  // namespace

zt::Module zt::module = engine_readout::Readout<GasGenerator>::module_record();
