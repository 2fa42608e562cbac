// The commands that load modules and report on them: probe, state, tokens and bitmaps.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "commands.h"
#include "panelhost/activity.h"
#include "panelhost/input_file.h"
#include "panelhost/probe.h"
#include "zt84/tokens.h"

namespace panelhost::cli {

int run_script(const std::string& path, const RenderFunction& render) {
  Host host;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    // Only a regular file of a script's size: not a folder, a pipe that waits for a writer or a
    // device without end (/dev/zero).
    std::string why = unreadable_file(path, kMaxScriptBytes);
    if (why.empty()) file.open(path);
    if (!file.is_open()) {
      std::cerr << "panelhost: cannot read " << escaped(path) << (why.empty() ? "" : ": " + why) << "\n";
      return 2;
    }
    in = &file;
  }
  try {
    run_probe(*in, host, std::cout, render);
  } catch (const ProbeError& e) {
    std::cout.flush();
    std::cerr << escaped(path) << ":" << e.line() << ": " << escaped(e.what()) << "\n";
    return 2;
  }
  // A script cut short by a request to stop did not run to its end.
  if (int stop = stop_requested()) return 128 + stop;
  return 0;
}

// Loads each module, runs one frame and prints the state.
int run_state(const std::vector<std::string>& modules, int frames) {
  Host host;
  try {
    for (const std::string& m : modules) host.load(m);
    host.frame(frames);
  } catch (const std::exception& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  std::cout << host.dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

// The vocabulary of tokens and key events.
int run_tokens() {
  static constexpr const char* kKinds[] = {"number", "whole", "text"};
  for (const zt::TokenName& t : zt::kTokens)
    std::cout << "token " << t.id << ' ' << kKinds[static_cast<int>(t.kind)] << ' ' << t.name << '\n';
  for (const zt::KeyEventName& e : zt::kKeyEvents) std::cout << "event " << e.id << ' ' << e.name << '\n';
  return 0;
}

// Lists the bitmaps that a module's elements draw with: id, size and bits per pixel, as the
// module carries them ("0x1000 158x158 24").
int run_bitmaps(const std::string& module) {
  Host host;
  try {
    Gauge& g = host.load(module);
    for (const auto& [id, image] : g.bitmaps)  // kept as the module's bytes: nothing is drawn yet
      std::cout << "0x" << std::hex << std::uppercase << id << std::dec << " " << image.width << "x" << image.height << " "
                << image.dib.bits << "\n";
  } catch (const std::exception& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace panelhost::cli
