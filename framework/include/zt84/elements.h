/*
 * Builds a gauge's description records (from records.h) as constexpr values, so they can be
 * written as static tables. Each constructor starts from a value-initialised record, which leaves
 * every word the gauge does not state at zero, then copies in the header, the value sources, the
 * callbacks and the few parameters passed. Motion bundles a variable with its callback for one
 * axis of a slider, moving-image or sprite element. The mouse-area helpers make the rows of a
 * mouse list, each marked as a parent, child, end-of-parent or end-of-list row.
 */
#pragma once

// Short constructors for a gauge's description records, so that a table states only what the
// gauge gives and leaves every host-owned word zero:
//
//   NeedleElement day_needle = needle_element(
//       element_header(kNeedle, 0x1200, {72, 72}, {6, 6}, next, failures, 0x83), variable(65),
//       &day_needle_value, {100, 11}, table, 23);

#include "zt84/records.h"

namespace zt {

// A variable that gives only its token; its other words start at zero, and the token itself
// defaults to 0.
constexpr ModuleVariable variable(int32_t token = 0) { return ModuleVariable{token, {}, 0.0, {}}; }

constexpr StaticImageElement static_element(const ElementHeader& header) {
  StaticImageElement e{};
  e.header = header;
  return e;
}

// The reference point, calibration table, row count and rate limit default to zero or null.
// calibration_rows is stored as given, not counted from the table.
constexpr NeedleElement needle_element(const ElementHeader& header, ModuleVariable source, ElementCallback callback,
                               Point reference_point = {}, const NonlinearityRow* calibration_table = nullptr,
                               uint32_t calibration_rows = 0, int32_t rate_limit = 0) {
  NeedleElement e{};
  e.header = header;
  e.source = source;
  e.callback = callback;
  e.reference_point = reference_point;
  e.calibration_table = calibration_table;
  e.calibration_rows = calibration_rows;
  e.rate_limit = rate_limit;
  return e;
}

constexpr IconElement icon_element(const ElementHeader& header, ModuleVariable source, ElementCallback callback,
                           int32_t image_count) {
  IconElement e{};
  e.header = header;
  e.source = source;
  e.callback = callback;
  e.image_count = image_count;
  return e;
}

struct Motion {
  ModuleVariable source = variable();
  ElementCallback callback = nullptr;
};

// Each axis takes its own Motion and scale. An axis left at Motion{} has a token-0 variable and no
// callback.
constexpr SliderElement slider_element(const ElementHeader& header, Motion x, double scale_x, Motion y, double scale_y) {
  SliderElement e{};
  e.header = header;
  e.source_x = x.source;
  e.callback_x = x.callback;
  e.scale_x = scale_x;
  e.source_y = y.source;
  e.callback_y = y.callback;
  e.scale_y = scale_y;
  return e;
}

constexpr MovingImageElement moving_element(const ElementHeader& header, Motion x, double min_x, double max_x, Motion y,
                                          double min_y, double max_y) {
  MovingImageElement e{};
  e.header = header;
  e.source_x = x.source;
  e.callback_x = x.callback;
  e.min_x = min_x;
  e.max_x = max_x;
  e.source_y = y.source;
  e.callback_y = y.callback;
  e.min_y = min_y;
  e.max_y = max_y;
  return e;
}

// Both texture scale factors start at 1.0 rather than zero. The two texture words default to 0.
constexpr SpriteElement sprite_element(const ElementHeader& header, Motion x, double scale_x, Motion y, double scale_y,
                               Motion angle, double scale_angle, int32_t texture_word0 = 0,
                               int32_t texture_word1 = 0) {
  SpriteElement e{};
  e.header = header;
  e.source_x = x.source;
  e.callback_x = x.callback;
  e.scale_x = scale_x;
  e.source_y = y.source;
  e.callback_y = y.callback;
  e.scale_y = scale_y;
  e.source_angle = angle.source;
  e.callback_angle = angle.callback;
  e.scale_angle = scale_angle;
  e.texture_scale[0] = 1.0f;
  e.texture_scale[1] = 1.0f;
  e.texture_words[0] = texture_word0;
  e.texture_words[1] = texture_word1;
  return e;
}

// The face is copied character by character into the element's fixed font_face array, not kept as
// a pointer.
struct Font {
  const char* face;  // "Quartz" or "MS Serif"
  int32_t weight;
};

constexpr StringElement string_element(const ElementHeader& header, ModuleVariable source, StringCallback callback,
                               Point box_size, uint32_t text_colour, Font font, int32_t char_count) {
  StringElement e{};
  e.header = header;
  e.sources[0] = source;
  e.string_callback = callback;
  e.box_size = box_size;
  e.text_colour = text_colour;
  // Copies the face up to its NUL or 31 characters, whichever comes first; for example, "Quartz"
  // fills six. The rest of font_face stays zero from the value-initialisation.
  for (int i = 0; i < 31 && font.face[i] != '\0'; ++i) e.font_face[i] = font.face[i];
  e.font_weight = font.weight;
  // Every string element gets the same charset and format words, whatever font it names. Only the
  // first source slot is filled.
  e.font_charset = 1;
  e.text_format = 37;
  e.char_count = char_count;
  return e;
}

// Mouse area rows.
constexpr MouseArea parent_area(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t help_id = 0) {
  // A parent row carries its rectangle and help id, with no cursor, mouse flags, event or
  // callback.
  return MouseArea{kAreaParent, {x, y, w, h}, kCursorNone, help_id, 0, 0, nullptr, 0};
}
// A child row carries the cursor, flags, event id and optional callback, and its help id is always
// 0.
constexpr MouseArea child_area(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cursor, uint32_t mouse_flags,
                               uint32_t event_id, MouseCallback callback = nullptr) {
  return MouseArea{kAreaChild, {x, y, w, h}, cursor, 0, mouse_flags, event_id, callback, 0};
}
// The end markers carry only their kind; every other field is zero.
constexpr MouseArea end_of_parent() { return MouseArea{kAreaEndOfParent, {}, 0, 0, 0, 0, nullptr, 0}; }
constexpr MouseArea end_of_list() { return MouseArea{kAreaEndOfList, {}, 0, 0, 0, 0, nullptr, 0}; }

}  // namespace zt
