/*
 * Carries pictures both ways between a Canvas and Cairo image surfaces. Surface wraps an ARGB32
 * surface around its own copy of a Canvas's pixels and destroys that surface with itself.
 * canvas_of copies a flushed surface back into a new Canvas one row at a time.
 */
#pragma once

// Pictures handed to Cairo and back.

#include <cairo.h>

#include <cstring>
#include <vector>

#include "panelhost/render.h"

namespace panelhost {

// A Cairo surface over a copy of a picture's pixels.
struct Surface {
  explicit Surface(const Canvas& c) : pixels(c.pixels) {
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
                                                  c.width, c.height, c.width * 4);
  }
  ~Surface() { cairo_surface_destroy(surface); }
  // Copying is shut off because two copies would destroy the same surface.
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  Pixels pixels;
  cairo_surface_t* surface;
};

inline Canvas canvas_of(cairo_surface_t* surface) {
  // Flushing first puts any pending drawing into the data read below.
  cairo_surface_flush(surface);
  Canvas c;
  c.reset(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // The surface's stride may be wider than width * 4 bytes, so each row is copied on its own into
  // the packed rows of the Canvas.
  for (int y = 0; y < c.height; ++y)
    std::memcpy(c.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(c.width), data + static_cast<size_t>(y) * stride,
                static_cast<size_t>(c.width) * 4);
  return c;
}

}  // namespace panelhost
