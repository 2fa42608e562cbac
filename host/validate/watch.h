#pragma once

// Watching a loaded gauge while it runs. Each element callback and string callback of its records
// is replaced by a stand-in that calls the module's own callback and then checks it: a string's
// text goes to a buffer of char_count characters and its terminating zero followed by a guard (a
// write past the buffer changes the guard), every motion's result must be finite, and
// allocations made inside the callback are counted. The module's panel service table is replaced
// by one that hands each call on to the host's with counting paused (the host's own work is not
// the module's), and that notes every token the module looks up.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "panelhost/host.h"

namespace panelhost::validate {

// What the stand-ins found; the validator reads and clears it after each frame.
struct WatchFindings {
  struct Item {
    const char* check;
    std::string message;
  };
  std::vector<Item> items;
  uint64_t allocations = 0;  // made inside callbacks (each also filed as an item)
};

class Watch {
 public:
  // Wraps the gauge's callbacks and its service table. Returns a note of what could not be
  // watched (more callbacks than stand-ins), or an empty string.
  std::string attach(Gauge& gauge);
  // Puts the service table back in place after an install (the host wrote its own).
  void reattach(Gauge& gauge);

  WatchFindings& findings();
  // The tokens the module looked up since attach, beside those its records name.
  std::set<int32_t> looked_up() const;
};

// The tokens a gauge reads: those its records name, and those it looked up under the watch.
std::set<int32_t> tokens_read(const Gauge& gauge, const Watch& watch);

}  // namespace panelhost::validate
