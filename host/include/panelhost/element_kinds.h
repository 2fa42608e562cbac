#pragma once

// The rules of each element kind in one table: its name, which bitmaps it draws with, what it
// shows (the dump lists it; a change to what the picture depends on redraws the gauge), the limits
// its record must keep, and how its values become what it shows.

#include <cstdint>
#include <string>
#include <vector>

#include "zt84/records.h"

namespace panelhost {

struct Node;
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

// Each further image of an element (an icon's next image, a moving image's or sprite's mask) is
// this many resource ids on.
inline constexpr uint32_t kImageIdStep = 3;

struct ElementKind {
  const char* name;   // as the dump names it
  Images images;
  unsigned shows;     // Shows bits in the dump
  unsigned pictured;  // Shows bits that the picture depends on
  // Refuses a record that no gauge can have (throws HostError naming `where`), at load.
  void (*check)(const zt::ElementHeader& element, const std::string& where);
  // Turns the element's sources and callbacks into what the node shows.
  void (*update)(Evaluation& evaluation, Node& node);
};

// The rules of a kind, or null for a kind that no element may have.
const ElementKind* element_kind(int32_t kind);

// The k-th bitmap id of an element (0: its image; 1: an icon's second image or a mask).
constexpr uint32_t image_id(const zt::ElementHeader& element, uint32_t k) {
  return element.resource_id + kImageIdStep * k;
}
constexpr uint32_t mask_id(const zt::ElementHeader& element) { return image_id(element, 1); }

// The bitmap ids an element draws with, in the order Node::bitmaps holds them.
std::vector<uint32_t> image_ids(const zt::ElementHeader& element);

}  // namespace panelhost
