#pragma once

// FlightGear properties and the simulator tokens they arrive on, in the panel's units and signs:
// the feed's parser is checked against this table on its own, and the whole panel fed over
// loopback is checked against it too. One value a property, so that the whole table fits in one
// datagram.

#include <iterator>
#include <numbers>
#include <span>
#include <vector>

namespace feedcases {

struct PropertyCase {
  const char* path;
  const char* text;  // as FlightGear formats it
  int token;
  double expected;
};

inline constexpr PropertyCase kPropertyCases[] = {
    {"/orientation/pitch-deg", "5.000000", 78, -5.0},   // nose up: negative
    {"/orientation/roll-deg", "-20.000000", 80, 20.0},  // left wing down: positive
    {"/orientation/heading-magnetic-deg", "-10.000000", 81, 350.0},
    {"/orientation/alpha-deg", "4.000000", 789, 4.0 * std::numbers::pi / 180.0},
    {"/instrumentation/airspeed-indicator/indicated-speed-kt", "142.500000", 61, 142.5},
    {"/instrumentation/altimeter/indicated-altitude-ft", "8500.000000", 74, 8500.0},
    {"/instrumentation/altimeter/setting-inhg", "30.120000", 75, 30.12 * 1013.25 / 29.92},  // the altimeter's scale
    {"/position/altitude-agl-ft", "1000.000000", 614, 304.8},
    {"/instrumentation/nav[0]/in-range", "1", 49, 1},
    {"/instrumentation/nav[0]/heading-needle-deflection-norm", "0.500000", 40, 63.5},
    {"/instrumentation/nav[0]/gs-in-range", "1", 44, 1},
    {"/instrumentation/nav[0]/gs-needle-deflection-norm", "0.500000", 41, -63.5},  // needle up: below the path
    {"/instrumentation/nav[0]/from-flag", "1", 43, 2},
    {"/instrumentation/nav[0]/radials/selected-deg", "270.000000", 45, 270.0},
    {"/instrumentation/nav[1]/in-range", "1", 58, 1},
    {"/instrumentation/dme/indicated-distance-nm", "12.300000", 31, 12.3},
    {"/instrumentation/dme/indicated-ground-speed-kt", "140.000000", 32, 140.0},
    {"/instrumentation/adf/in-range", "1", 20, 1},
    {"/instrumentation/adf/indicated-bearing-deg", "370.000000", 39, 10.0},
    {"/instrumentation/marker-beacon/middle", "1", 354, 2},
    {"/autopilot/settings/heading-bug-deg", "95.000000", 855, 95.0},
    {"/autopilot/settings/target-altitude-ft", "9000.000000", 109, 9000.0},
    {"/autopilot/settings/vertical-speed-fpm", "-500.000000", 120, -500.0},
    {"/engines/engine[0]/n1", "96.000000", 626, 96.0},
    {"/engines/engine[0]/itt-degf", "1200.000000", 631, 1659.67},
    {"/engines/engine[0]/oil-temperature-degf", "32.000000", 416, 491.67},
    {"/engines/engine[0]/oil-pressure-psi", "100.000000", 418, 14400.0},
    {"/controls/engines/engine[0]/condition", "0.500000", 129, 8191.5},
    {"/surface-positions/flap-pos-norm", "0.250000", 330, 4095.75},
    {"/controls/electric/battery-switch", "1", 364, 1},
    {"/controls/lighting/panel-norm", "0.300000", 10, 1},
};

// The shared table followed by a test's own rows.
inline std::vector<PropertyCase> with(std::span<const PropertyCase> own) {
  std::vector<PropertyCase> all(std::begin(kPropertyCases), std::end(kPropertyCases));
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

}  // namespace feedcases
