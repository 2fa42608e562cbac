#pragma once

// The largest descriptions that the panel system takes from a module. The host refuses a gauge
// past one of them at load, and the validator reports the same records as faults; nothing a real
// gauge describes comes near them.

#include <cstddef>
#include <cstdint>

namespace zt::limit {

inline constexpr int kTreeDepth = 64;               // levels of the tree, the root's included
inline constexpr std::size_t kElements = 4096;      // elements in a gauge's tree
inline constexpr std::size_t kChildren = 1024;      // elements in one child list
inline constexpr std::size_t kFailureRows = 64;     // rows of a failure list, its key-0 row included
inline constexpr uint32_t kCalibrationRows = 4096;  // rows of a needle's calibration table
inline constexpr int32_t kIconImages = 4096;        // an icon's image_count (at least 1)
inline constexpr int32_t kChars = 4096;             // a string's char_count (at least 1)
inline constexpr int32_t kNominalWidth = 4096;      // a gauge header's nominal_width (at least 1)
inline constexpr std::size_t kAreaRows = 4096;      // rows of a mouse area list with its end row
inline constexpr int kAreaDepth = 64;               // parent areas nested

}  // namespace zt::limit
