#pragma once

// A benchmark's modules share a block named for its process ("zt84-<program>-<pid>"), so that
// benchmarks and panels running beside it keep their own; the block is removed however the
// program ends (normally, through a failed benchmark's exit, or by a signal).

namespace zt84bench {

void use_private_block(const char* program);
void remove_private_block();

}  // namespace zt84bench
