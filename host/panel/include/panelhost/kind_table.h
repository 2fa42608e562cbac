#pragma once

// The rules of each element kind (panelhost/element_kind.h) in one table.
//
// Each gauge header version lays its element records out in its own way: version 610 has all
// seven kinds, version 800 only the static image and the icon, at other offsets and with an icon's
// images one resource id apart. A header layout names the kinds its version has and what else the
// host does for gauges of that version.

#include <cstdint>
#include <vector>

#include "panelhost/element_kind.h"
#include "zt84/records.h"

namespace panelhost {

// The layout of a gauge header version, or null for a version the host does not know.
const HeaderLayout* header_layout(int32_t version);

// The rules of a kind in a layout, or null for a kind that no element of that layout may have.
const ElementKind* element_kind(const HeaderLayout& layout, int32_t kind);

// The bitmap ids an element of a kind draws with, in the order Node::bitmaps holds them.
std::vector<uint32_t> image_ids(const ElementKind& kind, const zt::ElementHeader& element);

}  // namespace panelhost
