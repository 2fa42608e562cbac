#pragma once

// What an element kind is: its name, which bitmaps it draws with, what it shows (the dump lists
// it; a change to what the picture depends on redraws the gauge), the limits its record must
// keep, the words the host fills in at install, and how its values become what it shows; and what
// a gauge header version's element layout is. The table of kinds and layouts is the panel's
// (panelhost/kind_table.h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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

// How the renderer draws an element of a kind (drawing/render.cpp has one routine for each).
enum class Drawing {
  none,     // nothing of its own
  placed,   // its image where it stands (a static image; an icon's chosen image)
  turned,   // its image turned about its pivot (a needle)
  slid,     // its image moved by its values (a slider)
  masked,   // its image moved behind its mask window (a moving image)
  textured, // its texture moved and turned behind its mask window (a sprite)
  text,     // its text in its box (a string)
};

// A motion of a kind: its name, and where its module variable and its callback stand in the
// record (byte offsets).
struct MotionField {
  const char* name;  // "value", "x", "y" or "angle"
  std::size_t source;
  std::size_t callback;
};

struct ElementKind {
  const char* name;   // as the dump names it
  Images images;
  Drawing drawing;
  uint32_t image_step;  // each further image (an icon's next image, a mask) is this many ids on
  unsigned shows;     // Shows bits in the dump
  unsigned pictured;  // Shows bits that the picture depends on
  std::size_t record_size;  // the record's bytes in its layout
  std::span<const MotionField> motions;  // in the order the host runs them
  std::size_t string_callback;  // a string's callback field (its offset), or 0: none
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

// The k-th bitmap id of an element (0: its image; 1: an icon's second image or a mask).
inline uint32_t image_id(const Node& node, uint32_t k) { return node.element->resource_id + node.kind->image_step * k; }
inline uint32_t mask_id(const Node& node) { return image_id(node, 1); }

// A motion's module variable and callback in an element's record.
inline zt::ModuleVariable* motion_source(zt::ElementHeader& element, const MotionField& m) {
  return reinterpret_cast<zt::ModuleVariable*>(reinterpret_cast<char*>(&element) + m.source);
}
inline zt::ElementCallback* motion_callback(zt::ElementHeader& element, const MotionField& m) {
  return reinterpret_cast<zt::ElementCallback*>(reinterpret_cast<char*>(&element) + m.callback);
}

// The name of an element's kind, as the dump gives it.
inline const char* kind_name(const Node& node) { return node.kind != nullptr ? node.kind->name : "unknown"; }

}  // namespace panelhost
