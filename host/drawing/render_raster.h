#pragma once

// The raster operations under the renderer: bitmaps prepared for drawing (colour key applied,
// transparent border, runs of visible pixels), mask windows, plain blits and affine drawing with
// bilinear filtering. Pixels are premultiplied 0xAARRGGBB words.

#include <cstdint>
#include <vector>

#include "panelhost/image.h"
#include "panelhost/pixels.h"
#include "panelhost/raster_versions.h"

namespace panelhost::raster {

// A half-open rectangle [x0, x1) x [y0, y1).
struct Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  Rect intersect(const Rect& o) const;
};

// A run of pixels [x0, x1) in one row.
struct Run {
  int32_t x0, x1;
};

// Runs of pixels per row.
struct Runs {
  std::vector<uint32_t> first;  // height + 1 entries: row y's runs are [first[y], first[y + 1])
  std::vector<Run> runs;
};

// A bitmap ready to draw. Made from a bitmap, every pixel is either opaque or transparent (0); the
// colour key, when asked for, makes pure black transparent before any filtering, so filtered edges
// carry no dark fringe. A shrunk texture (see shrink) also has partly covered pixels at its edges.
// The pixels sit inside a transparent border of kBorder pixels, which lets the filter read around
// the edges without checks.
struct Texture {
  static constexpr int kBorder = 2;
  int width = 0;
  int height = 0;
  int stride = 0;  // width + 2 * kBorder
  Pixels storage;
  Runs visible;    // the opaque pixels, per row: copied as they are
  Runs blended;    // the partly transparent pixels of a shrunk texture, per row: laid over
  Rect ink;        // bounding box of the pixels drawn (empty when there are none)

  const uint32_t* origin() const { return storage.data() + kBorder * stride + kBorder; }
  uint32_t at(int x, int y) const { return origin()[y * stride + x]; }
};

Texture make_texture(const Image& image, bool colour_key);

// Where a bitmap lands when a picture is drawn smaller than its gauge, by factors sx, sy in (0, 1]
// across and down: a bitmap pixel u covers [u * s + phase, (u + 1) * s + phase) of its shrunk
// copy, 0 <= phase < 1. Bitmaps drawn in place (static images, icons, mask windows) are shrunk
// with the phase of their position, so that they land on whole pixels; moving ones with none.
struct Shrink {
  double sx = 1, sy = 1;
  double phase_x = 0, phase_y = 0;
};

// The bitmap's texture (as make_texture makes it) shrunk, read straight from the bitmap: each pixel
// the premultiplied average of the texels it covers, so that its edges turn partly transparent as
// the bitmap's own edges cover them in part.
Texture shrink(const Image& image, bool colour_key, const Shrink& by);

// A mask bitmap as a window: pure black is outside, any other colour inside; colours other than
// the window colour (1, 1, 1) are the mask's own markings, drawn over what shows through.
struct Window {
  int width = 0;
  int height = 0;
  Runs inside;
  Texture markings;
  bool has_markings = false;
  // A shrunk window's edge pixels, which the window covers in part: their runs, and each one's
  // coverage (0 to 255) in a width x height array.
  Runs partial;
  std::vector<uint8_t> coverage;
};

Window make_window(const Image& mask);

// The mask's window shrunk as shrink() shrinks a texture, straight from the mask (as make_window
// would read it): pixels that it covers whole are inside, those it covers in part show what is
// drawn through them by the part covered; its markings shrunk alike.
Window shrink(const Image& mask, const Shrink& by);

// The picture being drawn into.
struct Target {
  uint32_t* pixels;
  int width;
  int height;
  Rect bounds() const { return {0, 0, width, height}; }
};

// Copies the texture's opaque pixels with its top-left at (x, y), and lays its partly transparent
// ones over the picture, within clip.
void blit(const Target& dst, const Texture& src, int64_t x, int64_t y, const Rect& clip);

// A map from picture coordinates to texture coordinates: u = a*x + b*y + c, v = d*x + e*y + f,
// where a pixel's centre is at +0.5 in both spaces.
struct Affine {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
};

// Draws the texture through the inverse map `to_texture`, bilinear-filtered, over the picture,
// within clip and, when given, only inside the window placed with its top-left at (wx, wy).
void draw_affine(const Target& dst, const Texture& src, const Affine& to_texture, const Rect& clip,
                 const Window* window = nullptr, int64_t wx = 0, int64_t wy = 0);

// The bounding box of a texture rectangle mapped forward by the inverse of `to_texture`.
Rect forward_bounds(const Affine& to_texture, const Rect& texture_rect);

// Fills a rectangle with one premultiplied colour, over what is there.
void fill(const Target& dst, const Rect& rect, uint32_t colour);

// std::lround(v) without the library call, as a turned image's runs are set up: the nearest whole
// number, half-way cases away from zero.
long nearest(double v);

}  // namespace panelhost::raster
