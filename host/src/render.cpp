// Draws a gauge's element tree into its picture, and keeps the picture up to date from frame to
// frame by redrawing only when something shown changed.

#include "panelhost/render.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "render_raster.h"
#include "render_text.h"

namespace panelhost {

using raster::Affine;
using raster::Rect;
using raster::Target;
using raster::Texture;
using raster::Window;

namespace {

// Set by quiet_warnings. When true, warnings are still collected in each gauge's warnings list but
// are not printed to stderr.
bool g_quiet = false;

// What an element shows, as of the last drawing: enough to tell whether a redraw is needed.
struct Seen {
  bool drawn = false;
  bool keyed = false;
  // Up to three values per element kind: the angle for a needle, the image for an icon, x and y
  // for a slider or moving image, and x, y and angle for a sprite. Unused slots stay 0.
  double v[3] = {0, 0, 0};
  uint32_t colour = 0;
  std::string text;
};

// Compares bit patterns, so a NaN that stays NaN does not count as a change, while 0.0 and -0.0 do
// differ.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reinterprets the header as the specific element struct, so it may only be used once e->kind has
// been checked to match T.
template <typename T>
const T& as(const zt::ElementHeader* e) {
  return *reinterpret_cast<const T*>(e);
}

std::string hex(uint32_t v) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase << v;
  return s.str();
}

// A picture coordinate from a value that may be anything: non-finite reads as 0, and values far
// beyond any picture are held where they still lie outside every picture.
double finite_or_zero(double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0; }

// Callers pass values already clamped by finite_or_zero, so infinities never reach this.
bool whole(double v) { return v == std::floor(v); }

// Cosine and sine of an angle in degrees, exact at the quarter turns.
void cos_sin(double degrees, double& c, double& s) {
  // fmod keeps the sign, so negative angles are moved into [0, 360). For example, -90 becomes 270,
  // giving c = 0 and s = -1. These exact values avoid leftovers such as cos(90°) coming out near
  // 6e-17.
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  if (d == 0) {
    c = 1, s = 0;
  } else if (d == 90) {
    c = 0, s = 1;
  } else if (d == 180) {
    c = -1, s = 0;
  } else if (d == 270) {
    c = 0, s = -1;
  } else {
    double r = d * M_PI / 180.0;
    c = std::cos(r);
    s = std::sin(r);
  }
}

}  // namespace

// The renderer's state of one gauge.
struct GaugeDrawing {
  Canvas canvas;
  bool valid = false;  // the picture shows the gauge as `seen` records
  // One entry per node, indexed like g.nodes.
  std::vector<Seen> seen;
  std::vector<uint8_t> below_hidden;  // scratch: under a subtree_hidden element
  std::vector<uint8_t> drawn;         // scratch: whether each element is drawn this time

  struct TextureEntry {
    const uint32_t* data = nullptr;
    int width = 0, height = 0;
    Texture texture;
  };
  // Keyed by image and colour-key flag, since one image may be used both with and without the key.
  // An entry is rebuilt when the image's pixel buffer address, width or height no longer match
  // what it was built from. A new entry's null pointer and zero size never match a usable image,
  // so the first call always builds one.
  std::map<std::pair<const Image*, bool>, TextureEntry> textures;
  struct WindowEntry {
    const uint32_t* data = nullptr;
    int width = 0, height = 0;
    Window window;
  };
  // Mask windows per mask image, cached and rebuilt the same way as the textures.
  std::map<const Image*, WindowEntry> windows;
  // Text layouts kept per element index and reused from paint to paint.
  std::map<int, text::Layout> layouts;

  cairo_surface_t* surface = nullptr;
  // The surface wraps canvas.pixels without copying, so it must be released before that buffer is
  // reallocated, as Painter::paint does on a size change.
  cairo_t* cr = nullptr;

  std::set<int> warned;
  std::vector<std::string> warnings;

  ~GaugeDrawing() { release_surface(); }

  void release_surface() {
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) cairo_surface_destroy(surface);
    cr = nullptr;
    surface = nullptr;
  }

  // A Cairo context on the picture's pixels, for text.
  cairo_t* context() {
    // Created lazily and only for a non-empty canvas; otherwise null is returned. The stride is
    // width * 4 because each pixel is one uint32.
    if (cr == nullptr && canvas.width > 0 && canvas.height > 0) {
      surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(canvas.pixels.data()),
                                                    CAIRO_FORMAT_ARGB32, canvas.width, canvas.height, canvas.width * 4);
      cr = cairo_create(surface);
    }
    return cr;
  }

  const Texture& texture(const Image& image, bool keyed) {
    TextureEntry& e = textures[{&image, keyed}];
    if (e.data != image.pixels.data() || e.width != image.width || e.height != image.height) {
      e.texture = raster::make_texture(image, keyed);
      e.data = image.pixels.data();
      e.width = image.width;
      e.height = image.height;
    }
    return e.texture;
  }

  const Window& window(const Image& image) {
    WindowEntry& e = windows[&image];
    if (e.data != image.pixels.data() || e.width != image.width || e.height != image.height) {
      e.window = raster::make_window(image);
      e.data = image.pixels.data();
      e.width = image.width;
      e.height = image.height;
    }
    return e.window;
  }
};

namespace {

GaugeDrawing& drawing_of(Gauge& g) {
  // Created on first use and then kept with the gauge in its shared_ptr.
  if (!g.drawing) g.drawing = std::make_shared<GaugeDrawing>();
  return *g.drawing;
}

// Paints every drawn element of one gauge into its canvas. It relies on survey having just filled
// d_.drawn for the current node count.
class Painter {
 public:
  Painter(Gauge& gauge, GaugeDrawing& d) : g_(gauge), d_(d) {}

  void paint() {
    int w = std::max(0, g_.width()), h = std::max(0, g_.height());
    // On a size change the Cairo surface is released first, because reset reallocates the pixels
    // it points at. At the same size the buffer is reused and cleared to 0, which is transparent.
    if (d_.canvas.width != w || d_.canvas.height != h) {
      d_.release_surface();
      d_.canvas.reset(w, h);
    } else {
      std::fill(d_.canvas.pixels.begin(), d_.canvas.pixels.end(), 0u);
    }
    target_ = Target{d_.canvas.pixels.data(), w, h};
    // Elements are painted in node order, so later elements cover earlier ones.
    for (std::size_t i = 0; i < g_.nodes.size(); ++i) {
      if (d_.drawn[i] == 0) continue;
      Node& node = g_.nodes[i];
      // An element that throws is skipped with a warning; the rest of the gauge is still drawn.
      try {
        draw(node);
      } catch (const std::exception& e) {
        warn(node, std::string("could not be drawn: ") + e.what());
      }
    }
  }

 private:
  std::string where(const Node& node) const {
    return "element " + std::to_string(node.index) + " (" + kind_name(node.element->kind) + ")";
  }

  void warn(const Node& node, const std::string& what) {
    // Each element warns at most once for the gauge's lifetime, since nothing here clears warned,
    // even though the gauge is repainted many times.
    if (!d_.warned.insert(node.index).second) return;
    std::string message = g_.name + ": " + where(node) + ": " + what;
    d_.warnings.push_back(message);
    if (!g_quiet) std::cerr << "panelhost: warning: " << message << "\n";
  }

  // The element's k-th bitmap, or null with a warning when it is missing or unusable.
  const Image* bitmap(const Node& node, std::size_t k, uint32_t id) {
    const Image* image = k < node.bitmaps.size() ? node.bitmaps[k] : nullptr;
    if (image == nullptr) {
      warn(node, "bitmap " + hex(id) + " is missing from the module; the element is not drawn");
      return nullptr;
    }
    if (image->width <= 0 || image->height <= 0) {
      warn(node, "bitmap " + hex(id) + " is " + std::to_string(image->width) + " x " + std::to_string(image->height) +
                     " pixels; the element is not drawn");
      return nullptr;
    }
    // The product is taken in size_t, so a large width times height does not overflow int.
    if (image->pixels.size() < static_cast<size_t>(image->width) * static_cast<size_t>(image->height)) {
      warn(node, "bitmap " + hex(id) + " holds fewer pixels than its size; the element is not drawn");
      return nullptr;
    }
    return image;
  }

  bool keyed(const Node& node) const { return (node.element->image_flags & zt::kImageColourKey) != 0; }

  void draw(Node& node) {
    const zt::ElementHeader* e = node.element;
    const Rect all = target_.bounds();
    switch (e->kind) {
      case zt::kStaticImage: {
        if (const Image* image = bitmap(node, 0, e->resource_id))
          raster::blit(target_, d_.texture(*image, keyed(node)), e->position.x, e->position.y, all);
        break;
      }
      case zt::kIcon: {
        // Icon bitmap ids step by 3 per image index, and a negative image counts as 0. For
        // example, image 2 of resource 0x100 is reported as 0x106.
        uint32_t id = e->resource_id + 3u * static_cast<uint32_t>(std::max(0, node.image));
        if (const Image* image = bitmap(node, static_cast<std::size_t>(std::max(0, node.image)), id))
          raster::blit(target_, d_.texture(*image, keyed(node)), e->position.x, e->position.y, all);
        break;
      }
      case zt::kNeedle:
        draw_needle(node);
        break;
      case zt::kSlider:
        draw_slider(node);
        break;
      case zt::kMovingImage:
        draw_moving(node);
        break;
      case zt::kSprite:
        draw_sprite(node);
        break;
      case zt::kString:
        draw_string(node);
        break;
      default:
        break;
    }
  }

  // The bitmap turned clockwise by the needle's angle about its pivot (`offset`), which lands on
  // `position`; pixel centres are at +0.5.
  void draw_needle(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const Image* image = bitmap(node, 0, e->resource_id);
    if (image == nullptr) return;
    double c, s;
    // A non-finite angle draws the needle unturned.
    cos_sin(std::isfinite(node.angle) ? node.angle : 0.0, c, s);
    const double px = e->position.x + 0.5, py = e->position.y + 0.5;
    const double ox = e->offset.x + 0.5, oy = e->offset.y + 0.5;
    // texture = R(-angle) (picture - pivot) + offset
    Affine m{c, s, ox - c * px - s * py, -s, c, oy + s * px - c * py};
    raster::draw_affine(target_, d_.texture(*image, keyed(node)), m, target_.bounds());
  }

  void draw_slider(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const Image* image = bitmap(node, 0, e->resource_id);
    if (image == nullptr) return;
    const auto& slider = as<zt::SliderElement>(e);
    // Whole offsets take the plain blit; fractional ones are sampled through an affine map. For
    // example, x = 3 with scale 2 gives dx = 6 and a blit at position.x + 6, while scale 0.5 gives
    // 1.5 and the affine path.
    double dx = finite_or_zero(node.x * slider.scale_x), dy = finite_or_zero(node.y * slider.scale_y);
    const Texture& t = d_.texture(*image, keyed(node));
    if (whole(dx) && whole(dy)) {
      raster::blit(target_, t, e->position.x + static_cast<int64_t>(dx), e->position.y + static_cast<int64_t>(dy),
                   target_.bounds());
    } else {
      Affine m{1, 0, -(e->position.x + dx), 0, 1, -(e->position.y + dy)};
      raster::draw_affine(target_, t, m, target_.bounds());
    }
  }

  // The mask of a moving image or sprite: its window and markings.
  const Window* window_of(const Node& node) {
    // The mask is the element's second bitmap, with id resource_id + 3.
    const Image* mask = bitmap(node, 1, node.element->resource_id + 3);
    return mask != nullptr ? &d_.window(*mask) : nullptr;
  }

  void draw_markings(const Window& w, const zt::ElementHeader* e) {
    if (w.has_markings) raster::blit(target_, w.markings, e->position.x, e->position.y, target_.bounds());
  }

  // The bitmap behind the mask window at `position`: its column (x - min_x) and row (y - min_y)
  // lie at the window's left and top edges.
  void draw_moving(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const Image* image = bitmap(node, 0, e->resource_id);
    if (image == nullptr) return;
    const Window* w = window_of(node);
    if (w == nullptr) return;
    // An oversized mask only warns; the element is still drawn.
    if (w->width > image->width || w->height > image->height)
      warn(node, "mask " + hex(e->resource_id + 3) + " (" + std::to_string(w->width) + " x " + std::to_string(w->height) +
                     ") is larger than bitmap " + hex(e->resource_id) + " (" + std::to_string(image->width) + " x " +
                     std::to_string(image->height) + "); the part of the window the bitmap cannot fill stays empty");
    const auto& moving = as<zt::MovingImageElement>(e);
    // At node.x == min_x, bitmap column 0 sits at the window's left edge. For example, x = 30 and
    // min_x = 10 put column 20 there.
    double sx = finite_or_zero(node.x - moving.min_x), sy = finite_or_zero(node.y - moving.min_y);
    // texture = picture - position + (sx, sy)
    Affine m{1, 0, sx - e->position.x, 0, 1, sy - e->position.y};
    raster::draw_affine(target_, d_.texture(*image, keyed(node)), m, target_.bounds(), w, e->position.x, e->position.y);
    draw_markings(*w, e);
  }

  // The texture centred on `offset`, shifted by (x * scale_x, y * scale_y), turned counter-clockwise
  // by angle * scale_angle about `offset`, seen through the mask window at `position`.
  void draw_sprite(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const Image* image = bitmap(node, 0, e->resource_id);
    if (image == nullptr) return;
    const Window* w = window_of(node);
    if (w == nullptr) return;
    // The window's centre is the turning point; a mask that puts it elsewhere does not fit.
    const double cx = e->position.x + w->width / 2.0, cy = e->position.y + w->height / 2.0;
    // The offset may lie up to 2 pixels from the window's centre on each axis without a warning.
    if (std::fabs(cx - e->offset.x) > 2 || std::fabs(cy - e->offset.y) > 2)
      warn(node, "mask " + hex(e->resource_id + 3) + " is " + std::to_string(w->width) + " x " + std::to_string(w->height) +
                     ", but the window from position (" + std::to_string(e->position.x) + ", " +
                     std::to_string(e->position.y) + ") about its centre (" + std::to_string(e->offset.x) + ", " +
                     std::to_string(e->offset.y) + ") is " + std::to_string(2 * (int64_t{e->offset.x} - e->position.x)) +
                     " x " + std::to_string(2 * (int64_t{e->offset.y} - e->position.y)) +
                     "; drawn through the mask as placed");
    const auto& sprite = as<zt::SpriteElement>(e);
    double shift_x = finite_or_zero(node.x * sprite.scale_x), shift_y = finite_or_zero(node.y * sprite.scale_y);
    double turn = node.angle * sprite.scale_angle;
    double c, s;
    cos_sin(std::isfinite(turn) ? turn : 0.0, c, s);
    const double ocx = e->offset.x + 0.5, ocy = e->offset.y + 0.5;
    // Uses integer division. For example, a width of 41 gives a centre of 20.5, the middle of
    // pixel column 20.
    const double tcx = image->width / 2 + 0.5, tcy = image->height / 2 + 0.5;
    // picture = Rccw(turn) (texture - centre + shift) + offset, so
    // texture = Rccw(-turn) (picture - offset) - shift + centre, with Rccw(-a) = [[c, -s], [s, c]].
    Affine m{c, -s, -c * ocx + s * ocy - shift_x + tcx, s, c, -s * ocx - c * ocy - shift_y + tcy};
    raster::draw_affine(target_, d_.texture(*image, keyed(node)), m, target_.bounds(), w, e->position.x, e->position.y);
    draw_markings(*w, e);
  }

  void draw_string(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const auto& string = as<zt::StringElement>(e);
    // The text runs up to the first NUL, or fills the whole buffer when it has none.
    std::string content(node.text.data(), strnlen(node.text.data(), node.text.size()));
    // font_face may lack a terminator, so it is copied into a zero-filled buffer one byte longer.
    char face[sizeof string.font_face + 1] = {};
    std::memcpy(face, string.font_face, sizeof string.font_face);
    int bw = string.box_size.x, bh = string.box_size.y;
    if (bw <= 0 || bh <= 0) {
      // An empty box with no text draws nothing and gives no warning.
      if (!content.empty())
        warn(node, "its box is " + std::to_string(bw) + " x " + std::to_string(bh) + " pixels; the text is not drawn");
      return;
    }
    text::Layout& layout = d_.layouts[node.index];
    if (!text::layout(layout, face, string.font_weight, bw, bh, content)) {
      warn(node, std::string("no font could be found for \"") + face + "\"; the text is not drawn");
      return;
    }
    // Half a pixel of slack keeps layout rounding from raising the warning.
    if (layout.width > bw + 0.5)
      warn(node, "text \"" + content + "\" is " + std::to_string(static_cast<int>(std::ceil(layout.width))) +
                     " pixels wide, wider than its " + std::to_string(bw) + "-pixel box; drawn cut to the box");
    text::draw(target_, layout, e->position.x, e->position.y, string.text_colour);
  }

  Gauge& g_;
  GaugeDrawing& d_;
  Target target_{nullptr, 0, 0};
};

// Works out which elements are drawn now and whether anything shown differs from the picture.
bool survey(const Host& host, Gauge& g, GaugeDrawing& d) {
  const std::size_t n = g.nodes.size();
  // A redraw is forced when there is no valid picture or the node count changed. A count change
  // also resets every seen record.
  bool changed = !d.valid || d.seen.size() != n;
  if (d.seen.size() != n) d.seen.assign(n, Seen{});
  d.below_hidden.resize(n);
  d.drawn.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Node& node = g.nodes[i];
    const zt::ElementHeader* e = node.element;
    const uint32_t flags = e->image_flags;
    // Reads the parent's flag from this same pass, so a parent must come before its children in
    // g.nodes.
    bool below = (flags & zt::kImageSubtreeHidden) != 0 ||
                 (node.parent >= 0 && d.below_hidden[static_cast<size_t>(node.parent)] != 0);
    d.below_hidden[i] = below ? 1 : 0;
    // A hidden flag hides only this element, a subtree-hidden flag hides it and its descendants,
    // and an element whose failure action is 3 is also not drawn.
    bool drawn = !below && (flags & zt::kImageHidden) == 0 && host.failure_action(*e) != 3;
    d.drawn[i] = drawn ? 1 : 0;
    Seen& seen = d.seen[i];
    if (seen.drawn != drawn) {
      seen.drawn = drawn;
      changed = true;
    }
    // A hidden element keeps its old seen values. When it becomes drawn again, the change in drawn
    // alone already forces a redraw.
    if (!drawn) continue;
    bool keyed = (flags & zt::kImageColourKey) != 0;
    double v[3] = {0, 0, 0};
    switch (e->kind) {
      case zt::kNeedle:
        v[0] = node.angle;
        break;
      case zt::kIcon:
        v[0] = node.image;
        break;
      case zt::kSlider:
      case zt::kMovingImage:
        v[0] = node.x;
        v[1] = node.y;
        break;
      case zt::kSprite:
        v[0] = node.x;
        v[1] = node.y;
        v[2] = node.angle;
        break;
      case zt::kString: {
        const auto& string = as<zt::StringElement>(e);
        if (seen.colour != string.text_colour) {
          seen.colour = string.text_colour;
          changed = true;
        }
        const char* text = node.text.data();
        std::size_t len = strnlen(text, node.text.size());
        if (seen.text.size() != len || std::memcmp(seen.text.data(), text, len) != 0) {
          seen.text.assign(text, len);
          changed = true;
        }
        break;
      }
      default:
        break;
    }
    if (seen.keyed != keyed) {
      seen.keyed = keyed;
      changed = true;
    }
    // All three slots are compared, so a value moving between kinds, or dropping back to 0, is
    // still caught.
    for (int k = 0; k < 3; ++k) {
      if (!same_bits(seen.v[k], v[k])) {
        seen.v[k] = v[k];
        changed = true;
      }
    }
  }
  return changed;
}

// Marks the picture valid and counts the redraw in g.redraws.
void paint(Gauge& g, GaugeDrawing& d) {
  Painter(g, d).paint();
  d.valid = true;
  ++g.redraws;
}

const Canvas& empty_canvas() {
  // Shared by every gauge that has never been drawn.
  static const Canvas empty;
  return empty;
}

const std::vector<std::string>& no_warnings() {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace

void Canvas::reset(int w, int h) {
  // Negative sizes become 0, and every pixel starts at 0, which is transparent.
  width = std::max(0, w);
  height = std::max(0, h);
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
}

// Canvas pixels are premultiplied ARGB, as Cairo's ARGB32 format is. Each colour is divided by
// alpha with rounding, and alpha 0 gives all zeros. For example, 0x80400000 gives red (64 * 255 +
// 64) / 128 = 128.
Rgba rgba_at(const Canvas& canvas, int x, int y) {
  uint32_t p = canvas.at(x, y);
  uint32_t a = p >> 24;
  auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
  return Rgba{straight((p >> 16) & 0xFF), straight((p >> 8) & 0xFF), straight(p & 0xFF), static_cast<uint8_t>(a)};
}

// Repaints only when survey finds something changed, and returns whether it painted. A failure
// warns and returns false, leaving the old picture.
bool plot(const Host& host, Gauge& g) {
  try {
    GaugeDrawing& d = drawing_of(g);
    if (!survey(host, g, d)) return false;
    paint(g, d);
    return true;
  } catch (const std::exception& e) {
    if (!g_quiet) std::cerr << "panelhost: warning: " << g.name << ": drawing failed: " << e.what() << "\n";
    return false;
  }
}

// Repaints even when nothing changed. survey still runs, because it fills the drawn flags the
// painter reads.
void redraw(const Host& host, Gauge& g) {
  try {
    GaugeDrawing& d = drawing_of(g);
    survey(host, g, d);
    paint(g, d);
  } catch (const std::exception& e) {
    if (!g_quiet) std::cerr << "panelhost: warning: " << g.name << ": drawing failed: " << e.what() << "\n";
  }
}

// Makes the next plot repaint; does nothing for a gauge never drawn.
void invalidate(Gauge& g) {
  if (g.drawing) g.drawing->valid = false;
}

const Canvas& picture(const Gauge& g) { return g.drawing ? g.drawing->canvas : empty_canvas(); }

const std::vector<std::string>& render_warnings(const Gauge& g) { return g.drawing ? g.drawing->warnings : no_warnings(); }

void quiet_warnings(bool quiet) { g_quiet = quiet; }

std::string face_family(const std::string& face, int32_t weight) { return text::resolved_family(face.c_str(), weight); }

// Each gauge is plotted first, so its picture is current. Widths add up with a 10-pixel gap:
// gauges 100 and 80 pixels wide give a sheet 190 wide. A single gauge is returned as its own
// picture, and an empty list gives a 0 x 0 canvas.
Canvas compose(const Host& host, const std::vector<Gauge*>& gauges) {
  constexpr int kGap = 10;
  int width = 0, height = 0;
  for (Gauge* g : gauges) {
    plot(host, *g);
    const Canvas& c = picture(*g);
    width += (width > 0 ? kGap : 0) + c.width;
    height = std::max(height, c.height);
  }
  if (gauges.size() == 1) return picture(*gauges[0]);
  Canvas sheet;
  sheet.reset(width, height);
  int x = 0;
  for (Gauge* g : gauges) {
    const Canvas& c = picture(*g);
    // Copies each row into the sheet at column x. Rows below a shorter gauge stay transparent.
    for (int y = 0; y < c.height; ++y)
      std::memcpy(sheet.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + x,
                  c.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(c.width),
                  static_cast<size_t>(c.width) * sizeof(uint32_t));
    x += c.width + kGap;
  }
  return sheet;
}

Canvas render_host(const Host& host) {
  std::vector<Gauge*> shown;
  // Only installed gauges are shown, in the host's order.
  for (const auto& g : host.gauges())
    if (g->installed) shown.push_back(g.get());
  return compose(host, shown);
}

}  // namespace panelhost
