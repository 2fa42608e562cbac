#pragma once

// The renderer's state of one gauge (Gauge::drawing) and the steps of bringing its picture up to
// date: survey what it shows now, then paint it when that changed.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/render.h"
#include "render_raster.h"
#include "render_text.h"

namespace panelhost {

// What an element shows, as of the last drawing: enough to tell whether a redraw is needed.
struct Seen {
  bool drawn = false;
  bool keyed = false;
  double v[4] = {0, 0, 0, 0};  // angle, image, x, y, as its kind's `pictured` bits say
  uint32_t colour = 0;
  std::string text;
};

// The renderer's state of one gauge.
struct GaugeDrawing {
  Canvas canvas;
  bool valid = false;  // the picture shows the gauge as `seen` records
  std::vector<Seen> seen;
  std::vector<uint8_t> below_hidden;  // scratch: under a subtree_hidden element
  std::vector<uint8_t> drawn;         // scratch: whether each element is drawn this time

  struct TextureEntry {
    const void* data = nullptr;
    int width = 0, height = 0;
    raster::Texture texture;
  };
  std::map<std::pair<const Image*, bool>, TextureEntry> textures;
  struct WindowEntry {
    const void* data = nullptr;
    int width = 0, height = 0;
    raster::Window window;
  };
  std::map<const Image*, WindowEntry> windows;
  std::map<int, text::Layout> layouts;

  std::set<int> warned;
  std::vector<std::string> warnings;

  const raster::Texture& texture(const Image& image, bool keyed) {
    TextureEntry& e = textures[{&image, keyed}];
    if (e.data != image.source() || e.width != image.width || e.height != image.height) {
      e.texture = raster::make_texture(image, keyed);
      e.data = image.source();
      e.width = image.width;
      e.height = image.height;
    }
    return e.texture;
  }

  const raster::Window& window(const Image& image) {
    WindowEntry& e = windows[&image];
    if (e.data != image.source() || e.width != image.width || e.height != image.height) {
      e.window = raster::make_window(image);
      e.data = image.source();
      e.width = image.width;
      e.height = image.height;
    }
    return e.window;
  }
};

// The gauge's drawing state, made on first use.
GaugeDrawing& drawing_of(Gauge& gauge);

// Works out which elements are drawn now (d.drawn) and whether anything shown differs from the
// picture.
bool survey(const Host& host, Gauge& gauge, GaugeDrawing& d);

// Draws the picture afresh from what the survey found.
void paint(Gauge& gauge, GaugeDrawing& d);

// Whether warnings stay off standard error (quiet_warnings).
bool warnings_quiet();

}  // namespace panelhost
