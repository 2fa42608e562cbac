#pragma once

// `panelhost validate`: loads each module in a process of its own and checks its declarations,
// its lifecycle and its behaviour under fuzzed frames; prints a summary (one line per check) and
// optionally the same as JSON.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace panelhost::validate {

struct Options {
  int level = 3;            // 1 to 10: how many frames and lifecycle rounds
  uint64_t seed = 0;
  std::string json_path;    // write the report as JSON here when not empty
  std::string program = "panelhost";  // as the reproducing command line names it
  int hang_seconds = 60;    // a module that makes no progress for this long is stopped
  // The shared state block the children's hosts use, removed after each child (default:
  // zt84-validate-<pid>).
  std::string block_name;
};

// The fuzzed frames per module at a level (level 10: a million).
int64_t frames_at_level(int level);
// The lifecycle rounds at a level.
int rounds_at_level(int level);

// Validates each module; returns the exit status: 0 when every check passed, 1 otherwise.
int run(const std::vector<std::string>& modules, const Options& options, std::ostream& out);

}  // namespace panelhost::validate
