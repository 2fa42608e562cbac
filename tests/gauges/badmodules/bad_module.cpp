// Variants of a module that the host must refuse: an unknown header version, no element list,
// an element tree that loops, one nested absurdly deep, an element whose bitmap is missing.

#include "zt84/module.h"

namespace {

using namespace zt;

#if defined(BAD_MISSINGBITMAP)
constexpr uint32_t kChildBitmap = 77;  // the module carries bitmaps 1 and 2 only
#else
constexpr uint32_t kChildBitmap = 2;
#endif

extern ElementHeader* const child_list[];

IconElement child = icon_element(element_header(kIcon, kChildBitmap, {0, 0}, {}, nullptr, nullptr, 0), variable(), nullptr, 1);

StaticImageElement background = static_element(element_header(kStaticImage, 1, {0, 0}, {}, child_list, nullptr, 0));

#if defined(BAD_LOOPING)
// The child lists the background again.
ElementHeader* const loop_list[] = {&background.header, nullptr};
#endif
ElementHeader* const child_list[] = {&child.header, nullptr};

#if defined(BAD_DEEPNEST)
IconElement chain[100];
ElementHeader* chain_lists[100][2];
ElementHeader* const chain_head[] = {&chain[0].header, nullptr};
struct Chain {
  Chain() {
    for (int i = 0; i < 100; ++i) {
      chain[i] = icon_element(element_header(kIcon, 2, {0, 0}, {}, nullptr, nullptr, 0), variable(), nullptr, 1);
      chain_lists[i][0] = i + 1 < 100 ? &chain[i + 1].header : nullptr;
      chain_lists[i][1] = nullptr;
      chain[i].header.next_elements = chain_lists[i];
    }
    background.header.next_elements = chain_head;
  }
} const chain_builder;
#endif

#if defined(BAD_LOOPING)
struct Loop {
  Loop() { child.header.next_elements = loop_list; }
} const loop_builder;
#endif

#if defined(BAD_NULLELEMENTS)
[[maybe_unused]] ElementHeader* const unused_list[] = {&background.header, nullptr};
#define ELEMENT_LIST nullptr
#else
ElementHeader* const element_list[] = {&background.header, nullptr};
#define ELEMENT_LIST element_list
#endif

constexpr GaugeHeader header() {
  GaugeHeader h = gauge_header("Bad Module", 100, ELEMENT_LIST);
#if defined(BAD_BADVERSION)
  h.version = 999;
#endif
  return h;
}

}  // namespace

zt::Module zt::module = {.header = header(), .mouse_areas = nullptr, .hooks = {}};
