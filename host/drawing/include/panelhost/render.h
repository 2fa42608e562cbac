#pragma once

// The host's drawing: a gauge's element tree drawn into an RGBA picture at the size of its
// background, one picture pixel per background pixel (or smaller, see set_picture_size), in
// drawing order (an element, then the subtree of each child in list order).
//
// The host keeps one picture per gauge and redraws it from the draw routine (plot_elements) only
// when something that the gauge shows has changed since the last drawing: a drawn element's
// angle, position, image, text or colour, or whether an element is drawn at all. An unchanged
// frame draws nothing; Gauge::redraws counts the drawings.
//
// Bad input (a missing or zero-sized bitmap, a mask that does not fit its window, a text wider
// than its box) is drawn as far as it can be or skipped, with one warning per element.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panelhost/gauge.h"
#include "panelhost/picture_source.h"
#include "panelhost/pixels.h"
#include "zt84/records.h"

namespace panelhost {


// Pixels are premultiplied 0xAARRGGBB words, top-down rows without padding.
struct Canvas {
  int width = 0;
  int height = 0;
  Pixels pixels;

  void reset(int w, int h);  // w x h, all transparent
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// A pixel as straight (not premultiplied) red, green, blue and alpha.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};
Rgba rgba_at(const Canvas& canvas, int x, int y);

// Brings the gauge's picture up to date: draws it when something it shows changed since the last
// drawing (or it was never drawn). Returns whether it drew. Never throws.
bool plot(const PictureSource& host, Gauge& gauge);

// Draws the gauge's picture at w x h pixels from now on, for a box smaller than the gauge: every
// bitmap averaged down to that scale where it lands, texts laid out at it, the elements placed as
// they scale. A size that is not smaller on both sides (0 x 0 among them) draws it at its own size
// again. The next plot draws it when the size changed.
void set_picture_size(Gauge& gauge, int w, int h);

// Draws the gauge's picture afresh, whatever changed. Never throws.
void redraw(const PictureSource& host, Gauge& gauge);

// Forgets that the picture is up to date (the host calls it when a gauge is installed again).
void invalidate(Gauge& gauge);

// The gauge's picture as last drawn (empty before the first drawing).
const Canvas& picture(const Gauge& gauge);

// The warnings that drawing the gauge has given, one per element at most, in the order given.
// Each is also written to standard error when first given, unless quiet_warnings(true).
const std::vector<std::string>& render_warnings(const Gauge& gauge);
void quiet_warnings(bool quiet);

// The font family that a string's face name and weight resolve to ("Quartz": a DSEG7 face).
std::string face_family(const std::string& face, int32_t weight);

// Gauges side by side, each at its own size, on a transparent picture (one gauge: exactly its
// picture); a gauge whose picture is empty takes no room. Pictures are brought up to date first.
Canvas compose(const PictureSource& host, const std::vector<Gauge*>& gauges);

// Every installed gauge of the host, as compose() lays them out.
Canvas render_host(const PictureSource& host);

// Writes a picture as an RGBA PNG file. Throws std::runtime_error when it cannot.
void write_png(const Canvas& canvas, const std::string& path);

// Reads a PNG file into a picture. Throws std::runtime_error when it cannot.
Canvas read_png(const std::string& path);

// One cell of a gallery sheet: a gauge's picture and its label.
struct GalleryEntry {
  std::string title;   // the gauge's title
  std::string detail;  // a second, smaller line (the deliverable, or what went wrong)
  Canvas picture;      // empty when the gauge could not be drawn
  bool failed = false;
};

// A sheet of labelled pictures on a panel-grey ground, laid out in rows no wider than
// max_width (wider pictures get a row of their own).
Canvas gallery_sheet(const std::vector<GalleryEntry>& entries, int max_width = 1600);

}  // namespace panelhost
