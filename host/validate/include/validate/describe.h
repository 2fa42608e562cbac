#pragma once

// `panelhost describe`: a gauge's static description as JSON, with stable field names (docs/panelhost.md
// lists them).

#include <nlohmann/json.hpp>

#include "panelhost/host.h"

namespace panelhost::validate {

// The description of an installed gauge: header, element records in drawing order with every
// field a description gives, the bitmaps found, and the mouse area rows.
nlohmann::json describe(const Gauge& gauge);

}  // namespace panelhost::validate
