#pragma once

// The element records of a version-800 gauge header. The element header is the common one
// (zt84/records.h); what follows it is laid out anew, and only two kinds exist: the static image
// and the icon. An icon's image k is the bitmap resource_id + k (not + 3k as in version 610).
//
// A version-800 gauge names its mouse area list in the header's mouse_areas and never installs or
// registers it itself: the panel system lays the areas out on the background's size after install
// and removes them at kill. After initialize it calls the header's gauge_callback with service
// kServiceStarted, once per install.

#include <cstddef>
#include <cstdint>

#include "zt84/records.h"

namespace zt {

// The Linkage's version word of a module whose gauges use header version 800.
inline constexpr uint32_t kLinkageVersion800 = 0x800;

// The gauge callback's service number that follows initialize.
inline constexpr int32_t kServiceStarted = 10;

#pragma pack(push, 4)

struct StaticImageElement800 {
  ElementHeader header;
  uint8_t host_owned_60[36];
};

struct IconElement800 {
  ElementHeader header;
  ModuleVariable source;
  uint8_t host_owned_88[4];
  int32_t icon_word;  // a word for the panel system, given per icon
  uint8_t host_owned_96[16];
  int32_t image_count;
  uint8_t host_owned_116[16];
  ElementCallback callback;
  uint8_t host_owned_136[4];
};

#pragma pack(pop)

constexpr StaticImageElement800 static_element_800(const ElementHeader& header) {
  StaticImageElement800 e{};
  e.header = header;
  return e;
}

constexpr IconElement800 icon_element_800(const ElementHeader& header, ModuleVariable source, ElementCallback callback,
                                          int32_t icon_word, int32_t image_count) {
  IconElement800 e{};
  e.header = header;
  e.source = source;
  e.icon_word = icon_word;
  e.image_count = image_count;
  e.callback = callback;
  return e;
}

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(StaticImageElement800) == 96);
static_assert(sizeof(IconElement800) == 140);
static_assert(offsetof(IconElement800, source) == 60 && offsetof(IconElement800, icon_word) == 92 &&
              offsetof(IconElement800, image_count) == 112 && offsetof(IconElement800, callback) == 132);
#endif

}  // namespace zt
