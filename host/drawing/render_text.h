#pragma once

// Text of string elements: faces found through fontconfig ("Quartz" is a seven-segment LCD face,
// "MS Serif" a serif face; other names go to fontconfig as they are), laid out on one line,
// centred in the box both ways, and drawn with Cairo.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render_raster.h"

namespace panelhost::text {

// A string laid out in its box; recomputed only when what it depends on changes.
struct Layout {
  // what it was laid out for
  std::string face;
  int32_t weight = 0;
  int box_w = -1;
  int box_h = -1;
  double stretch = 1;
  std::string text;
  // the result
  cairo_scaled_font_t* font = nullptr;  // owned by the font cache
  std::string utf8;                     // the text as UTF-8
  std::vector<cairo_glyph_t> glyphs;    // relative to the box's top-left
  double width = 0;                     // advance width of the whole text
  double ink_left = 0, ink_right = 0;   // where its ink starts and ends, from the box's left edge
};

// Lays out `text` (bytes as the gauge wrote them) for the box, its glyphs `stretch` times as wide
// as the face draws them (a picture drawn smaller one way than the other); reuses the layout when
// nothing changed. Returns false when no font could be had.
bool layout(Layout& layout, const char* face, int32_t weight, int box_w, int box_h, const std::string& text,
            double stretch = 1);

// Draws a laid-out text with the box's top-left at (x, y), clipped to the box, in a Windows
// colour value 0x00BBGGRR: each glyph as Cairo renders it (kept once rendered), placed and
// laid over the picture as Cairo would, without Cairo's per-call allocations.
void draw(const raster::Target& target, const Layout& layout, int x, int y, uint32_t colour);

// The family that a face name resolves to (for messages and tests).
std::string resolved_family(const char* face, int32_t weight);

}  // namespace panelhost::text
