// Change detection: which elements are drawn now, and whether anything the picture shows changed.

#include <cstring>

#include "gauge_drawing.h"
#include "panelhost/element_kind.h"

namespace panelhost {
namespace {

// Records, for each element, whether it is drawn and what it shows, in d.seen, and reports whether
// any of it differs from the last survey. Hiddenness passes down the tree: an element is below a
// hidden subtree if its own flag says so or its parent is below one, so parents must come before
// children in g.nodes. Values are compared bit for bit, so a NaN matches itself and 0.0 differs
// from -0.0.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Works out which elements are drawn now and whether anything shown differs from the picture.
bool survey(const PictureSource& host, Gauge& g, GaugeDrawing& d) {
  const std::size_t n = g.nodes.size();
  // A new install count or node count forces a change, and a different count also resets every
  // Seen entry.
  bool changed = !d.valid || d.installs != g.installs || d.seen.size() != n;
  d.installs = g.installs;
  if (d.seen.size() != n) d.seen.assign(n, Seen{});
  d.below_hidden.resize(n);
  d.drawn.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Node& node = g.nodes[i];
    const zt::ElementHeader* e = node.element;
    const uint32_t flags = e->image_flags;
    bool below = (flags & zt::kImageSubtreeHidden) != 0 ||
                 (node.parent >= 0 && d.below_hidden[static_cast<size_t>(node.parent)] != 0);
    d.below_hidden[i] = below ? 1 : 0;
    bool drawn = !below && (flags & zt::kImageHidden) == 0 && host.failure_action(*e) != 3;
    d.drawn[i] = drawn ? 1 : 0;
    Seen& seen = d.seen[i];
    if (seen.drawn != drawn) {
      seen.drawn = drawn;
      changed = true;
    }
    // Undrawn elements keep their last recorded values, so they are compared again once drawn.
    if (!drawn) continue;
    bool keyed = (flags & zt::kImageColourKey) != 0;
    const unsigned pictured = node.kind->pictured;
    // What the kind does not picture is recorded as 0, so its changes never count.
    const double v[4] = {(pictured & kShowsAngle) ? node.angle : 0.0, (pictured & kShowsImage) ? node.image : 0.0,
                         (pictured & kShowsPosition) ? node.x : 0.0, (pictured & kShowsPosition) ? node.y : 0.0};
    if (pictured & kShowsText) {
      const uint32_t colour = reinterpret_cast<const zt::StringElement*>(e)->text_colour;
      if (seen.colour != colour) {
        seen.colour = colour;
        changed = true;
      }
      const char* text = node.text.data();
      // The text ends at its first NUL, or at the buffer's end if it has none.
      std::size_t len = strnlen(text, node.text.size());
      if (seen.text.size() != len || std::memcmp(seen.text.data(), text, len) != 0) {
        seen.text.assign(text, len);
        changed = true;
      }
    }
    if (seen.keyed != keyed) {
      seen.keyed = keyed;
      changed = true;
    }
    for (int k = 0; k < 4; ++k) {
      if (!same_bits(seen.v[k], v[k])) {
        seen.v[k] = v[k];
        changed = true;
      }
    }
  }
  return changed;
}

}  // namespace panelhost
