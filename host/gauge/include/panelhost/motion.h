#pragma once

// The host's rules for turning element values into what is drawn.

#include <cstdint>

#include "panelhost/mouse_areas.h"  // the mouse area layout, which this header once held
#include "zt84/records.h"

namespace panelhost {

// An angle brought into [0, 360); non-finite angles read as 0.
double normalize_degrees(double degrees);

// The direction, in degrees clockwise from +x on the background (y grows downward), of a
// calibrated needle at value: linear interpolation between the directions from the pivot to the
// two rows that bracket the value, along the shorter arc; the end rows beyond the table's ends.
// Tables may run in increasing or decreasing value order. A non-finite value reads as 0.
double calibrated_angle(const zt::NonlinearityRow* rows, uint32_t count, zt::Point pivot, double value);

// A needle's turn from `previous` toward `target` limited to `limit` degrees along the shorter arc
// (limit <= 0: no limit).
double rate_limited(double previous, double target, int32_t limit);

}  // namespace panelhost
