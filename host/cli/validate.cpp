// The validator's commands: describe and validate.

#include <cctype>
#include <filesystem>
#include <iostream>
#include <random>

#include "commands.h"
#include "panelhost/flight_loop.h"
#include "panelhost/input_file.h"
#include "panelhost/layout.h"
#include "panelhost/output_file.h"
#include "validate/describe.h"
#include "validate/validate.h"

namespace panelhost::cli {

namespace {

// The extension is compared case-insensitively, so "PANEL.CFG" counts as a layout.
bool is_layout(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".cfg";
}

// Returns 2 when the layout cannot be read or none of its windows can be drawn. Windows that
// cannot be drawn are only warned about while at least one other can.
int describe_layout(const std::string& path) {
  try {
    panel::Layout layout = panel::read_layout(path);
    for (const std::string& w : layout.warnings) std::cerr << w << "\n";
    // The replace handler swaps invalid UTF-8 in names for replacement characters instead of
    // throwing during the dump.
    std::cout << panel::describe_layout(layout, fly::default_gauge_dir())
                     .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
              << "\n";
    // A window without size_mm takes its day background's size: without a background file to
    // read it cannot be drawn, and a layout with no window to draw cannot be flown.
    int drawable = 0;
    for (const panel::WindowLayout& w : layout.windows) {
      std::error_code ec;
      // The day file is looked up beside the layout. The error_code keeps a missing or unreadable
      // path from throwing, and it simply counts as no background.
      const bool has_background =
          !w.day_file.empty() && std::filesystem::is_regular_file(panel::beside_layout(path, w.day_file), ec);
      if (w.width > 0 || has_background) {
        ++drawable;
        continue;
      }
      std::cerr << path << ":" << w.line << ": [" << escaped(w.title) << "] has no size_mm and no day background file to "
                << "take its size from: it cannot be drawn\n";
    }
    if (drawable == 0) {
      std::cerr << path << ":" << layout.windows.front().line << ": no window of the layout can be drawn\n";
      return 2;
    }
  } catch (const panel::LayoutError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace

// A .cfg path is described as a layout. Anything else is loaded as a module in a fresh host, and
// only HostError is turned into status 2.
int run_describe(const std::string& module) {
  if (is_layout(module)) return describe_layout(module);
  Host host;
  try {
    Gauge& g = host.load(module);
    std::cout << validate::describe(g).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } catch (const HostError& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

int run_validate(const std::vector<std::string>& modules, int level, std::optional<uint64_t> seed,
                 const std::string& json_path, const std::string& program, const std::string& block_name) {
  // An unwritable report path fails before any module is run.
  if (!json_path.empty()) {
    try {
      check_writable(json_path);
    } catch (const OutputError& e) {
      std::cerr << "panelhost: " << e.what() << "\n";
      return 2;
    }
  }
  validate::Options options;
  options.level = level;
  // Without a seed, a random one is masked to 31 bits. For example, 0xFFFFFFFF becomes 0x7FFFFFFF.
  options.seed = seed ? *seed : std::random_device{}() & 0x7FFFFFFF;
  options.json_path = json_path;
  options.program = program;
  options.block_name = block_name;
  return validate::run(modules, options, std::cout);
}

}  // namespace panelhost::cli
