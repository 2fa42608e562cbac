#pragma once

// Heap allocations counted while a gauge module's own code runs. The counting itself is a
// replacement of the process's allocator (allocation_counter.cpp), linked into the panelhost
// program only; without it, `counting` stays false and nothing is counted.

#include <cstdint>

namespace panelhost::validate {

struct AllocationCount {
  uint64_t count = 0;     // allocations made while armed
  bool armed = false;     // module code is running
  bool counting = false;  // the program's allocator counts
};

extern AllocationCount g_allocations;

// Arms (or disarms) counting for a scope, restoring the previous state after it.
class Armed {
 public:
  explicit Armed(bool on = true) : saved_(g_allocations.armed) { g_allocations.armed = on; }
  ~Armed() { g_allocations.armed = saved_; }
  Armed(const Armed&) = delete;
  Armed& operator=(const Armed&) = delete;

 private:
  bool saved_;
};

}  // namespace panelhost::validate
