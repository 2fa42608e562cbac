// Torque readout: tenths of PSI (the face carries the decimal point), 44.3 PSI at full torque.

#include <algorithm>

#include "engine_readout/readout.h"
#include "zt84/help.h"
#include "zt84/tokens.h"

namespace {

struct Torque {
  static constexpr const char* kTitle = "Analog/Digital TRQ Readout";
  static constexpr int32_t kToken = zt::token::torque;  // fraction of full torque
  static constexpr int32_t kNominalWidth = 83;
  static constexpr uint32_t kHelpId = zt::help::torque;
  static constexpr uint32_t kCoverBitmap = engine_readout::kTorqueCoverBitmap;
  static constexpr int32_t kOnesX = engine_readout::kOnesXWithDecimalPoint;
  static constexpr bool kTensAlwaysLit = true;  // at least "0.0"
  static constexpr bool kFlagsDigitsOnUpperChange = false;

  // Full torque is 443 tenths; negative torque (and no reading) shows 0, more than full shows full.
  static double convert(double fraction) {
    if (!(fraction >= 0)) return 0.0;
    return std::min(fraction, 1.0) * 443;
  }

  // 27 segments for each 35 PSI.
  static constexpr double kSegmentsPerTenth = 0.0771428571604898;
  static int32_t lower_bar(double tenths) {
    if (tenths <= 0) return 0;
    if (tenths > 349.9) return 27;
    return zt::trunc_i32(tenths * kSegmentsPerTenth);
  }
  static int32_t upper_bar(double tenths) {
    double above = tenths - 350;
    if (above <= 0) return 0;
    return zt::trunc_i32(std::min(above, 350.0) * kSegmentsPerTenth);
  }
};

}  // namespace

zt::Module zt::module = engine_readout::Readout<Torque>::module_record();
