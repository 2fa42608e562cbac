#pragma once

// Counts of heap allocations in the benchmark process, to show that a frame allocates nothing:
// `news` counts C++ allocations (operator new, replaced in the benchmark binary), `mallocs` every
// malloc, calloc and realloc of the process, C libraries (Cairo, fontconfig) and modules
// included. Neither counts under the sanitizers, which keep their own allocator.

#include <cstdint>

namespace zt84bench {

struct AllocCount {
  uint64_t news = 0;
  uint64_t mallocs = 0;
};

bool counting_allocations();
AllocCount allocations();

// While on, and when the environment has ZT84_BENCH_ALLOC_TRACE=1, every allocation prints its
// call stack to standard error.
void trace_allocations(bool on);

}  // namespace zt84bench
