// panelhost: loads gauge modules as the flight simulator's panel system would and lets a gauge
// author drive, inspect and test them.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <set>

#include "panelhost/host.h"
#include "panelhost/probe.h"

namespace {

int run_script(const std::string& path) {
  panelhost::Host host;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path);
    if (!file) {
      std::cerr << "panelhost: cannot read " << path << "\n";
      return 2;
    }
    in = &file;
  }
  try {
    panelhost::run_probe(*in, host, std::cout);
  } catch (const panelhost::ProbeError& e) {
    std::cout.flush();
    std::cerr << path << ":" << e.line() << ": " << e.what() << "\n";
    return 2;
  }
  return 0;
}

// Loads each module, runs one frame and prints the state.
int run_state(const std::vector<std::string>& modules, int frames) {
  panelhost::Host host;
  try {
    for (const std::string& m : modules) host.load(m);
    host.frame(frames);
  } catch (const panelhost::HostError& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  std::cout << host.dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

// Lists the bitmap ids that a module's elements draw with.
int run_bitmaps(const std::string& module) {
  panelhost::Host host;
  try {
    panelhost::Gauge& g = host.load(module);
    std::set<uint32_t> ids;
    for (const auto& [id, image] : g.bitmaps) ids.insert(id);
    for (uint32_t id : ids) std::cout << "0x" << std::hex << std::uppercase << id << std::dec << "\n";
  } catch (const panelhost::HostError& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"panelhost: the ZT-84 panel host for gauge modules"};
  app.require_subcommand(1);

  std::string script;
  auto* probe = app.add_subcommand("probe", "run a probe script (one command per line; '-' reads stdin)");
  probe->add_option("SCRIPT", script, "the script")->required();

  std::vector<std::string> modules;
  int frames = 1;
  auto* state = app.add_subcommand("state", "load modules, run frames and print the state as JSON");
  state->add_option("MODULE", modules, "gauge modules (.gau)")->required();
  state->add_option("-f,--frames", frames, "frames to run")->check(CLI::Range(0, 1000000));

  std::string module;
  auto* bitmaps = app.add_subcommand("bitmaps", "list the bitmap ids a module's elements draw with");
  bitmaps->add_option("MODULE", module, "gauge module (.gau)")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (*probe) return run_script(script);
  if (*state) return run_state(modules, frames);
  if (*bitmaps) return run_bitmaps(module);
  return 2;
}
