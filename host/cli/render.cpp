// The commands that draw: the probe's `render PATH` and `render MODULE... -o FILE`.

#include <iostream>

#include "commands.h"
#include "panelhost/output_file.h"
#include "panelhost/probe.h"
#include "panelhost/render.h"

namespace panelhost::cli {

// The probe's `render PATH`: every installed gauge, side by side, as a PNG file.
void render_to_file(Host& host, const std::string& path) {
  try {
    write_png(render_host(host), path);
  } catch (const std::runtime_error& e) {
    throw HostError(e.what());
  }
}

// Loads each module, applies the settings (probe lines), runs frames and draws the gauges.
int run_render(const std::vector<std::string>& modules, const std::vector<std::string>& settings, int frames,
               const std::string& out) {
  Host host;
  int line = 0;
  try {
    check_writable(out);
    for (const std::string& m : modules) host.load(m);
    for (const std::string& s : settings) run_probe_line(s, ++line, host, std::cout, render_to_file);
    host.frame(frames);
    render_to_file(host, out);
  } catch (const ProbeError& e) {
    std::cerr << "panelhost: --set \"" << settings[static_cast<size_t>(e.line() - 1)] << "\": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace panelhost::cli
