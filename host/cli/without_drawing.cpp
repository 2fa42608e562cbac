// The panelhost program built without the renderer (the Windows build of the host core): the
// host's calls into the drawing do nothing, and the commands that draw say that they are not
// available in this build.

#include <iostream>
#include <stdexcept>

#include "commands.h"
#include "panelhost/render.h"

namespace panelhost {
namespace {

constexpr const char* kNoDrawing = "drawing is not available in this build of panelhost";

}  // namespace

bool plot(const PictureSource&, Gauge&) { return false; }

void invalidate(Gauge&) {}

Canvas render_host(const PictureSource&) { throw std::runtime_error(kNoDrawing); }

void write_png(const Canvas&, const std::string&) { throw std::runtime_error(kNoDrawing); }

namespace cli {

int run_gallery(const std::string&, const std::string&, int, int, const std::string&) {
  std::cerr << "panelhost: " << kNoDrawing << "\n";
  return 2;
}

std::string default_gauge_dir() { return "gauges"; }

std::string default_inputs_dir() { return "gauges"; }

}  // namespace cli
}  // namespace panelhost
