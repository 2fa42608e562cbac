#pragma once

// The validator's reading of a gauge's records in either header layout (version 610 with its seven
// element kinds, version 800 with its static image and icon), from the host's kind descriptors
// (panelhost/kind_table.h): what each kind moves (its module variables and callbacks) and which
// bitmaps it draws with.

#include <cstdint>
#include <string>
#include <vector>

#include "zt84/records.h"
#include "panelhost/host_error.h"

namespace panelhost::validate {

// One motion of an element: its module variable and its callback field.
struct MotionSlot {
  const char* name;  // "value", "x", "y" or "angle"
  zt::ModuleVariable* source;
  zt::ElementCallback* callback;
};

// Whether an element kind exists in a header version.
bool kind_known(int32_t version, int32_t kind);
// The kind's name, as the dump and the description give it.
const char* kind_label(int32_t kind);

// The element's motions (none for static images and strings).
std::vector<MotionSlot> motions(int32_t version, zt::ElementHeader& element);
// A string's callback field, or null for other kinds.
zt::StringCallback* string_callback(int32_t version, zt::ElementHeader& element);
// The number of images of an icon (0 for other kinds).
int32_t icon_images(int32_t version, const zt::ElementHeader& element);
// The bitmap ids an element draws with: its image, an icon's further images, a mask.
std::vector<uint32_t> bitmap_ids(int32_t version, const zt::ElementHeader& element);
// The size of the element's record in its layout.
std::size_t record_size(int32_t version, int32_t kind);

using panelhost::hex;  // ids in messages, as the host writes them

}  // namespace panelhost::validate
