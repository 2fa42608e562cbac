#pragma once

// The lifecycle check: query, install, initialize, frames, kill, install again, unload and load
// again, repeated; the module's file, the process's mappings and its descriptors compared with
// how they were before the module was first loaded.

#include <functional>
#include <string>

#include "panelhost/host.h"
#include "checks.h"

namespace panelhost::validate {

// Runs `rounds` rounds of the lifecycle. `step` is told of each step as it starts (for a crash
// report).
void check_lifecycle(Host& host, const std::string& path, int rounds, Results& results,
                     const std::function<void(const std::string&)>& step);

// A fingerprint of a file's size, time and contents; changes when the file does.
std::string file_fingerprint(const std::string& path);

}  // namespace panelhost::validate
