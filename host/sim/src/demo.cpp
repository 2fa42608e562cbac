// The built-in demo flight: engine start, take-off from runway 27, a climb that the altitude
// selector captures, turns on the heading bug, a GPS leg, a descent and an ILS approach down to
// decision height and a landing; the panel lights come on at dusk.

#include "panelhost/scenario.h"

namespace panelhost::sim {

// The demo as scenario text, parsed by demo_scenario() under the file name "demo". Flight tests
// only the next unfired line, so each "when" waits for every line above it. Several lines with the
// same condition, such as the six under "when vs < 300", therefore fire in one step, one after
// another. "when ng > 50" can be met because the engine model lifts Ng just past 50 when the
// starter finishes.
const char* demo_scenario_text() {
  // The raw string keeps the '#' comments, which parse_scenario strips. The touch-down resets the
  // modes to wings level and pitch, so the landing lines steer nothing and only cut power and
  // raise the flaps. "end" stops the flight after the taxi phase.
  return R"(# ZT-84 demo flight (panelhost fly). Times are m:ss since the start; a line waits for the one before it.
0:00   phase Before start
0:00   set decision_height 200
0:00   set nav_source 1
0:00   set bearing1 1
0:00   set bearing2 0
0:00   set speed_index 95
0:03   event BATTERY_TOGGLE                # battery on (the overhead BAT switch)
0:05   event AVIONICS_TOGGLE               # avionics
0:07   phase Engine start
0:07   event FUEL_CUTOFF_SET 16383         # fuel on
0:08   event CONDITION_LEVER_SET 8200      # condition lever to ground idle
when ng > 50    event GENERATOR_1_TOGGLE   # generator 1 on line
0:36   switch generator2 on
0:38   switch lamp_test on
0:40   switch lamp_test off
0:42   event CONDITION_LEVER_SET 16383     # condition lever to flight idle
0:44   set selected_altitude 3000
0:44   switch altitude_arm on
0:45   set heading_bug 270
0:45   event FLAPS_DOWN_NOTCH              # flaps 15
0:46   switch flight_director on
0:50   phase Take-off
0:50   lateral heading
0:50   vertical climb
0:50   set power 95
when agl > 400   phase Climb
when agl > 400   event FLAPS_UP_NOTCH      # flaps up
when agl > 800   set heading_bug 330
when agl > 1200  set heading_bug 20
when agl > 2000  phase Altitude capture
when vs < 300    set power 70
when vs < 300    phase Cruise, GPS leg
when vs < 300    set nav_source 3
when vs < 300    set bearing1 2
when vs < 300    set waypoint 0
when vs < 300    lateral gps
when waypoint >= 2  phase Descent
when waypoint >= 2  set selected_altitude 2000
when waypoint >= 2  switch altitude_arm on
when waypoint >= 2  set selected_vs -700
when waypoint >= 2  vertical vs
when waypoint >= 2  set power 45
when waypoint_distance < 0.8  set heading_bug 215
when waypoint_distance < 0.8  lateral heading
when waypoint_distance < 0.8  set nav_source 1
when waypoint_distance < 0.8  set bearing1 1
when waypoint_distance < 0.8  set waypoint -1
when waypoint_distance < 0.8  phase Intercept
when waypoint_distance < 0.8  switch panel_lights on        # dusk
when localizer > -100  phase ILS approach
when localizer > -100  lateral localizer
when localizer > -100  event FLAPS_DOWN_NOTCH # flaps 15
when glide_slope > -5  vertical glide_slope
when glide_slope > -5  event FLAPS_DOWN_NOTCH # flaps 30
when glide_slope > -5  set power 25
when agl < 300   phase Decision height
when agl < 60    set power 0
when on_ground > 0.5  phase Landing
when ias < 40    set power 0
when ias < 40    event FLAPS_UP_NOTCH
when ias < 1     phase Taxi
when ias < 1     end
)";
}

}  // namespace panelhost::sim
