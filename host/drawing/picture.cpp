// The public face of the renderer: bringing a gauge's picture up to date, and what it keeps.

#include <iostream>
#include <memory>

#include "gauge_drawing.h"

namespace panelhost {
namespace {

// Read by plot and redraw here and, through warnings_quiet(), by the painter's warnings; only
// quiet_warnings sets it.
bool g_quiet = false;

// Where the renderer is linked in, new hosts draw their gauges' pictures with it.
[[maybe_unused]] const bool g_plot_hook_installed = (set_default_plot_hook(&plot), true);

// A static canvas, so that picture() can return a reference that outlives the call for a gauge
// never drawn.
const Canvas& empty_canvas() {
  static const Canvas empty;
  return empty;
}

const std::vector<std::string>& no_warnings() {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace

bool warnings_quiet() { return g_quiet; }

void Canvas::reset(int w, int h) {
  // Negative sizes clamp to 0, so a canvas 0 wide or 0 high holds no pixels.
  width = std::max(0, w);
  height = std::max(0, h);
  zeroed_pixels(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
}

Rgba rgba_at(const Canvas& canvas, int x, int y) {
  uint32_t p = canvas.at(x, y);
  uint32_t a = p >> 24;
  // Undoes premultiplication with rounding: channel 64 at alpha 128 gives (64*255 + 64) / 128 =
  // 128. Alpha 0 gives 0, and a channel above its alpha is held at 255.
  auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
  return Rgba{straight((p >> 16) & 0xFF), straight((p >> 8) & 0xFF), straight(p & 0xFF), static_cast<uint8_t>(a)};
}

bool plot(const PictureSource& host, Gauge& g) {
  try {
    GaugeDrawing& d = drawing_of(g);
    // When survey finds nothing shown has changed, the picture is left as it is and plot reports
    // that it did not draw.
    if (!survey(host, g, d)) return false;
    paint(g, d);
    return true;
  } catch (const std::exception& e) {
    if (!g_quiet) std::cerr << "panelhost: warning: " << g.name << ": drawing failed: " << e.what() << "\n";
    return false;
  }
}

void redraw(const PictureSource& host, Gauge& g) {
  try {
    GaugeDrawing& d = drawing_of(g);
    // survey's answer is ignored, and the picture is painted whatever changed.
    survey(host, g, d);
    paint(g, d);
  } catch (const std::exception& e) {
    if (!g_quiet) std::cerr << "panelhost: warning: " << g.name << ": drawing failed: " << e.what() << "\n";
  }
}

void GaugeDrawing::set_size(int w, int h, int gauge_w, int gauge_h) {
  asked_w = w, asked_h = h;
  fit(gauge_w, gauge_h);
}

void GaugeDrawing::fit(int gauge_w, int gauge_h) {
  int w = asked_w, h = asked_h;
  // A size not strictly inside the gauge, or equal to it, becomes 0 x 0, meaning the gauge's own
  // size. For a 200 x 100 gauge, asking for 100 x 50 gives sx = sy = 0.5, and asking for 200 x 100
  // gives 1.
  if (w <= 0 || h <= 0 || gauge_w <= 0 || gauge_h <= 0 || w > gauge_w || h > gauge_h || (w == gauge_w && h == gauge_h))
    w = h = 0;
  // An unchanged size and gauge size keep the caches and the picture's validity.
  if (w == size_w && h == size_h && gauge_w == fitted_w && gauge_h == fitted_h) return;
  size_w = w, size_h = h;
  fitted_w = gauge_w, fitted_h = gauge_h;
  sx = w > 0 ? static_cast<double>(w) / gauge_w : 1.0;
  sy = h > 0 ? static_cast<double>(h) / gauge_h : 1.0;
  // The cached textures and windows were made at the old scale, so they are dropped and the next
  // plot draws.
  shrunk_textures.clear();
  placed_textures.clear();
  placed_windows.clear();
  valid = false;
}

void set_picture_size(Gauge& g, int w, int h) { drawing_of(g).set_size(w, h, g.width(), g.height()); }

void invalidate(Gauge& g) {
  if (g.drawing) g.drawing->valid = false;
}

const Canvas& picture(const Gauge& g) { return g.drawing ? g.drawing->canvas : empty_canvas(); }

const std::vector<std::string>& render_warnings(const Gauge& g) { return g.drawing ? g.drawing->warnings : no_warnings(); }

void quiet_warnings(bool quiet) { g_quiet = quiet; }

std::string face_family(const std::string& face, int32_t weight) { return text::resolved_family(face.c_str(), weight); }

}  // namespace panelhost
