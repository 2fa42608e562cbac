#pragma once

// The declaration checks: what a module declares, read from its exports and records.

#include <string>

#include "panelhost/host.h"
#include "checks.h"

namespace panelhost::validate {

// Reads the module's exports, gauge header, element tree, failure lists and calibration tables as
// the file gives them, before any routine of the module runs (the library is opened and closed
// again). Files each fault under its check and marks the checks run.
void check_declarations(const std::string& path, Results& results);

// What the host could see only once the gauge was installed: its bitmaps and their sizes, its
// mouse area list, and its string boxes on the background.
void check_installed(const Gauge& gauge, Results& results);

// Files a host's refusal to load a module under the check it concerns.
void file_load_error(const std::string& message, Results& results);

}  // namespace panelhost::validate
