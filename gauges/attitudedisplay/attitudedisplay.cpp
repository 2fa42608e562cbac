// Electronic attitude director indicator: the upper screen of the electronic flight instruments.
// Attitude sphere, heading scale on the horizon with selected-heading and course marks,
// flight-director command wedge, rising runway, roll scale, radio altitude with decision-height
// alerting, deviation and speed pointers, annunciations and two readouts. The gauge takes no
// clicks.

#include <cstdio>
#include <cstring>

#include "zt84/help.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;

// ---- simulator variables ------------------------------------------------------------------------

// Read by the routines and callbacks, each refreshed just before it is read.
ModuleVariable lateral_deviation = variable(token::nav1_deviation);
ModuleVariable lateral_valid = variable(token::nav1_signal);
ModuleVariable pitch = variable(token::pitch);
ModuleVariable bank = variable(token::bank);
ModuleVariable runway_enable = variable(token::approach_engaged);
ModuleVariable reference_speed = variable(token::speed_index);
ModuleVariable director_on = variable(token::flight_director);

// Looks the variable up before returning its value, so each caller reads the simulator's present
// value and not the one left by an earlier lookup; command_pitch, command_roll, runway_y and
// speed_pointer each call it inside their callbacks.
double refreshed(ModuleVariable& variable) {
  lookup(variable);
  return variable.value;
}

// Used for the validity and enable variables, so any value other than zero, including a negative
// one, counts as set.
bool non_zero(double v) { return v != 0.0; }  // NaN counts as non-zero

// ---- static state -------------------------------------------------------------------------------

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLightRed = 0x5050FF;
constexpr uint32_t kYellow = 0x00FFFF;

// radio_altitude_label returns this state as the RA label's image index; the artwork's RA bitmaps
// run blank, white, red, yellow, so kRaAtMinimums shows the red label and kRaApproaching the
// yellow one, matching the readout colours chosen in radio_altitude_text.
enum RadioAltitudeState { kRaBlank = 0, kRaNormal = 1, kRaAtMinimums = 2, kRaApproaching = 3 };
// decision_height_label returns this as the DH label's image index; the artwork's DH bitmaps run
// blank, red, white, so kDhAlert shows red and kDhNormal white.
enum DecisionHeightState { kDhBlank = 0, kDhAlert = 1, kDhNormal = 2 };

// Written by the heading scale's callback and read by from_current_heading for both marks; in the
// chain the heading scale (3) comes before the selected-heading mark (4) and the course mark (5).
double current_heading = 0;
// Set by glide_slope_scale; glide_slope_pointer reads it in the same element update, and
// before_update reads it in the next frame to decide the runway.
int glide_slope_flag = 0;
int fast_slow_flag = 0;
// Set only in before_update, so runway_x and runway_y see the runway's visibility for this frame
// and return fixed offsets while it is hidden.
int runway_flag = 0;
// Set by radio_altitude_text and read by decision_height_text and radio_altitude_label; the RA
// readout (9) comes before the DH readout (11) and both labels in the chain.
int radio_altitude_state = kRaBlank;
int decision_height_state = kDhBlank;
// The whole numbers the readouts last wrote; they start, and start again at each install, at
// numbers no input takes, so that the first frame writes every readout.
constexpr int32_t kNoHeading = 361;
// Also restored whenever the radio altitude blanks, so the decision-height text is written again
// when the readout comes back.
constexpr int32_t kNoDecisionHeight = -10000;
int32_t last_selected_heading = kNoHeading;
int32_t last_course = kNoHeading;
int32_t last_decision_height = kNoDecisionHeight;

// ---- callbacks ----------------------------------------------------------------------------------

double ZT84_CALL heading_scale(ModuleVariable* v);
double ZT84_CALL selected_heading_mark(ModuleVariable* v);
double ZT84_CALL course_mark(ModuleVariable* v);
double ZT84_CALL runway_x(ModuleVariable* v);
double ZT84_CALL runway_y(ModuleVariable* v);
double ZT84_CALL command_pitch(ModuleVariable* v);
double ZT84_CALL command_roll(ModuleVariable* v);
double ZT84_CALL radio_altitude_text(double value);
double ZT84_CALL radio_altitude_label(ModuleVariable* v);
double ZT84_CALL decision_height_text(double value);
double ZT84_CALL decision_height_label(ModuleVariable* v);
double ZT84_CALL to_from(ModuleVariable* v);
double ZT84_CALL lateral_pointer(ModuleVariable* v);
double ZT84_CALL glide_slope_scale(ModuleVariable* v);
double ZT84_CALL glide_slope_pointer(ModuleVariable* v);
double ZT84_CALL fast_slow_scale(ModuleVariable* v);
double ZT84_CALL speed_pointer(ModuleVariable* v);
double ZT84_CALL angle_pointer(ModuleVariable* v);
double ZT84_CALL marker(ModuleVariable* v);
double ZT84_CALL navigation_source(ModuleVariable* v);
double ZT84_CALL course_text(double value);
double ZT84_CALL heading_text(double value);

// ---- element tree: one chain, listed from its last element back to the background ---------------

const FailureRow failures_a[] = {{failure::electrical, kFailHide, 0}, {failure::avionics, kFailHide, 0}, {failure::attitude, kFailFreeze, 0}, {0, 0, 0}};
const FailureRow failures_b[] = {{failure::electrical, kFailHide, 0}, {failure::avionics, kFailHide, 0}, {failure::nav_receiver, kFailHide, 0}, {0, 0, 0}};

// An empty variable, used for the slider and sprite axes that do not move.
constexpr ModuleVariable kNone = variable();
// Sprites pivot on the face centre and are cut by the 256 x 256 mask window whose top-left is at
// (22, 22), as the artwork lays them out.
constexpr Point kFaceCentre = {150, 150};
constexpr Point kWindow = {22, 22};

// Every readout uses the same bitmap id, failure table, flags and font; only position, variable,
// callback, box, width in characters and colour differ.
constexpr StringElement readout(Point position, ElementHeader* const* next, int32_t token, StringCallback callback,
                                Point box, int32_t chars, uint32_t colour) {
  return string_element(element_header(kString, 0xFFFFFFFF, position, {0, 0}, next, failures_a, 0x7), variable(token),
                        callback, box, colour, {"Quartz", 501}, chars);
}

constexpr IconElement icon(uint32_t id, Point position, ElementHeader* const* next, const FailureRow* failures,
                           uint32_t flags, int32_t token, ElementCallback callback, int32_t images) {
  return icon_element(element_header(kIcon, id, position, {0, 0}, next, failures, flags), variable(token), callback,
                      images);
}

// Every slider uses failures_b and a scale of 1.0 on both axes, so its callbacks return pixel
// offsets directly.
constexpr SliderElement slider(uint32_t id, Point position, ElementHeader* const* next, uint32_t flags,
                               ModuleVariable x, ElementCallback callback_x, ModuleVariable y,
                               ElementCallback callback_y) {
  return slider_element(element_header(kSlider, id, position, {0, 0}, next, failures_b, flags), {x, callback_x}, 1.0,
                        {y, callback_y}, 1.0);
}

// A sprite motion with its scale.
struct ScaledMotion {
  ModuleVariable source;
  ElementCallback callback;
  double scale;
};

// Shared by the sphere, the heading scale and both marks, so these move together; the 4.0 matches
// the sphere artwork's 4 px per pitch degree, and the -1.0 turns them against the bank.
constexpr ScaledMotion kSphereY = {variable(token::pitch), nullptr, 4.0};
constexpr ScaledMotion kSphereAngle = {variable(token::bank), nullptr, -1.0};

// All sprites share the window origin, the face-centre pivot and failures_a; the runway alone
// passes other values for the last two words.
constexpr SpriteElement sprite(uint32_t id, ElementHeader* const* next, uint32_t flags, ScaledMotion x, ScaledMotion y,
                               ScaledMotion angle, int32_t word0 = 128, int32_t word1 = 0) {
  return sprite_element(element_header(kSprite, id, kWindow, kFaceCentre, next, failures_a, flags),
                        {x.source, x.callback}, x.scale, {y.source, y.callback}, y.scale,
                        {angle.source, angle.callback}, angle.scale, word0, word1);
}

// 23: selected-heading readout
StringElement heading_readout =
    readout({180, 279}, nullptr, token::heading_bug, &heading_text, {100, 20}, 7, 0xF0F0F0);
// Each after_N array holds element N+1 and a null end; element N takes it as its next, so the
// chain runs from the background (1) up to this readout (23).
ElementHeader* const after_22[] = {&heading_readout.header, nullptr};

// 22: course readout
StringElement course_readout =
    readout({20, 279}, after_22, token::nav1_course, &course_text, {100, 20}, 7, 0xF0F0F0);
ElementHeader* const after_21[] = {&course_readout.header, nullptr};

// 21: navigation-source annunciation
IconElement nav_source_icon =
    icon(4160, {23, 162}, after_21, failures_b, 0x7, token::nav1_source, &navigation_source, 5);
ElementHeader* const after_20[] = {&nav_source_icon.header, nullptr};

// 20: marker annunciation
IconElement marker_icon = icon(4150, {29, 258}, after_20, failures_b, 0x7, token::marker_beacon, &marker, 4);
// The marker callback passes the beacon value through unchanged as the image index: 0 blank, then
// OM, MM and IM in the artwork's order.
ElementHeader* const after_19[] = {&marker_icon.header, nullptr};

// 19: angle pointer
SliderElement angle_slider =
    slider(4210, {0, 146}, after_19, 0x87, kNone, nullptr, variable(token::angle_of_attack), &angle_pointer);
ElementHeader* const after_18[] = {&angle_slider.header, nullptr};

// 18: speed pointer
SliderElement speed_slider =
    slider(4215, {11, 146}, after_18, 0x6, kNone, nullptr, variable(token::indicated_airspeed), &speed_pointer);
ElementHeader* const after_17[] = {&speed_slider.header, nullptr};

// 17: fast/slow scale
IconElement fast_slow_icon =
    icon(4130, {1, 68}, after_17, failures_b, 0x6, token::fast_slow_valid, &fast_slow_scale, 2);
ElementHeader* const after_16[] = {&fast_slow_icon.header, nullptr};

// 16: glide-slope pointer
SliderElement glide_slope_slider =
    slider(4205, {280, 147}, after_16, 0x6, kNone, nullptr, variable(token::glide_slope_deviation), &glide_slope_pointer);
ElementHeader* const after_15[] = {&glide_slope_slider.header, nullptr};

// 15: glide-slope scale
IconElement glide_slope_icon =
    icon(4110, {278, 68}, after_15, failures_b, 0x6, token::glide_slope_valid, &glide_slope_scale, 2);
ElementHeader* const after_14[] = {&glide_slope_icon.header, nullptr};

// 14: lateral-deviation pointer
SliderElement lateral_slider = slider(4200, {148, 254}, after_14, 0x7, kNone, &lateral_pointer, kNone, nullptr);
ElementHeader* const after_13[] = {&lateral_slider.header, nullptr};

// 13: lateral scale with TO/FROM
IconElement lateral_scale_icon = icon(4140, {22, 252}, after_13, failures_a, 0x87, token::nav1_to_from, &to_from, 3);
ElementHeader* const after_12[] = {&lateral_scale_icon.header, nullptr};

// 12: DH label
IconElement dh_label = icon(4120, {0, 27}, after_12, failures_a, 0x6, 0, &decision_height_label, 3);
ElementHeader* const after_11[] = {&dh_label.header, nullptr};

// 11: decision-height readout
StringElement dh_readout =
    readout({20, 2}, after_11, 0, &decision_height_text, {70, 20}, 4, 0x0000FF);
ElementHeader* const after_10[] = {&dh_readout.header, nullptr};

// 10: RA label
IconElement ra_label = icon(4100, {279, 27}, after_10, failures_a, 0x6, 0, &radio_altitude_label, 4);
ElementHeader* const after_9[] = {&ra_label.header, nullptr};

// 9: radio-altitude readout
StringElement ra_readout =
    readout({210, 2}, after_9, token::radio_altitude, &radio_altitude_text, {70, 20}, 4, 0xFFFFFF);
ElementHeader* const after_8[] = {&ra_readout.header, nullptr};

// 8: roll scale
NeedleElement roll_scale =
    needle_element(element_header(kNeedle, 4001, {150, 150}, {128, 128}, after_8, failures_a, 0x85),
                   variable(token::roll_scale_bank), nullptr, {128, 0});
// The needle turns the roll scale about its bitmap point (128, 128), which sits on the face centre
// (150, 150).
ElementHeader* const after_7[] = {&roll_scale.header, nullptr};

// 7: command bars
SpriteElement command_bars = sprite(4050, after_7, 0x87, {kNone, nullptr, 0.0},
                                    {variable(token::director_pitch), &command_pitch, -1.0},
                                    {variable(token::director_bank), &command_roll, 1.0});
ElementHeader* const after_6[] = {&command_bars.header, nullptr};

// 6: runway symbol
SpriteElement runway = sprite(4060, after_6, 0x87, {variable(token::nav1_deviation), &runway_x, -1.0},
                              {variable(token::radio_altitude), &runway_y, 1.0}, kSphereAngle, 256, 128);
ElementHeader* const after_5[] = {&runway.header, nullptr};

// 5: course mark
SpriteElement course = sprite(4035, after_5, 0x87, {variable(token::nav1_course), &course_mark, 1.0}, kSphereY, kSphereAngle);
ElementHeader* const after_4[] = {&course.header, nullptr};

// 4: selected-heading mark
SpriteElement selected_heading = sprite(4020, after_4, 0x87, {variable(token::heading_bug), &selected_heading_mark, 1.0},
                                        kSphereY, kSphereAngle);
ElementHeader* const after_3[] = {&selected_heading.header, nullptr};

// 3: heading scale
SpriteElement heading = sprite(4040, after_3, 0x87, {variable(token::heading), &heading_scale, 1.0}, kSphereY, kSphereAngle);
ElementHeader* const after_2[] = {&heading.header, nullptr};

// 2: attitude sphere
SpriteElement sphere = sprite(4010, after_2, 0x4, {kNone, nullptr, 0.0}, kSphereY, kSphereAngle);
ElementHeader* const after_1[] = {&sphere.header, nullptr};

// 1: background
StaticImageElement background =
    static_element(element_header(kStaticImage, 4000, {0, 0}, {0, 0}, after_1, failures_a, 0x3));
// The head of the chain, handed to the gauge header.
ElementHeader* const element_list[] = {&background.header, nullptr};

// No clicks: one area that carries the help text over the whole gauge.
MouseArea mouse_areas[] = {parent_area(0, 0, 0, 0, help::attitude), end_of_parent(), end_of_list()};

// ---- update routine: the steps before the element update ----------------------------------------

void before_update() {
  // Flight director: 0 hides the command bars, 99 leaves them as they are, anything else shows
  // them.
  int32_t director = trunc_i32(refreshed(director_on));
  // The command bars keep whatever visibility they had when the value is 99.
  if (director == 0) show(command_bars.header, false);
  else if (director != 99) show(command_bars.header, true);

  // The runway follows the glide-slope flag as the previous frame's element update left it.
  bool enabled = non_zero(refreshed(runway_enable));
  // Example: glide slope valid last frame and approach engaged shows the runway; losing either
  // hides it and sets runway_flag to 0 in the same step.
  if (glide_slope_flag == 1 && enabled) {
    runway_flag = 1;
    show(runway.header, true);
  } else {
    runway_flag = 0;
    show(runway.header, false);
  }
}

// ---- sprites -------------------------------------------------------------------------------------

// Offset of a mark from the current heading, brought into (-180, 180).
double from_current_heading(double value) {
  // Example: heading 350 and mark 10 give 340, folded to -20; heading 10 and mark 350 give -340,
  // folded to 20.
  double d = current_heading - value;
  if (d >= 180) return d - 360;
  if (d <= -180) return d + 360;
  return d;
}

// Records the heading for the marks, then maps it into (-180, 180]: 0 gives -90, 270 gives 180,
// 300 gives -150.
double ZT84_CALL heading_scale(ModuleVariable* v) {
  double h = v->value;
  current_heading = h;
  return h <= 270 ? h - 90 : h - 450;
}

double ZT84_CALL selected_heading_mark(ModuleVariable* v) { return from_current_heading(v->value); }

double ZT84_CALL course_mark(ModuleVariable* v) {
  double course_value = v->value;
  // Only one turn is removed, so a course of 360 becomes 0.
  if (course_value >= 360) course_value -= 360;
  return from_current_heading(course_value);
}

// Zero keeps the hidden runway centred instead of following the deviation.
double ZT84_CALL runway_x(ModuleVariable* v) { return runway_flag == 1 ? v->value : 0.0; }

double ZT84_CALL runway_y(ModuleVariable* v) {
  if (runway_flag == 0) return -128;
  // Example: a value of 1000 gives -50.8, and with a pitch of 5 the result is -50.8 + 20 = -30.8;
  // any value above 2500 pins the runway at -128.
  double r = v->value <= 2500 ? -(v->value * 0.0508000000002032) : -128;
  return r + 4.0 * refreshed(pitch);
}

// The bars sit on the symbol when the aircraft holds the commanded pitch; the sprite's -1.0 scale
// turns a command above the present pitch into an upward move.
double ZT84_CALL command_pitch(ModuleVariable* v) { return v->value - refreshed(pitch); }

double ZT84_CALL command_roll(ModuleVariable* v) { return v->value - refreshed(bank); }

// ---- radio altitude and decision height ----------------------------------------------------------

// Texts are cut to the readout's width: char_count characters and the terminating NUL.
std::size_t buffer_size(const StringElement& readout) { return static_cast<std::size_t>(readout.char_count) + 1; }

// A whole number in a printf format. The format takes a long, 32 bits on the Windows target.
void write_number(StringElement& readout, const char* format, int32_t n) {
  // snprintf cuts the text to the readout's width; nothing is written while text is null.
  if (readout.text != nullptr) std::snprintf(readout.text, buffer_size(readout), format, static_cast<long>(n));
}

void write_text(StringElement& readout, const char* text) {
  if (readout.text != nullptr) std::snprintf(readout.text, buffer_size(readout), "%s", text);
}

void clear_text(StringElement& readout) { write_text(readout, ""); }

double ZT84_CALL radio_altitude_text(double value) {
  Block b = block();
  // With this block field set, the readout shows a fixed zero in white and the raw value is
  // returned unconverted.
  if (b.get(field::radio_alt_zero) != 0) {
    write_text(ra_readout, "   0");
    ra_readout.text_colour = kWhite;
    radio_altitude_state = kRaNormal;
    return value;
  }
  // Metres to feet. Example: 150 m is 492.1 ft; with minimums of 200 that is above 200 but not
  // above 700, so the readout turns yellow, the state becomes kRaApproaching, and the readout
  // shows " 492".
  double feet = value * 3.28084;
  // Above 2500 ft the readout empties and the state blanks, which also blanks the DH readout and
  // both labels.
  if (feet > 2500) {
    clear_text(ra_readout);
    radio_altitude_state = kRaBlank;
    return feet;
  }
  double minimums = b.get(field::decision_height);
  if (feet <= minimums) {
    ra_readout.text_colour = kLightRed;
    radio_altitude_state = kRaAtMinimums;
  } else if (feet <= minimums + 500) {
    ra_readout.text_colour = kYellow;
    radio_altitude_state = kRaApproaching;
  } else {
    ra_readout.text_colour = kWhite;
    radio_altitude_state = kRaNormal;
  }
  write_number(ra_readout, "%4ld", trunc_i32(feet));
  return feet;
}

double ZT84_CALL radio_altitude_label(ModuleVariable*) { return radio_altitude_state; }

double ZT84_CALL decision_height_text(double value) {
  // Resetting last_decision_height makes the text be copied again when the radio altitude returns.
  if (radio_altitude_state == kRaBlank) {
    clear_text(dh_readout);
    decision_height_state = kDhBlank;
    last_decision_height = kNoDecisionHeight;
    return 0;
  }
  Block b = block();
  double result = value;
  int32_t minimums = b.get(field::decision_height);
  // The block's text is copied only when the minimums change, and only then does the callback
  // return the minimums instead of the incoming value.
  if (minimums != last_decision_height) {
    last_decision_height = minimums;
    if (dh_readout.text != nullptr) {
      // The block's text, up to its NUL and at most the readout's width.
      int32_t n = 0;
      // Stops at the first NUL, at the readout's width, or at the field's length, whichever comes
      // first.
      for (; n < dh_readout.char_count && n < static_cast<int32_t>(field::decision_height_text.count); ++n) {
        char c = b.get(field::decision_height_text, static_cast<std::size_t>(n));
        if (c == '\0') break;
        dh_readout.text[n] = c;
      }
      dh_readout.text[n] = '\0';
    }
    result = minimums;
  }
  // A set zero field keeps the DH readout white even when the radio altitude state is at minimums.
  if (b.get(field::radio_alt_zero) != 0) {
    dh_readout.text_colour = kWhite;
    decision_height_state = kDhNormal;
  } else if (radio_altitude_state == kRaAtMinimums) {
    dh_readout.text_colour = kLightRed;
    decision_height_state = kDhAlert;
  } else {
    dh_readout.text_colour = kWhite;
    decision_height_state = kDhNormal;
  }
  return result;
}

double ZT84_CALL decision_height_label(ModuleVariable*) { return decision_height_state; }

// ---- navigation pointers and annunciations -------------------------------------------------------

// GPS (3) and heading mode (4) have no lateral deviation to show.
bool without_deviation() {
  int32_t source = block().get(field::nav_source);
  return source == 3 || source == 4;
}

// Without deviation the blank image 0 is chosen; otherwise read_whole's result picks image 1 (TO)
// or 2 (FROM).
double ZT84_CALL to_from(ModuleVariable* v) { return without_deviation() ? 0.0 : read_whole(*v); }

double ZT84_CALL lateral_pointer(ModuleVariable*) {
  // A hidden pointer also returns 0, so it reappears centred.
  if (without_deviation() || !non_zero(refreshed(lateral_valid))) {
    show(lateral_slider.header, false);
    return 0;
  }
  show(lateral_slider.header, true);
  // The offset is truncated to whole pixels; example: a deviation of 100 gives 66.9, then 66.
  return trunc_i32(refreshed(lateral_deviation) * 0.669291338);
}

double ZT84_CALL glide_slope_scale(ModuleVariable* v) {
  // The same flag shows or hides the glide-slope pointer.
  glide_slope_flag = non_zero(v->value) ? 1 : 0;
  show(glide_slope_slider.header, glide_slope_flag == 1);
  return glide_slope_flag;
}

double ZT84_CALL glide_slope_pointer(ModuleVariable* v) {
  // Example: a deviation of 50 gives 28.33, then 28 pixels.
  return glide_slope_flag == 1 ? trunc_i32(v->value * 0.566666666) : 0;
}

double ZT84_CALL marker(ModuleVariable* v) { return v->value; }

double ZT84_CALL navigation_source(ModuleVariable*) { return block().get(field::nav_source); }

// ---- fast/slow -----------------------------------------------------------------------------------

double ZT84_CALL fast_slow_scale(ModuleVariable* v) {
  // Both fast/slow pointers follow the scale's validity together.
  fast_slow_flag = non_zero(v->value) ? 1 : 0;
  show(speed_slider.header, fast_slow_flag == 1);
  show(angle_slider.header, fast_slow_flag == 1);
  return fast_slow_flag;
}

double ZT84_CALL speed_pointer(ModuleVariable* v) {
  if (fast_slow_flag == 0) return 0;
  // The difference is clamped to ±20, then scaled by -3, so the pointer moves up to 60 px;
  // example: 150 against a reference of 140 gives d = 10 and an offset of -30, upward.
  double d = v->value - refreshed(reference_speed);
  if (d > 20) d = 20;
  else if (d < -20) d = -20;
  return trunc_i32(-3 * d);
}

double ZT84_CALL angle_pointer(ModuleVariable* v) {
  if (fast_slow_flag == 0) return 0;
  // Radians to degrees, times -4, clamped to ±60, then doubled to at most 120 px; example: 0.05
  // rad is 2.865 degrees, gives -11.46, doubles to -22.92, and truncates to -22.
  double a = v->value * 57.29577951 * -4.0;
  if (a > 60) a = 60;
  else if (a < -60) a = -60;
  return trunc_i32(2 * a);
}

// ---- course and heading readouts -----------------------------------------------------------------

double ZT84_CALL course_text(double value) {
  int32_t n = trunc_i32(value);
  if (n != last_course) {
    last_course = n;
    // The text is rewritten only when the whole course changes; precision 3 pads the number to
    // three digits, so 45 shows as "CRS 045".
    write_number(course_readout, "CRS %03.3ld", n);
  }
  return value;
}

double ZT84_CALL heading_text(double value) {
  int32_t n = trunc_i32(value);
  if (n != last_selected_heading) {
    last_selected_heading = n;
    // Example: a selected heading of 5 shows as "005 HDG".
    write_number(heading_readout, "%03.3ld HDG", n);
  }
  return value;
}

// Run as the after-install hook, so the first frame after each install writes every readout again.
void forget_readouts() {
  last_selected_heading = kNoHeading;
  last_course = kNoHeading;
  last_decision_height = kNoDecisionHeight;
}

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Electronic Attitude and Direction Indicator", 300, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.after_install = &forget_readouts, .before_update = &before_update},
};
