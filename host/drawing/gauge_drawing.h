#pragma once

// The renderer's state of one gauge (Gauge::drawing) and the steps of bringing its picture up to
// date: survey what it shows now, then paint it when that changed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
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

// What a cache entry was made from: a bitmap as it stood (its pixels may be read lazily, or
// change when the gauge is loaded again).
struct MadeFrom {
  const void* data = nullptr;
  int width = 0, height = 0;
  // true when the entry must be made (again) from the image; notes the image as its source
  bool renew(const Image& image) {
    if (data == image.source() && width == image.width && height == image.height) return false;
    data = image.source(), width = image.width, height = image.height;
    return true;
  }
};

// The renderer's state of one gauge.
struct GaugeDrawing {
  Canvas canvas;
  bool valid = false;  // the picture shows the gauge as `seen` records
  uint64_t installs = 0;  // the gauge's installs when it was surveyed
  std::vector<Seen> seen;
  std::vector<uint8_t> below_hidden;  // scratch: under a subtree_hidden element
  std::vector<uint8_t> drawn;         // scratch: whether each element is drawn this time

  // The picture's size when it is drawn smaller than the gauge (0 x 0: the gauge's own size), and
  // its pixels per gauge pixel across and down.
  int size_w = 0, size_h = 0;
  double sx = 1, sy = 1;
  bool shrunk() const { return size_w > 0; }

  struct TextureEntry {
    MadeFrom from;
    raster::Texture texture;
  };
  struct WindowEntry {
    MadeFrom from;
    raster::Window window;
  };
  // A bitmap shrunk in place: its top-left on the picture.
  struct PlacedTexture {
    MadeFrom from;
    int x = 0, y = 0;
    raster::Texture texture;
  };
  struct PlacedWindow {
    MadeFrom from;
    int x = 0, y = 0;
    raster::Window window;
  };
  std::map<std::pair<const Image*, bool>, TextureEntry> textures;
  std::map<const Image*, WindowEntry> windows;
  // Drawn smaller: moving bitmaps shrunk, and bitmaps and windows shrunk where they stand.
  std::map<std::tuple<const Image*, bool, bool>, TextureEntry> shrunk_textures;
  std::map<std::tuple<const Image*, bool, int, int>, PlacedTexture> placed_textures;
  std::map<std::tuple<const Image*, int, int>, PlacedWindow> placed_windows;
  std::map<int, text::Layout> layouts;

  std::set<int> warned;
  std::vector<std::string> warnings;

  const raster::Texture& texture(const Image& image, bool keyed) {
    TextureEntry& e = textures[{&image, keyed}];
    if (e.from.renew(image)) e.texture = raster::make_texture(image, keyed);
    return e.texture;
  }

  const raster::Window& window(const Image& image) {
    WindowEntry& e = windows[&image];
    if (e.from.renew(image)) e.window = raster::make_window(image);
    return e.window;
  }

  // The bitmap shrunk for the picture: its pixel (u, v) at (u * kx, v * ky) of the shrunk copy.
  // A bitmap that only moves is shrunk as the picture is (kx = sx, ky = sy); one that turns is
  // shrunk alike both ways, by the smaller of the two, so that turned either way it is read no
  // more than a texel a pixel.
  struct Shrunk {
    double kx = 1, ky = 1;
    const raster::Texture* texture = nullptr;
  };
  Shrunk shrunk_texture(const Image& image, bool keyed, bool turns) {
    const double kx = turns ? std::min(sx, sy) : sx, ky = turns ? kx : sy;
    TextureEntry& e = shrunk_textures[{&image, keyed, turns}];
    if (e.from.renew(image)) e.texture = raster::shrink(image, keyed, raster::Shrink{kx, ky, 0, 0});
    return Shrunk{kx, ky, &e.texture};
  }

  // The bitmap with its top-left at gauge pixel (x, y), shrunk onto the picture's pixels.
  const PlacedTexture& placed_texture(const Image& image, bool keyed, int x, int y) {
    PlacedTexture& e = placed_textures[{&image, keyed, x, y}];
    if (e.from.renew(image)) {
      const raster::Shrink by = placed(x, y, e.x, e.y);
      e.texture = raster::shrink(image, keyed, by);
    }
    return e;
  }

  // The mask window with its top-left at gauge pixel (x, y), shrunk onto the picture's pixels.
  const PlacedWindow& placed_window(const Image& image, int x, int y) {
    PlacedWindow& e = placed_windows[{&image, x, y}];
    if (e.from.renew(image)) {
      const raster::Shrink by = placed(x, y, e.x, e.y);
      e.window = raster::shrink(image, by);
    }
    return e;
  }

  // Where gauge pixel (x, y) lands on the picture: the whole picture pixel (px, py) and the
  // shrink that starts there.
  raster::Shrink placed(int x, int y, int& px, int& py) const {
    const double fx = std::floor(x * sx), fy = std::floor(y * sy);
    px = static_cast<int>(fx), py = static_cast<int>(fy);
    return raster::Shrink{sx, sy, x * sx - fx, y * sy - fy};
  }

  // Draws the picture at w x h from now on (0 x 0: the gauge's own size).
  void set_size(int w, int h, int gauge_w, int gauge_h);
  // Works the scale out again for the gauge's size (which a reload may change).
  void fit(int gauge_w, int gauge_h);
  int asked_w = 0, asked_h = 0;    // the size asked for
  int fitted_w = 0, fitted_h = 0;  // the gauge's size that the scale is worked out for
};

// The gauge's drawing state, made on first use.
GaugeDrawing& drawing_of(Gauge& gauge);

// Works out which elements are drawn now (d.drawn) and whether anything shown differs from the
// picture.
bool survey(const PictureSource& host, Gauge& gauge, GaugeDrawing& d);

// Draws the picture afresh from what the survey found.
void paint(Gauge& gauge, GaugeDrawing& d);

// Whether warnings stay off standard error (quiet_warnings).
bool warnings_quiet();

}  // namespace panelhost
