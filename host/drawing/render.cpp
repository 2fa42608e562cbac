// The painter: draws a gauge's element tree into its picture, each element as its kind is drawn.

#include <cmath>
#include <cstring>
#include <iostream>

#include "gauge_drawing.h"
#include "panelhost/host_error.h"
#include "panelhost/element_kind.h"

namespace panelhost {

using raster::Affine;
using raster::Rect;
using raster::Target;
using raster::Texture;
using raster::Window;

namespace {

template <typename T>
const T& as(const zt::ElementHeader* e) {
  return *reinterpret_cast<const T*>(e);
}

// A picture coordinate from a value that may be anything: non-finite reads as 0, and values far
// beyond any picture are held where they still lie outside every picture.
double finite_or_zero(double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0; }

bool whole(double v) { return v == std::floor(v); }

// Cosine and sine of an angle in degrees, exact at the quarter turns.
void cos_sin(double degrees, double& c, double& s) {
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


class Painter {
 public:
  Painter(Gauge& gauge, GaugeDrawing& d) : g_(gauge), d_(d) {}

  void paint() {
    d_.fit(g_.width(), g_.height());
    int w = std::max(0, d_.shrunk() ? d_.size_w : g_.width()), h = std::max(0, d_.shrunk() ? d_.size_h : g_.height());
    if (d_.canvas.width != w || d_.canvas.height != h) {
      d_.canvas.reset(w, h);
    } else {
      std::fill(d_.canvas.pixels.begin(), d_.canvas.pixels.end(), 0u);
    }
    target_ = Target{d_.canvas.pixels.data(), w, h};
    for (std::size_t i = 0; i < g_.nodes.size(); ++i) {
      if (d_.drawn[i] == 0) continue;
      Node& node = g_.nodes[i];
      try {
        draw(node);
      } catch (const std::exception& e) {
        warn(node, std::string("could not be drawn: ") + e.what());
      }
    }
  }

 private:
  std::string where(const Node& node) const {
    return "element " + std::to_string(node.index) + " (" + kind_name(node) + ")";
  }

  void warn(const Node& node, const std::string& what) {
    if (!d_.warned.insert(node.index).second) return;
    std::string message = g_.name + ": " + where(node) + ": " + what;
    d_.warnings.push_back(message);
    if (!warnings_quiet()) std::cerr << "panelhost: warning: " << message << "\n";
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
    if (!image->complete()) {
      warn(node, "bitmap " + hex(id) + " holds fewer pixels than its size; the element is not drawn");
      return nullptr;
    }
    return image;
  }

  bool keyed(const Node& node) const { return (node.element->image_flags & zt::kImageColourKey) != 0; }

  // A bitmap drawn where it stands, its top-left at gauge pixel (x, y).
  void put(const Node& node, const Image& image, int x, int y) {
    if (!d_.shrunk()) {
      raster::blit(target_, d_.texture(image, keyed(node)), x, y, target_.bounds());
      return;
    }
    const GaugeDrawing::PlacedTexture& placed = d_.placed_texture(image, keyed(node), x, y);
    raster::blit(target_, placed.texture, placed.x, placed.y, target_.bounds());
  }

  // A bitmap drawn through `to_texture`, a map from gauge pixels to its pixels, and through the
  // mask window placed at gauge pixel (wx, wy) when one is given, with the mask's markings over.
  // `turns`: the map may turn the bitmap (needles, sprites), not only move it.
  void draw_mapped(const Node& node, const Image& image, const Affine& to_texture, bool turns,
                   const Image* mask = nullptr, int wx = 0, int wy = 0) {
    if (!d_.shrunk()) {
      const Window* w = mask != nullptr ? &d_.window(*mask) : nullptr;
      raster::draw_affine(target_, d_.texture(image, keyed(node)), to_texture, target_.bounds(), w, wx, wy);
      if (w != nullptr && w->has_markings) raster::blit(target_, w->markings, wx, wy, target_.bounds());
      return;
    }
    // Picture pixels are gauge pixels times (sx, sy); the shrunk bitmap's are its own times (kx, ky).
    const GaugeDrawing::Shrunk t = d_.shrunk_texture(image, keyed(node), turns);
    const double ax = 1 / d_.sx, ay = 1 / d_.sy;
    const Affine& m = to_texture;
    const Affine shrunk{m.a * t.kx * ax, m.b * t.kx * ay, m.c * t.kx, m.d * t.ky * ax, m.e * t.ky * ay, m.f * t.ky};
    if (mask == nullptr) {
      raster::draw_affine(target_, *t.texture, shrunk, target_.bounds());
      return;
    }
    const GaugeDrawing::PlacedWindow& placed = d_.placed_window(*mask, wx, wy);
    raster::draw_affine(target_, *t.texture, shrunk, target_.bounds(), &placed.window, placed.x, placed.y);
    if (placed.window.has_markings) raster::blit(target_, placed.window.markings, placed.x, placed.y, target_.bounds());
  }

  void draw(Node& node) {
    // One routine for each way a kind is drawn (ElementKind::drawing).
    using Routine = void (Painter::*)(const Node&);
    static constexpr Routine kRoutines[] = {
        nullptr, &Painter::draw_placed, &Painter::draw_needle, &Painter::draw_slider,
        &Painter::draw_moving, &Painter::draw_sprite, &Painter::draw_string,
    };
    static_assert(std::size(kRoutines) == static_cast<std::size_t>(Drawing::text) + 1);
    if (node.kind == nullptr) return;
    if (Routine routine = kRoutines[static_cast<std::size_t>(node.kind->drawing)]) (this->*routine)(node);
  }

  // Its image where it stands: a static image's, an icon's chosen one.
  void draw_placed(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const uint32_t k = static_cast<uint32_t>(std::max(0, node.image));
    if (const Image* image = bitmap(node, k, image_id(node, k))) put(node, *image, e->position.x, e->position.y);
  }

  // The bitmap turned clockwise by the needle's angle about its pivot (`offset`), which lands on
  // `position`; pixel centres are at +0.5.
  void draw_needle(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const Image* image = bitmap(node, 0, image_id(node, 0));
    if (image == nullptr) return;
    double c, s;
    cos_sin(std::isfinite(node.angle) ? node.angle : 0.0, c, s);
    const double px = e->position.x + 0.5, py = e->position.y + 0.5;
    const double ox = e->offset.x + 0.5, oy = e->offset.y + 0.5;
    // texture = R(-angle) (picture - pivot) + offset
    Affine m{c, s, ox - c * px - s * py, -s, c, oy + s * px - c * py};
    draw_mapped(node, *image, m, true);
  }

  void draw_slider(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const Image* image = bitmap(node, 0, image_id(node, 0));
    if (image == nullptr) return;
    const auto& slider = as<zt::SliderElement>(e);
    double dx = finite_or_zero(node.x * slider.scale_x), dy = finite_or_zero(node.y * slider.scale_y);
    if (whole(dx) && whole(dy) && !d_.shrunk()) {
      raster::blit(target_, d_.texture(*image, keyed(node)), e->position.x + static_cast<int64_t>(dx),
                   e->position.y + static_cast<int64_t>(dy), target_.bounds());
    } else {
      draw_mapped(node, *image, Affine{1, 0, -(e->position.x + dx), 0, 1, -(e->position.y + dy)}, false);
    }
  }

  // The bitmap behind the mask window at `position`: its column (x - min_x) and row (y - min_y)
  // lie at the window's left and top edges.
  void draw_moving(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const Image* image = bitmap(node, 0, image_id(node, 0));
    if (image == nullptr) return;
    const Image* w = bitmap(node, 1, mask_id(node));
    if (w == nullptr) return;
    if (w->width > image->width || w->height > image->height)
      warn(node, "mask " + hex(mask_id(node)) + " (" + std::to_string(w->width) + " x " + std::to_string(w->height) +
                     ") is larger than bitmap " + hex(image_id(node, 0)) + " (" + std::to_string(image->width) + " x " +
                     std::to_string(image->height) + "); the part of the window the bitmap cannot fill stays empty");
    const auto& moving = as<zt::MovingImageElement>(e);
    double sx = finite_or_zero(node.x - moving.min_x), sy = finite_or_zero(node.y - moving.min_y);
    // texture = picture - position + (sx, sy)
    draw_mapped(node, *image, Affine{1, 0, sx - e->position.x, 0, 1, sy - e->position.y}, false, w, e->position.x,
                e->position.y);
  }

  // The texture centred on `offset`, its window moved over it by (x * scale_x, y * scale_y) (the
  // texture point at its centre + that shift is drawn at `offset`), turned counter-clockwise by
  // angle * scale_angle about `offset`, seen through the mask window at `position`.
  void draw_sprite(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const Image* image = bitmap(node, 0, image_id(node, 0));
    if (image == nullptr) return;
    const Image* w = bitmap(node, 1, mask_id(node));
    if (w == nullptr) return;
    // The window's centre is the turning point; a mask that puts it elsewhere does not fit.
    const double cx = e->position.x + w->width / 2.0, cy = e->position.y + w->height / 2.0;
    if (std::fabs(cx - e->offset.x) > 2 || std::fabs(cy - e->offset.y) > 2)
      warn(node, "mask " + hex(mask_id(node)) + " is " + std::to_string(w->width) + " x " + std::to_string(w->height) +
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
    const double tcx = image->width / 2 + 0.5, tcy = image->height / 2 + 0.5;
    // picture = Rccw(turn) (texture - centre - shift) + offset, so
    // texture = Rccw(-turn) (picture - offset) + shift + centre, with Rccw(-a) = [[c, -s], [s, c]].
    Affine m{c, -s, -c * ocx + s * ocy + shift_x + tcx, s, c, -s * ocx - c * ocy + shift_y + tcy};
    draw_mapped(node, *image, m, true, w, e->position.x, e->position.y);
  }

  void draw_string(const Node& node) {
    const zt::ElementHeader* e = node.element;
    const auto& string = as<zt::StringElement>(e);
    std::string content(node.text.data(), strnlen(node.text.data(), node.text.size()));
    char face[sizeof string.font_face + 1] = {};
    std::memcpy(face, string.font_face, sizeof string.font_face);
    int bw = string.box_size.x, bh = string.box_size.y;
    if (bw <= 0 || bh <= 0) {
      if (!content.empty())
        warn(node, "its box is " + std::to_string(bw) + " x " + std::to_string(bh) + " pixels; the text is not drawn");
      return;
    }
    // Drawn smaller, the box and the face shrink with the picture.
    int x = e->position.x, y = e->position.y;
    if (d_.shrunk()) {
      x = static_cast<int>(std::lround(x * d_.sx)), y = static_cast<int>(std::lround(y * d_.sy));
      bw = std::max(1, static_cast<int>(std::lround(bw * d_.sx))), bh = std::max(1, static_cast<int>(std::lround(bh * d_.sy)));
    }
    text::Layout& layout = d_.layouts[node.index];
    if (!text::layout(layout, face, string.font_weight, bw, bh, content, d_.sx / d_.sy)) {
      warn(node, std::string("no font could be found for \"") + face + "\"; the text is not drawn");
      return;
    }
    // Only ink that the box cuts off counts: a face's side bearings may overhang the box unseen.
    if (layout.ink_left < -0.5 || layout.ink_right > bw + 0.5)
      warn(node, "text \"" + content + "\" is " +
                     std::to_string(static_cast<int>(std::ceil((layout.ink_right - layout.ink_left) / d_.sx))) +
                     " pixels wide, wider than its " + std::to_string(string.box_size.x) + "-pixel box; drawn cut to the box");
    text::draw(target_, layout, x, y, string.text_colour);
  }

  Gauge& g_;
  GaugeDrawing& d_;
  Target target_{nullptr, 0, 0};
};

}  // namespace

GaugeDrawing& drawing_of(Gauge& g) {
  if (!g.drawing) g.drawing = std::make_shared<GaugeDrawing>();
  return *g.drawing;
}

void paint(Gauge& g, GaugeDrawing& d) {
  Painter(g, d).paint();
  d.valid = true;
  ++g.redraws;
}

}  // namespace panelhost
