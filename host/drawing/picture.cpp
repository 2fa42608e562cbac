// The public face of the renderer: bringing a gauge's picture up to date, and what it keeps.

#include <iostream>
#include <memory>

#include "gauge_drawing.h"

namespace panelhost {
namespace {

bool g_quiet = false;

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
  width = std::max(0, w);
  height = std::max(0, h);
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
}

Rgba rgba_at(const Canvas& canvas, int x, int y) {
  uint32_t p = canvas.at(x, y);
  uint32_t a = p >> 24;
  auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
  return Rgba{straight((p >> 16) & 0xFF), straight((p >> 8) & 0xFF), straight(p & 0xFF), static_cast<uint8_t>(a)};
}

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

void redraw(const Host& host, Gauge& g) {
  try {
    GaugeDrawing& d = drawing_of(g);
    survey(host, g, d);
    paint(g, d);
  } catch (const std::exception& e) {
    if (!g_quiet) std::cerr << "panelhost: warning: " << g.name << ": drawing failed: " << e.what() << "\n";
  }
}

void invalidate(Gauge& g) {
  if (g.drawing) g.drawing->valid = false;
}

const Canvas& picture(const Gauge& g) { return g.drawing ? g.drawing->canvas : empty_canvas(); }

const std::vector<std::string>& render_warnings(const Gauge& g) { return g.drawing ? g.drawing->warnings : no_warnings(); }

void quiet_warnings(bool quiet) { g_quiet = quiet; }

std::string face_family(const std::string& face, int32_t weight) { return text::resolved_family(face.c_str(), weight); }

}  // namespace panelhost
