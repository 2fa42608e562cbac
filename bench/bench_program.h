#pragma once

// What the panel's benchmark programs share. Their modules share a block named for the process
// ("zt84-<program>-<pid>"), so that benchmarks and panels running beside them keep their own;
// the block is removed however the program ends (normally, through a failed benchmark's exit, or
// by a signal).

namespace zt84bench {

void use_private_block(const char* program);
void remove_private_block();

// A benchmark program's main: its private block, the host's warnings quiet, allocation tracing
// as ZT84_BENCH_ALLOC_TRACE says, then Google Benchmark's run; `at_end` (when given) runs before
// the block is removed.
int run_benchmarks(int argc, char** argv, const char* program, void (*at_end)() = nullptr);

}  // namespace zt84bench
