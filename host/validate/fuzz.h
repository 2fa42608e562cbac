#pragma once

// The fuzzed frames: under a seed, every frame changes some simulator variables (those the gauge
// reads and others; NaN, infinities, huge, negative, boundary and plausible values, whole numbers
// and texts for tokens of those kinds), shared-block bytes or the whole block, the clock, failures
// and the mouse, then runs update, generate and draw. Frame k's inputs follow from the seed and k
// alone, so a seed reproduces a run.

#include <cstdint>

#include "panelhost/host.h"
#include "checks.h"
#include "progress.h"
#include "watch.h"

namespace panelhost::validate {

struct FuzzPlan {
  uint64_t seed = 0;
  int64_t frames = 0;
};

void fuzz_frames(Host& host, Gauge& gauge, Watch& watch, const FuzzPlan& plan, Results& results, Progress& progress);

}  // namespace panelhost::validate
