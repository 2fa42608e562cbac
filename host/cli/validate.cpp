// The validator's commands: describe and validate.

#include <iostream>
#include <random>

#include "commands.h"
#include "panelhost/output_file.h"
#include "validate/describe.h"
#include "validate/validate.h"

namespace panelhost::cli {

int run_describe(const std::string& module) {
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
  options.seed = seed ? *seed : std::random_device{}() & 0x7FFFFFFF;
  options.json_path = json_path;
  options.program = program;
  options.block_name = block_name;
  return validate::run(modules, options, std::cout);
}

}  // namespace panelhost::cli
