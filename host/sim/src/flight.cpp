// The stand-in's models: a small deterministic flight model, the engine, and the radio
// navigation. Everything moves by first-order lags and rate limits at a fixed step; no
// randomness, no wall clock.

#include <algorithm>
#include <cmath>
#include <optional>

#include "panelhost/sim.h"

namespace panelhost::sim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFeetPerNm = 6076.12;
constexpr double kFpmPerKnot = 101.27;  // one knot in feet per minute

double rad(double deg) { return deg * kPi / 180.0; }
double deg(double r) { return r * 180.0 / kPi; }
// std::fmod keeps the sign of its argument, so -90 stays -90 and becomes 270 here; the result lies
// in 0..360.
double wrap360(double d) {
  d = std::fmod(d, 360.0);
  return d < 0 ? d + 360.0 : d;
}
// Gives a signed difference in -180..180, e.g. 270 becomes -90.
double wrap180(double d) {
  d = wrap360(d);
  return d > 180.0 ? d - 360.0 : d;
}
// Moves v toward target by a first-order lag of time constant tau.
double lag(double v, double target, double tau, double dt) { return v + (target - v) * std::min(1.0, dt / tau); }
// Moves v toward target by at most rate x dt.
double slew(double v, double target, double rate, double dt) {
  // The change is clamped to one step, so v never overshoots: flaps moving 16383/10 per second at
  // dt 0.1 change by at most 163.83.
  double step = rate * dt;
  return v + std::clamp(target - v, -step, step);
}

// atan2 of east over north measures clockwise from north, so a target due east (dx 1, dy 0) gives
// 90.
double bearing_to(double fx, double fy, double tx, double ty) { return wrap360(deg(std::atan2(tx - fx, ty - fy))); }
double distance(double fx, double fy, double tx, double ty) { return std::hypot(tx - fx, ty - fy); }

// The lever's two ranges give two fractions, each clamped, so at most one is nonzero: 16383 gives
// power 1, and -2529 gives reverse 1.
double power_fraction(const SimState& s) { return std::clamp(s.power_lever / 16383.0, 0.0, 1.0); }
double reverse_fraction(const SimState& s) { return std::clamp(s.power_lever / kPowerLeverReverse, 0.0, 1.0); }
bool fuel_to_engine(const SimState& s) {
  // Fuel reaches the engine with the valve open, the condition lever above 1000 and fuel left in
  // either tank.
  return s.fuel_valve != 0 && s.condition_lever > 1000 && (s.fuel_left_pct > 0 || s.fuel_right_pct > 0);
}

void advance_torque(SimState& s, bool running, double dt) {
  // For example, running at full power gives 0.06 + 0.84 = 0.90, idle gives 0.06 and full reverse
  // 0.31; torque lags toward it with a 1.5 s constant.
  double torque_target = running ? 0.06 + 0.84 * power_fraction(s) + 0.25 * reverse_fraction(s) : 0.0;
  s.torque = lag(s.torque, torque_target, 1.5, dt);
}

void advance_engine(SimState& s, double dt) {
  double pf = power_fraction(s), rf = reverse_fraction(s);
  bool fuel = fuel_to_engine(s);
  bool lit = fuel && s.ng_pct >= 12.0;
  double idle = 52.0 + 13.0 * std::clamp(s.condition_lever / 16383.0, 0.0, 1.0);
  // The starter adds 2 % a second only while the bus is powered, so from zero Ng reaches 50 in 25
  // s.
  if (fuel && s.ng_pct < 50.0 && bus_powered(s)) {
    s.ng_pct = std::min(50.0, s.ng_pct + 2.0 * dt);  // the starter, then light-off at 12 %
    // Lifts Ng just past 50 so a strict comparison with 50, such as the demo's "when ng > 50", is
    // met.
    if (s.ng_pct >= 50.0) s.ng_pct = 50.0001;
  } else if (fuel && s.ng_pct >= 50.0) {
    // Idle runs from 52 (condition 0) to 65 (condition 16383); at condition 8200 it is about 58.5.
    // Full power raises the target to 101, and reverse adds up to 15.
    s.ng_pct = lag(s.ng_pct, idle + (101.0 - idle) * pf + 15.0 * rf, 2.5, dt);
  } else {
    // Without fuel, or with the starter unpowered, Ng decays with a 6 s constant and snaps to
    // exactly 0 below 0.05.
    s.ng_pct = lag(s.ng_pct, 0.0, 6.0, dt);
    if (s.ng_pct < 0.05) s.ng_pct = 0.0;
  }
  bool running = engine_running(s) && fuel;
  // Light-off without a running engine targets 740, approached faster (3 s) than the running range
  // of 480 to 900.
  double itt_target = running ? 480.0 + 300.0 * pf + 120.0 * rf : lit ? 740.0 : 15.0;
  s.itt_c = lag(s.itt_c, itt_target, lit && !running ? 3.0 : 5.0, dt);
  advance_torque(s, running, dt);
  // Oil warms with a 45 s constant while running and cools over 400 s.
  s.oil_temp_c = lag(s.oil_temp_c, running ? 62.0 + 18.0 * pf : 15.0, running ? 45.0 : 400.0, dt);
  // Pressure grows with Ng up to 50 %: at Ng 25 it is half of 88 + 18 × power.
  s.oil_press_psi = lag(s.oil_press_psi, s.ng_pct >= 12.0 ? std::min(1.0, s.ng_pct / 50.0) * (88.0 + 18.0 * pf) : 0.0, 2.0, dt);
  if (running || lit) {
    double pounds_per_hour = 140.0 + 360.0 * pf;
    // Burn is split over two tanks of 260 lb, 2.6 lb per percent: at 140 lb/h each tank loses
    // about 26.9 % an hour.
    double percent_each = pounds_per_hour / 3600.0 * dt / 2.0 / 2.6;  // 260 lb a tank
    s.fuel_left_pct = std::max(0.0, s.fuel_left_pct - percent_each);
    s.fuel_right_pct = std::max(0.0, s.fuel_right_pct - percent_each);
  }
}

// The heading that the lateral mode wants, or nothing (wings level).
std::optional<double> desired_heading(SimState& s) {
  // A non-const state is taken because the GPS case sequences the active waypoint here.
  switch (s.lateral) {
    case Lateral::heading:
      return s.heading_bug;
    case Lateral::localizer: {
      double to_station = bearing_to(s.x_nm, s.y_nm, s.nav1.x_nm, s.nav1.y_nm);
      double off = wrap180(to_station - s.nav1.course);
      // Intercept angle is four times the bearing offset, capped at 30 degrees: a station 5
      // degrees off course gives course + 20.
      return wrap360(s.nav1.course + std::clamp(off * 4.0, -30.0, 30.0));
    }
    case Lateral::gps: {
      // An index outside the route steers nothing, as wings level.
      if (s.active_waypoint < 0 || s.active_waypoint >= static_cast<int>(s.route.size())) return std::nullopt;
      const Waypoint& w = s.route[static_cast<std::size_t>(s.active_waypoint)];
      // Within 0.6 nm the next waypoint becomes active, but the last one stays active and is flown
      // to; the demo's "when waypoint >= 2" relies on this.
      if (distance(s.x_nm, s.y_nm, w.x_nm, w.y_nm) < 0.6 && s.active_waypoint + 1 < static_cast<int>(s.route.size()))
        ++s.active_waypoint;
      // Taken again because the increment may have changed the waypoint.
      const Waypoint& a = s.route[static_cast<std::size_t>(s.active_waypoint)];
      return bearing_to(s.x_nm, s.y_nm, a.x_nm, a.y_nm);
    }
    case Lateral::wings_level:
      break;
  }
  return std::nullopt;
}

double target_vs(SimState& s) {
  double agl = s.altitude_ft - s.field_elevation_ft;
  // The altitude selector's capture: while armed, within the band the altitude is held.
  if (s.altitude_armed && s.vertical != Vertical::glide_slope && s.vertical != Vertical::altitude &&
      std::abs(s.selected_altitude - s.altitude_ft) < std::max(150.0, std::abs(s.vs_fpm) / 5.0)) {
    // The band is max(150, |vs|/5): climbing at 1500 fpm, capture starts 300 ft short. Disarming
    // makes the capture happen once.
    s.vertical = Vertical::altitude;
    s.altitude_armed = false;
  }
  switch (s.vertical) {
    case Vertical::altitude:
      // 5 fpm per foot of error: 100 ft below the selected altitude gives +500 fpm, capped at
      // 1500.
      return std::clamp((s.selected_altitude - s.altitude_ft) * 5.0, -1500.0, 1500.0);
    case Vertical::vertical_speed:
      return s.selected_vs;
    case Vertical::climb:
      // Below 100 kt the climb loses 6 fpm per knot under 150: power 0.95 at 90 kt gives 1665 -
      // 360 = 1305 fpm.
      return 1000.0 + 700.0 * power_fraction(s) - 6.0 * std::max(0.0, 150.0 - s.ias_kt) * (s.ias_kt < 100 ? 1 : 0);
    case Vertical::glide_slope: {
      // The descent rate that keeps the path: at 100 kt and 3 degrees, 100 × 101.27 × tan 3° is
      // about -531 fpm.
      double path = -s.radio.ground_speed_kt * kFpmPerKnot * std::tan(rad(s.nav1.glide_slope_deg));
      if (agl < 30.0) return -250.0;  // the flare
      // A positive deviation means above the path, so each unit adds 4 fpm of descent.
      return path - 4.0 * s.radio.gs_deviation;
    }
    case Vertical::pitch:
      break;
  }
  return s.ias_kt * kFpmPerKnot * std::sin(rad(s.target_pitch - 3.0));
}

void advance_flight(SimState& s, double dt) {
  double pf = power_fraction(s), rf = reverse_fraction(s);
  // Taken before this step's flap movement.
  double flap_fraction = s.flaps / 16383.0;
  // Flaps travel full range in 10 s; the lever's 16384 is clamped to 16383.
  s.flaps = slew(s.flaps, std::min(s.flap_lever, 16383.0), 16383.0 / 10.0, dt);
  double thrust = s.torque;

  if (s.on_ground) {
    // Thrust less quadratic drag; below 5 % power braking is applied, stronger with reverse.
    double accel = 9.0 * thrust - 0.00018 * s.ias_kt * s.ias_kt - (pf < 0.05 ? 4.0 + 3.0 * rf : 0.4);
    s.ias_kt = std::max(0.0, s.ias_kt + accel * dt);
    s.bank_deg = slew(s.bank_deg, 0.0, 5.0, dt);
    // Rotation needs a vertical mode other than pitch, 80 kt and torque above 0.5; lift-off
    // follows at 92 kt.
    bool rotating = s.vertical != Vertical::pitch && s.ias_kt >= 80.0 && thrust > 0.5;
    s.pitch_deg = slew(s.pitch_deg, rotating ? 8.0 : 0.0, 3.0, dt);
    s.vs_fpm = 0.0;
    s.angle_of_attack_rad = rad(s.pitch_deg);
    if (rotating && s.ias_kt >= 92.0) s.on_ground = false;
  } else {
    // Speed settles where thrust meets drag; climbing costs speed, descending gains it.
    double equilibrium = 70.0 + 175.0 * thrust - 30.0 * flap_fraction - s.vs_fpm / 40.0;
    // Speed lags toward the equilibrium with a 12 s constant, never toward a negative speed.
    s.ias_kt = lag(s.ias_kt, std::max(equilibrium, 0.0), 12.0, dt);
    double vs_wanted = target_vs(s);
    // Below 85 kt the aircraft descends at least 200 fpm whatever the mode wants.
    if (s.ias_kt < 85.0) vs_wanted = std::min(vs_wanted, -200.0);  // too slow to climb
    // Vertical speed changes at most 500 fpm per second.
    s.vs_fpm = slew(s.vs_fpm, vs_wanted, 500.0, dt);
    // Angle of attack is 2 degrees at 120 kt, 0.07 more per knot slower, and 1.5 less with full
    // flaps, within 0..12.
    double aoa = std::clamp(2.0 + (120.0 - s.ias_kt) * 0.07 - 1.5 * flap_fraction, 0.0, 12.0);
    // The flight-path angle from vertical speed over airspeed; speed is floored at 40 kt and the
    // sine kept within ±0.5, so ±30 degrees.
    double path = deg(std::asin(std::clamp(s.vs_fpm / (std::max(s.ias_kt, 40.0) * kFpmPerKnot), -0.5, 0.5)));
    s.target_pitch = aoa + path;
    s.pitch_deg = slew(s.pitch_deg, s.target_pitch, 3.0, dt);
    s.angle_of_attack_rad = rad(aoa);
    std::optional<double> want = desired_heading(s);
    // 1.5 degrees of bank per degree of heading error, at most 25.
    double bank_wanted = want ? std::clamp(wrap180(*want - s.heading_deg) * 1.5, -25.0, 25.0) : 0.0;
    s.bank_deg = slew(s.bank_deg, bank_wanted, 6.0, dt);
    double tas = s.ias_kt * (1.0 + s.altitude_ft / 1000.0 * 0.02);
    // Turn rate is 1091 × tan(bank) / tas degrees a second: 25 degrees of bank at 120 kt turns
    // about 4.2 degrees a second.
    s.heading_deg = wrap360(s.heading_deg + 1091.0 * std::tan(rad(s.bank_deg)) / std::max(tas, 60.0) * dt);
  }
  double tas = s.ias_kt * (1.0 + s.altitude_ft / 1000.0 * 0.02);
  // True airspeed in knots × seconds / 3600 gives nautical miles; sine gives east and cosine
  // north.
  s.x_nm += tas * std::sin(rad(s.heading_deg)) * dt / 3600.0;
  s.y_nm += tas * std::cos(rad(s.heading_deg)) * dt / 3600.0;
  s.altitude_ft += s.vs_fpm * dt / 60.0;
  // Touch-down only when descending in the air; the modes reset, so a new take-off needs a
  // vertical mode set again before it can rotate.
  if (!s.on_ground && s.vs_fpm < 0.0 && s.altitude_ft <= s.field_elevation_ft) {  // touch-down
    s.altitude_ft = s.field_elevation_ft;
    s.on_ground = true;
    s.vs_fpm = 0.0;
    s.lateral = Lateral::wings_level;
    s.vertical = Vertical::pitch;
  }
  // On the ground the altitude stays pinned to the field.
  if (s.on_ground) s.altitude_ft = s.field_elevation_ft;
}

}  // namespace

void update_radio(SimState& s) {
  SimState::Radio& r = s.radio;
  // Every receiver needs both the bus and the avionics switch.
  bool powered = bus_powered(s) && s.avionics;
  double tas = s.ias_kt * (1.0 + s.altitude_ft / 1000.0 * 0.02);
  // Ground speed equals true airspeed: the model has no wind.
  r.ground_speed_kt = tas;

  auto relative = [&](const Station& st) { return wrap360(bearing_to(s.x_nm, s.y_nm, st.x_nm, st.y_nm) - s.heading_deg); };
  double d1 = distance(s.x_nm, s.y_nm, s.nav1.x_nm, s.nav1.y_nm);
  double d2 = distance(s.x_nm, s.y_nm, s.nav2.x_nm, s.nav2.y_nm);
  // An ILS is received within 25 nm, a VOR within 60.
  r.nav1_signal = powered && d1 < (s.nav1.ils ? 25.0 : 60.0);
  r.nav2_signal = powered && d2 < 60.0;
  r.adf1_signal = powered && distance(s.x_nm, s.y_nm, s.adf1.x_nm, s.adf1.y_nm) < 50.0;
  r.adf2_signal = powered && distance(s.x_nm, s.y_nm, s.adf2.x_nm, s.adf2.y_nm) < 50.0;
  double height_nm = (s.altitude_ft - s.field_elevation_ft) / kFeetPerNm;
  // Slant range, with the height above the field converted to nautical miles.
  r.dme1_nm = r.nav1_signal ? std::hypot(d1, height_nm) : 0.0;
  r.dme1_kt = r.nav1_signal ? r.ground_speed_kt : 0.0;
  r.dme2_nm = r.nav2_signal ? std::hypot(d2, height_nm) : 0.0;
  // Without a signal, each relative bearing reads 90.
  r.vor1_relative = r.nav1_signal ? relative(s.nav1) : 90.0;
  r.vor2_relative = r.nav2_signal ? relative(s.nav2) : 90.0;
  r.adf1_relative = r.adf1_signal ? relative(s.adf1) : 90.0;
  r.adf2_relative = r.adf2_signal ? relative(s.adf2) : 90.0;

  // NAV 1: a localizer (full scale 2.5 degrees) or a VOR (10 degrees), against the course set.
  double to_station = bearing_to(s.x_nm, s.y_nm, s.nav1.x_nm, s.nav1.y_nm);
  // An ILS flies its own course; a VOR uses the selected course.
  double course = s.nav1.ils ? s.nav1.course : s.course;
  double off = wrap180(to_station - course);
  bool to = std::abs(off) <= 90.0;
  // On the FROM side the offset is taken against the reciprocal course: 100 becomes -80, and its
  // sign is reversed below.
  if (!to) off = wrap180(off + 180.0);
  double full_scale = s.nav1.ils ? 2.5 : 10.0;
  // For example, 1.25 degrees off a localizer gives 1.25 / 2.5 × 127 = 63.5.
  r.nav1_deviation = r.nav1_signal ? std::clamp(off / full_scale * 127.0, -127.0, 127.0) * (to ? 1.0 : -1.0) : 0.0;
  r.to_from = r.nav1_signal ? (to ? 1 : 2) : 0;

  // The glide slope, from its antenna 1000 ft beyond the threshold.
  r.gs_valid = false;
  r.gs_deviation = 0.0;
  // The glide slope is only received from an ILS on the TO side.
  if (s.nav1.ils && r.nav1_signal && to) {
    double ax = s.nav1.threshold_x_nm + std::sin(rad(s.nav1.course)) * 1000.0 / kFeetPerNm;
    double ay = s.nav1.threshold_y_nm + std::cos(rad(s.nav1.course)) * 1000.0 / kFeetPerNm;
    double along = distance(s.x_nm, s.y_nm, ax, ay);
    double ahead = wrap180(bearing_to(s.x_nm, s.y_nm, ax, ay) - s.nav1.course);
    // Valid within 12 nm of the antenna and 30 degrees of the course.
    if (along < 12.0 && std::abs(ahead) < 30.0) {
      r.gs_valid = true;
      // Elevation angle seen from the antenna; the distance is floored at 1 ft so the angle stays
      // defined over it.
      double angle = deg(std::atan2(s.altitude_ft - s.field_elevation_ft, std::max(along * kFeetPerNm, 1.0)));
      // Full scale is 0.7 degrees: 3.35 degrees on a 3-degree path gives +63.5.
      r.gs_deviation = std::clamp((angle - s.nav1.glide_slope_deg) / 0.7 * 127.0, -127.0, 127.0);
    }
  }

  // Marker beacons on the approach: outer 4.5 nm, middle 0.6 nm, inner 0.2 nm before the threshold.
  r.marker = 0;
  if (s.nav1.ils && powered) {
    const double at[3] = {4.5, 0.6, 0.2};
    const double radius[3] = {0.35, 0.2, 0.1};
    double back = rad(s.nav1.course + 180.0);
    // Markers are checked outer to inner and the last match wins; on the ground none is heard.
    for (int i = 0; i < 3; ++i) {
      double mx = s.nav1.threshold_x_nm + std::sin(back) * at[i];
      double my = s.nav1.threshold_y_nm + std::cos(back) * at[i];
      if (distance(s.x_nm, s.y_nm, mx, my) < radius[i] && !s.on_ground) r.marker = i + 1;
    }
  }

  // The GPS leg.
  if (s.active_waypoint >= 0 && s.active_waypoint < static_cast<int>(s.route.size())) {
    const Waypoint& w = s.route[static_cast<std::size_t>(s.active_waypoint)];
    r.waypoint_bearing = bearing_to(s.x_nm, s.y_nm, w.x_nm, w.y_nm);
    r.waypoint_distance_nm = distance(s.x_nm, s.y_nm, w.x_nm, w.y_nm);
  } else {
    // With no active waypoint both values read 0.
    r.waypoint_bearing = 0;
    r.waypoint_distance_nm = 0;
  }
}

void advance_unpublished(SimState& s, double dt) {
  // !(dt > 0) also rejects NaN, as well as zero and negative steps.
  if (!(dt > 0.0)) return;
  s.time += dt;
  advance_torque(s, engine_running(s), dt);
}

void advance(SimState& s, double dt) {
  if (!(dt > 0.0)) return;
  s.time += dt;
  // The engine runs first so this step's torque is the flight model's thrust; the radio then
  // follows the new position.
  advance_engine(s, dt);
  advance_flight(s, dt);
  update_radio(s);
}

void set_up_world(SimState& s) {
  // The field: runway 27, 1 nm long, from x = 1 (threshold 27, east end) to x = 0; elevation 500 ft.
  s.field_elevation_ft = 500;
  s.altitude_ft = 500;
  s.x_nm = 1.0;
  s.y_nm = 0.0;
  s.heading_deg = 270;
  // Fields in declaration order: ident, x, y, course, ILS, slope, threshold x and y. The localizer
  // stands at x -0.1, west of the runway, and the threshold at x 1.
  s.nav1 = {"IZT", -0.1, 0.0, 270.0, true, 3.0, 1.0, 0.0};
  s.nav2 = {"ZTV", -3.0, 9.0, 0.0, false, 3.0, 0.0, 0.0};
  s.adf1 = {"ZT", 6.0, 0.0, 0.0, false, 3.0, 0.0, 0.0};
  s.adf2 = {"NDB", -8.0, -4.0, 0.0, false, 3.0, 0.0, 0.0};
  s.route = {{"ALPHA", -2.0, 6.0}, {"BRAVO", 6.0, 8.0}, {"CHARL", 10.0, 3.5}};
  s.heading_bug = 270;
  s.course = 270;
  // Makes the radio outputs valid before the first step.
  update_radio(s);
}

}  // namespace panelhost::sim
