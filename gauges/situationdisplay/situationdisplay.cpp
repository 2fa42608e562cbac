// Electronic horizontal situation indicator: the lower screen of the electronic flight
// instruments. A compass card turning with the heading under a fixed lubber line, the heading
// bug, two bearing pointers with selectable sources (VOR 1, ADF 1 or GPS; VOR 2, ADF 2 or GPS),
// the course pointer with its deviation bar following the navigation source, the source
// annunciation, two pointer-validity symbols and eleven readouts. The gauge takes no clicks.
//
// GPS data comes from the aircraft subsystems engine's records, reached through the addresses in
// the shared state block and copied from there; an address that is null or names no readable
// memory reads as no GPS data. ADF 2 comes from the second-ADF
// binding.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zt84/help.h"
#include "zt84/adf2.h"
#include "zt84/gps.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;

// ---- simulator variables ------------------------------------------------------------------------

ModuleVariable heading = variable(token::heading);
ModuleVariable course = variable(token::nav1_course);
ModuleVariable to_from = variable(token::nav1_to_from);
ModuleVariable nav1_signal = variable(token::nav1_signal);
ModuleVariable nav1_ident = variable(token::nav1_ident);
ModuleVariable nav2_signal = variable(token::nav2_signal);
ModuleVariable nav2_ident = variable(token::nav2_ident);
ModuleVariable adf1_signal = variable(token::adf1_signal);
ModuleVariable adf1_ident = variable(token::adf1_ident);
ModuleVariable adf1_bearing = variable(token::adf1_bearing);
ModuleVariable vor1_bearing = variable(token::vor1_bearing);
ModuleVariable vor2_bearing = variable(token::vor2_bearing);
ModuleVariable dme_in_use = variable(token::dme_in_use);
ModuleVariable dme1_distance = variable(token::dme1_distance);
ModuleVariable dme1_speed = variable(token::dme1_speed);
ModuleVariable dme2_distance = variable(token::dme2_distance);

double refreshed(ModuleVariable& v) {
  lookup(v);
  return v.value;
}

int32_t refreshed_whole(ModuleVariable& v) {
  lookup(v);
  return read_whole(v);
}

const char* refreshed_text(ModuleVariable& v) {
  lookup(v);
  return read_text(v);
}

bool non_zero(double v) { return v != 0.0; }  // NaN counts as non-zero

// ---- navigation sources -------------------------------------------------------------------------

constexpr int32_t kSourceGps = 3;
constexpr int32_t kSourceNone = 4;  // heading mode

constexpr int32_t kPointerGps = 2;  // bearing pointer source; 0 VOR, 1 ADF

// Every nav_source but GPS and heading mode (0, 1, 2 and any unknown value) is the first
// navigation receiver.
int32_t nav_source() { return block().get(field::nav_source); }

// A distance or speed that is not there.
constexpr double kAbsent = -1.0;

// The engine's GPS records, copied from the addresses in the block once a frame, before the
// elements update (a copy goes through the kernel). The block's bytes may hold any address: one
// that is null or names no readable memory gives no record, which reads as no GPS data, the same
// as gps_valid clear.
gps::NavRecord gps_this_frame;
gps::WaypointIdent waypoint_this_frame;

void copy_gps_records() {
  gps_this_frame = gps::read_nav_record(block().get(field::gps_nav_record));
  waypoint_this_frame = gps_this_frame.present
                            ? gps::read_waypoint_ident(block().get(field::gps_waypoint_table),
                                                       gps_this_frame.get<int32_t>(gps::kActiveWaypoint))
                            : gps::WaypointIdent{};
}

const gps::NavRecord& gps_record() { return gps_this_frame; }

double gps_bearing() { return gps_record().get<int32_t>(gps::kWaypointBearing); }

double gps_distance() {
  gps::NavRecord record = gps_record();
  return record.present ? record.get<double>(gps::kWaypointDistance) : kAbsent;
}

double gps_ground_speed() {
  gps::NavRecord record = gps_record();
  return record.present ? record.get<int32_t>(gps::kGroundSpeed) : kAbsent;
}

// The active waypoint's identifier; empty without one.
const gps::WaypointIdent& gps_ident() { return waypoint_this_frame; }

bool gps_valid() { return block().get(field::gps_valid) != 0 && gps_record().present; }

// ---- module state -------------------------------------------------------------------------------

int32_t first_receiver_signal = 0;  // set by the update routine

struct PointerMemory {
  int32_t source;
  int32_t valid;
};

// Readout memories: values no input takes, so that the first call after install writes.
// The remembered course while there is none to show (GPS without its record): no input gives it.
constexpr double kNoCourse = -99999;

struct Memory {
  PointerMemory pointer[2] = {{99, 99}, {99, 99}};
  double heading = 9999;
  double course = 9999;
  int32_t to_from = 9999;
  double distance = -9999;
  int32_t distance_source = -99;
  double ground_speed = 9999;
  double pointer_distance[2] = {9999, 9999};
  int32_t label_source[2] = {-1, -1};
  int32_t countdown[2] = {9999, 9999};
};
Memory memory;

// ---- texts --------------------------------------------------------------------------------------

constexpr uint32_t kWhite = 0xF0F0F0;
constexpr uint32_t kYellow = 0x00F0F0;
constexpr uint32_t kRed = 0x0000C0;
constexpr uint32_t kGreen = 0x96FA96;

const char* const kPointerLabels[2][3] = {{"VOR 1", "ADF 1", "GPS  "}, {"VOR 2", "ADF 2", "GPS  "}};
const char* const kToFrom[] = {"  ", "TO", "FM"};

// Texts are cut to the readout's width: char_count characters and the terminating NUL.
void print(StringElement& readout, const char* format, ...) {
  if (readout.text == nullptr || readout.char_count < 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(readout.text, static_cast<std::size_t>(readout.char_count) + 1, format, args);
  va_end(args);
}

void clear_text(StringElement& readout) { print(readout, "%s", ""); }

// At most `limit` characters of a text that need not end within reach.
void copy_text(StringElement& readout, const char* prefix, const char* text, int limit) {
  print(readout, "%s%.*s", prefix, limit, text);
}

long whole(double v) { return trunc_i32(v); }  // printf's long is 32 bits on the Windows target
long first_decimal(double v) { return trunc_i32((v - trunc_i32(v)) * 10); }

// ---- callbacks ----------------------------------------------------------------------------------

double ZT84_CALL heading_bug(ModuleVariable* v);
double ZT84_CALL bearing_1(ModuleVariable* v);
double ZT84_CALL bearing_2(ModuleVariable* v);
double ZT84_CALL course_pointer(ModuleVariable* v);
double ZT84_CALL deviation(ModuleVariable* v);
double ZT84_CALL bar_angle(ModuleVariable* v);
double ZT84_CALL annunciator(ModuleVariable* v);
double ZT84_CALL pointer_1_validity(ModuleVariable* v);
double ZT84_CALL pointer_2_validity(ModuleVariable* v);
double ZT84_CALL pointer_1_label(double);
double ZT84_CALL pointer_1_ident(double);
double ZT84_CALL pointer_2_label(double);
double ZT84_CALL pointer_2_ident(double);
double ZT84_CALL pointer_1_distance(double);
double ZT84_CALL pointer_2_distance(double);
double ZT84_CALL heading_text(double);
double ZT84_CALL course_text(double);
double ZT84_CALL distance_text(double);
double ZT84_CALL station_text(double);
double ZT84_CALL ground_speed_text(double);

// ---- element tree: one chain, listed from its last elements back to the background --------------

const FailureRow failures[] = {{failure::electrical, kFailHide, 0}, {failure::avionics, kFailHide, 0}, {0, 0, 0}};
const FailureRow card_failures[] = {{failure::electrical, kFailHide, 0}, {failure::avionics, kFailHide, 0}, {failure::compass, kFailFreeze, 0}, {0, 0, 0}};

constexpr ModuleVariable kNone = variable();
constexpr Point kCentre = {150, 150};

constexpr StringElement readout(Point position, ElementHeader* const* next, StringCallback callback, Point box,
                                int32_t chars, uint32_t colour) {
  return string_element(element_header(kString, 0xFFFFFFFF, position, {0, 0}, next, failures, 0x7), kNone, callback,
                        box, colour, {"Quartz", 500}, chars);
}

constexpr NeedleElement needle(uint32_t id, Point pivot, ElementHeader* const* next, int32_t token,
                               ElementCallback callback) {
  return needle_element(element_header(kNeedle, id, kCentre, pivot, next, failures, 0x87), variable(token), callback,
                        {pivot.x, 0});
}

constexpr IconElement icon(uint32_t id, Point position, ElementHeader* const* next, int32_t token,
                           ElementCallback callback, int32_t images) {
  return icon_element(element_header(kIcon, id, position, {0, 0}, next, failures, 0x7), variable(token), callback,
                      images);
}

// 18 to 21: course, distance, station and ground-speed readouts, all in the heading readout's list
StringElement course_readout = readout({20, 5}, nullptr, &course_text, {90, 20}, 6, kGreen);
StringElement distance_readout = readout({180, 25}, nullptr, &distance_text, {120, 20}, 8, kGreen);
StringElement station_readout = readout({200, 5}, nullptr, &station_text, {75, 20}, 5, kGreen);
StringElement ground_speed_readout = readout({20, 25}, nullptr, &ground_speed_text, {90, 20}, 6, kGreen);
ElementHeader* const after_17[] = {&course_readout.header, &distance_readout.header, &station_readout.header,
                                   &ground_speed_readout.header, nullptr};

// 17: heading readout
StringElement heading_readout = readout({130, 2}, after_17, &heading_text, {45, 20}, 3, kWhite);
ElementHeader* const after_16[] = {&heading_readout.header, nullptr};

// 11 to 16: the bearing pointers' labels, identifiers and distances. The second pointer's stand at
// the face's right edge, their boxes ending there.
StringElement distance_2 = readout({250, 225}, after_16, &pointer_2_distance, {50, 20}, 4, kYellow);
ElementHeader* const after_15[] = {&distance_2.header, nullptr};
StringElement distance_1 = readout({5, 225}, after_15, &pointer_1_distance, {60, 20}, 4, kWhite);
ElementHeader* const after_14[] = {&distance_1.header, nullptr};
StringElement ident_2 = readout({230, 265}, after_14, &pointer_2_ident, {70, 20}, 5, kYellow);
ElementHeader* const after_13[] = {&ident_2.header, nullptr};
StringElement label_2 = readout({230, 245}, after_13, &pointer_2_label, {70, 20}, 5, kYellow);
ElementHeader* const after_12[] = {&label_2.header, nullptr};
StringElement ident_1 = readout({5, 265}, after_12, &pointer_1_ident, {75, 20}, 5, kWhite);
ElementHeader* const after_11[] = {&ident_1.header, nullptr};
StringElement label_1 = readout({5, 245}, after_11, &pointer_1_label, {75, 20}, 5, kWhite);
ElementHeader* const after_10[] = {&label_1.header, nullptr};

// 10, 9: pointer-validity symbols
IconElement symbol_2 = icon(0x110B, {292, 200}, after_10, 0, &pointer_2_validity, 3);
ElementHeader* const after_9[] = {&symbol_2.header, nullptr};
IconElement symbol_1 = icon(0x1104, {13, 200}, after_9, 0, &pointer_1_validity, 3);
ElementHeader* const after_8[] = {&symbol_1.header, nullptr};

// 8: navigation-source annunciator
IconElement source_annunciator = icon(0x1010, {18, 120}, after_8, token::nav1_source, &annunciator, 5);
ElementHeader* const after_7[] = {&source_annunciator.header, nullptr};

// 7: deviation bar, moving across the course and turning with it
SpriteElement deviation_bar = sprite_element(
    element_header(kSprite, 0x1100, {22, 22}, kCentre, after_7, failures, 0x87),
    {variable(token::nav1_deviation), &deviation}, -0.5, {}, 0.0, {variable(token::nav1_course), &bar_angle}, 1.0, 128, 0);
ElementHeader* const after_6[] = {&deviation_bar.header, nullptr};

// 6 to 3: course pointer, bearing pointers, heading bug
NeedleElement course_needle = needle(0x1005, {61, 69}, after_6, token::nav1_course, &course_pointer);
ElementHeader* const after_5[] = {&course_needle.header, nullptr};
NeedleElement pointer_2 = needle(0x100A, {8, 89}, after_5, 0, &bearing_2);
ElementHeader* const after_4[] = {&pointer_2.header, nullptr};
NeedleElement pointer_1 = needle(0x1009, {8, 92}, after_4, 0, &bearing_1);
ElementHeader* const after_3[] = {&pointer_1.header, nullptr};
NeedleElement bug = needle(0x1112, {10, 121}, after_3, token::heading_bug, &heading_bug);
ElementHeader* const after_2[] = {&bug.header, nullptr};

// 2: compass card, turned by the host so that the heading stays at the top
SpriteElement compass_card =
    sprite_element(element_header(kSprite, 0x1001, {23, 23}, kCentre, after_2, card_failures, 0x87), {}, 0.0, {}, 0.0,
                   {variable(token::heading), nullptr}, 1.0, 183, 75);
ElementHeader* const after_1[] = {&compass_card.header, nullptr};

// 1: background
StaticImageElement background =
    static_element(element_header(kStaticImage, 0x1000, {0, 0}, {0, 0}, after_1, nullptr, 0x3));
ElementHeader* const element_list[] = {&background.header, nullptr};

// No clicks: one area that carries the help text over the whole gauge.
MouseArea mouse_areas[] = {parent_area(0, 0, 0, 0, help::situation_display), end_of_parent(), end_of_list()};

// ---- update routine -----------------------------------------------------------------------------

void before_update() {
  copy_gps_records();
  first_receiver_signal = non_zero(refreshed(nav1_signal)) ? 1 : 0;
}

// A reinstalled gauge writes every readout and sets every pointer's appearance on its first frame.
void after_install() {
  memory = Memory{};
  gps_this_frame = {};
  waypoint_this_frame = {};
}

// ---- compass, course and deviation ---------------------------------------------------------------

double ZT84_CALL heading_bug(ModuleVariable* v) { return v->value - refreshed(heading); }

// With GPS as the source and no navigation record to read, there is no course: the pointer and
// its deviation bar are not shown (their readout says "---"), rather than a course of 000.
bool course_known() { return nav_source() != kSourceGps || gps_record().present; }

double ZT84_CALL course_pointer(ModuleVariable* v) {
  show(course_needle.header, course_known());
  show(deviation_bar.header, course_known());
  double h = refreshed(heading);
  return nav_source() == kSourceGps ? gps_bearing() - h : v->value - h;
}

double ZT84_CALL deviation(ModuleVariable* v) { return nav_source() == kSourceGps ? 0.0 : v->value; }

double ZT84_CALL bar_angle(ModuleVariable* v) {
  double h = refreshed(heading);
  if (nav_source() == kSourceGps) return h - gps_bearing();
  double c = v->value;
  if (c >= 360) c -= 360;
  double t = h - c;
  if (t >= 180) return t - 360;
  if (t <= -180) return t + 360;
  return t;
}

double ZT84_CALL annunciator(ModuleVariable*) {
  int32_t source = nav_source();
  return source >= 0 && source <= kSourceNone ? source : 0;
}

// ---- bearing pointers ---------------------------------------------------------------------------

double ZT84_CALL bearing_1(ModuleVariable*) {
  switch (block().get(field::bearing1_source)) {
    case 0:
      return refreshed(vor1_bearing);
    case 1:
      return refreshed(adf1_bearing);
    case kPointerGps:
      return gps_bearing() - refreshed(heading);
    default:
      return 0;  // never valid: the pointer is hidden
  }
}

double ZT84_CALL bearing_2(ModuleVariable*) {
  switch (block().get(field::bearing2_source)) {
    case 0:
      return refreshed(vor2_bearing);
    case 1:
      return adf2().Adf2BearingMagRelative();
    case kPointerGps:
      return gps_bearing() - refreshed(heading);
    default:
      return 0;
  }
}

// The readouts that follow a pointer's validity.
struct PointerReadouts {
  NeedleElement& needle;
  StringElement& label;
  StringElement& distance;
  StringElement& ident;
  uint32_t valid_colour;
};

PointerReadouts pointer_readouts[2] = {{pointer_1, label_1, distance_1, ident_1, kWhite},
                                       {pointer_2, label_2, distance_2, ident_2, kYellow}};

// Shows or hides the pointer and colours its readouts when its source or validity changed;
// returns the symbol's image: 1 valid, 2 not valid.
double pointer_validity(int k, int32_t source, bool valid) {
  PointerMemory& seen = memory.pointer[k];
  PointerReadouts& p = pointer_readouts[k];
  const int32_t flag = valid ? 1 : 0;
  if (source != seen.source || flag != seen.valid) {
    const uint32_t colour = valid ? p.valid_colour : kRed;
    show(p.needle.header, valid);
    p.label.text_colour = colour;
    p.distance.text_colour = colour;
    p.ident.text_colour = colour;
    if (!valid) clear_text(p.ident);
  }
  seen = {source, flag};
  return valid ? 1 : 2;
}

double ZT84_CALL pointer_1_validity(ModuleVariable*) {
  int32_t source = block().get(field::bearing1_source);
  bool valid = false;
  if (source == 0) valid = trunc_i32(refreshed(nav1_signal)) != 0;
  else if (source == 1) valid = trunc_i32(refreshed(adf1_signal)) != 0;
  else if (source == kPointerGps) valid = gps_valid();
  return pointer_validity(0, source, valid);
}

double ZT84_CALL pointer_2_validity(ModuleVariable*) {
  int32_t source = block().get(field::bearing2_source);
  bool valid = false;
  if (source == 0) valid = trunc_i32(refreshed(nav2_signal)) != 0;
  else if (source == 1) valid = adf2().Adf2Signal() != 0;
  else if (source == kPointerGps) valid = gps_valid();
  return pointer_validity(1, source, valid);
}

// ---- pointer readouts ---------------------------------------------------------------------------

double pointer_label(int k, StringElement& label, int32_t source) {
  if (source != memory.label_source[k]) {
    memory.label_source[k] = source;
    print(label, "%s", source >= 0 && source <= kPointerGps ? kPointerLabels[k][source] : "");
  }
  return memory.label_source[k];
}

double ZT84_CALL pointer_1_label(double) { return pointer_label(0, label_1, block().get(field::bearing1_source)); }
double ZT84_CALL pointer_2_label(double) { return pointer_label(1, label_2, block().get(field::bearing2_source)); }

double pointer_distance(int k, StringElement& readout, double d) {
  if (d != memory.pointer_distance[k]) {
    memory.pointer_distance[k] = d;
    if (d == kAbsent) print(readout, "----");
    else if (d >= 1000) print(readout, "%4ld", whole(d));
    else if (d >= 100) print(readout, "%3.3ld", whole(d));
    else print(readout, "%2.2ld.%01ld", whole(d), first_decimal(d));
  }
  return memory.pointer_distance[k];
}

double ZT84_CALL pointer_1_distance(double) {
  double d = kAbsent;
  switch (block().get(field::bearing1_source)) {
    case 0:
      if (non_zero(refreshed(nav1_signal)) && refreshed_whole(dme_in_use) == 1) d = refreshed(dme1_distance);
      break;
    case kPointerGps:
      d = gps_distance();
      break;
  }
  return pointer_distance(0, distance_1, d);
}

double ZT84_CALL pointer_2_distance(double) {
  double d = kAbsent;
  switch (block().get(field::bearing2_source)) {
    case 0:
      if (non_zero(refreshed(nav2_signal)) && refreshed_whole(dme_in_use) == 2) d = refreshed(dme2_distance);
      break;
    case kPointerGps:
      d = gps_distance();
      break;
  }
  return pointer_distance(1, distance_2, d);
}

// Writes the identifier (cut to the readout) and counts the pointer's countdown down.
double pointer_ident(int k, StringElement& readout, const char* ident) {
  copy_text(readout, "", ident != nullptr ? ident : "", readout.char_count);
  if (--memory.countdown[k] <= 0) memory.countdown[k] = 9999;
  return memory.countdown[k];
}

double ZT84_CALL pointer_1_ident(double) {
  gps::WaypointIdent waypoint;
  const char* ident = "";
  switch (block().get(field::bearing1_source)) {
    case 0:
      if (non_zero(refreshed(nav1_signal))) ident = refreshed_text(nav1_ident);
      break;
    case 1:
      if (non_zero(refreshed(adf1_signal))) ident = refreshed_text(adf1_ident);
      break;
    case kPointerGps:
      waypoint = gps_ident();
      ident = waypoint.text;
      break;
  }
  return pointer_ident(0, ident_1, ident);
}

double ZT84_CALL pointer_2_ident(double) {
  gps::WaypointIdent waypoint;
  const char* ident = "";
  switch (block().get(field::bearing2_source)) {
    case 0:
      if (non_zero(refreshed(nav2_signal))) ident = refreshed_text(nav2_ident);
      break;
    case 1:
      if (adf2().Adf2Signal() != 0) ident = adf2().Adf2Id();
      break;
    case kPointerGps:
      waypoint = gps_ident();
      ident = waypoint.text;
      break;
  }
  return pointer_ident(1, ident_2, ident);
}

// ---- top readouts -------------------------------------------------------------------------------

double ZT84_CALL heading_text(double) {
  double h = refreshed(heading);
  if (h != memory.heading) {
    print(heading_readout, "%03.3ld", whole(h));
    memory.heading = h;
  }
  return memory.heading;
}

double ZT84_CALL course_text(double) {
  if (nav_source() == kSourceGps && !gps_record().present) {
    // No course to show, like the distance and the ground speed beside it.
    if (memory.course != kNoCourse) {
      memory.course = kNoCourse;
      print(course_readout, "---");
    }
    return memory.course;
  }
  if (nav_source() == kSourceGps) {
    int32_t b = trunc_i32(gps_bearing());
    if (memory.course == kNoCourse || trunc_i32(memory.course) != b) {
      memory.course = b;
      print(course_readout, "%03.3ld   ", static_cast<long>(b));
    }
    return memory.course;
  }
  double c = refreshed(course);
  int32_t tf = refreshed_whole(to_from);
  if (c != memory.course || tf != memory.to_from) {
    memory.course = c;
    memory.to_from = tf;
    print(course_readout, "%03.3ld %s", whole(c), tf >= 0 && tf <= 2 ? kToFrom[tf] : kToFrom[0]);
  }
  return memory.course;
}

double ZT84_CALL distance_text(double) {
  int32_t source = nav_source();
  if (source == kSourceNone) {
    clear_text(distance_readout);
    memory.distance = -9999;
    memory.distance_source = -99;
    return -9999;
  }
  double d = kAbsent;
  if (source == kSourceGps) {
    d = gps_distance();
  } else {
    if (refreshed_whole(dme_in_use) == 1) d = refreshed(dme1_distance);
    if (first_receiver_signal == 0) d = kAbsent;
  }
  if (d != memory.distance || source != memory.distance_source) {
    if (d == kAbsent) clear_text(distance_readout);
    else if (d < 1000) print(distance_readout, "%3ld.%01ld NM", whole(d), first_decimal(d));
    else print(distance_readout, " %4ld NM", whole(d));
  }
  memory.distance = d;
  memory.distance_source = source;
  return d;
}

double ZT84_CALL station_text(double) {
  int32_t source = nav_source();
  if (source == kSourceNone || first_receiver_signal == 0) {
    clear_text(station_readout);
    return 0;
  }
  if (source == kSourceGps) copy_text(station_readout, "", gps_ident().text, 5);
  else copy_text(station_readout, "  ", refreshed_text(nav1_ident), 3);
  // A checksum of the five character positions, each a signed byte; 0 past the text's end.
  double sum = 0;
  const char* text = station_readout.text;
  for (int i = 0; text != nullptr && i < 5 && i < station_readout.char_count && text[i] != '\0'; ++i)
    sum += static_cast<signed char>(text[i]);
  return sum;
}

double ZT84_CALL ground_speed_text(double) {
  int32_t source = nav_source();
  if (source == kSourceNone || first_receiver_signal == 0) {
    clear_text(ground_speed_readout);
    memory.ground_speed = 9999;
    return 0;
  }
  double d = kAbsent;
  if (source == kSourceGps) d = gps_ground_speed();
  else if (refreshed_whole(dme_in_use) == 1) d = refreshed(dme1_speed);
  if (d != memory.ground_speed) {
    memory.ground_speed = d;
    if (d == kAbsent) print(ground_speed_readout, "GS ---");
    else print(ground_speed_readout, "GS %03.3ld", whole(d));
  }
  return 0;
}

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Electronic Horizontal Situation Indicator", 100, element_list),
    .mouse_areas = mouse_areas,
    .hooks = {.after_install = &after_install, .before_update = &before_update},
};
