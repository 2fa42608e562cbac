#pragma once

// The rules of each element kind in one table: its name, which bitmaps it draws with, what it
// shows (the dump lists it; a change to what the picture depends on redraws the gauge), the limits
// its record must keep, the words the host fills in at install, and how its values become what it
// shows.
//
// Each gauge header version lays its element records out in its own way: version 610 has all
// seven kinds, version 800 only the static image and the icon, at other offsets and with an icon's
// images one resource id apart. A header layout names the kinds its version has and what else the
// host does for gauges of that version.

#include <cstdint>
#include <string>
#include <vector>

#include "panelhost/gauge.h"
#include "zt84/records.h"

namespace panelhost {

struct Evaluation;  // one element's update in progress (panel/evaluation.h)

// What a node of a kind shows.
enum Shows : unsigned {
  kShowsValue = 1,     // value: the callback's result (dumped, not drawn by itself)
  kShowsAngle = 2,     // angle
  kShowsImage = 4,     // image: the icon image
  kShowsPosition = 8,  // x and y
  kShowsText = 16,     // text and its colour
};

// Which bitmaps a kind draws with, from its resource id.
enum class Images {
  none,            // strings
  one,             // the resource id
  icon_set,        // image_count images
  image_and_mask,  // the image, then its mask
};

struct ElementKind {
  const char* name;   // as the dump names it
  Images images;
  uint32_t image_step;  // each further image (an icon's next image, a mask) is this many ids on
  unsigned shows;     // Shows bits in the dump
  unsigned pictured;  // Shows bits that the picture depends on
  std::size_t record_size;  // the record's bytes in its layout
  // Refuses a record that no gauge can have (throws HostError naming `where`), at load: its
  // limits, and its tables and callbacks within the module's memory and code.
  void (*check)(const zt::ElementHeader& element, const ModuleImage& image, const std::string& where);
  // The number of images of an icon set.
  int32_t (*image_count)(const zt::ElementHeader& element);
  // Fills in the words of the record that the panel system owns, once the node's bitmaps are found.
  void (*attach)(Node& node);
  // Turns the element's sources and callbacks into what the node shows.
  void (*update)(Evaluation& evaluation, Node& node);
};

// The element records of one gauge header version.
struct HeaderLayout {
  int32_t version;
  const ElementKind* const* kinds;  // indexed by zt::ElementKind; null for a kind the layout lacks
  int32_t kind_count;
  // The gauge's mouse areas stand in its header: the host lays them out on the background's size
  // after install (the module calls no mouse-area service) and removes them at kill.
  bool areas_in_header;
  // The host calls the header's gauge callback with zt::kServiceStarted once per install, after
  // initialize.
  bool started_by_callback;
};

// The layout of a gauge header version, or null for a version the host does not know.
const HeaderLayout* header_layout(int32_t version);

// The rules of a kind in a layout, or null for a kind that no element of that layout may have.
const ElementKind* element_kind(const HeaderLayout& layout, int32_t kind);

// The k-th bitmap id of an element (0: its image; 1: an icon's second image or a mask).
inline uint32_t image_id(const Node& node, uint32_t k) { return node.element->resource_id + node.kind->image_step * k; }
inline uint32_t mask_id(const Node& node) { return image_id(node, 1); }

// The bitmap ids an element of a kind draws with, in the order Node::bitmaps holds them.
std::vector<uint32_t> image_ids(const ElementKind& kind, const zt::ElementHeader& element);

}  // namespace panelhost
