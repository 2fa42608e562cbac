// Modules whose load-time code or exported records are hostile, which every command must survive
// (refusing the module with the reason) and the validator must fail:
//   HOSTILE_EXIT         its load-time code ends the process, with status 0
//   HOSTILE_HEADERPTR    its Linkage names a gauge header in memory that no process maps
//   HOSTILE_ELEMENTPTR   its element list's root lies there
//   HOSTILE_CHILDPTR     the background's child list names an element there
//   HOSTILE_TITLEPTR     its title lies there
//   HOSTILE_ROUTINEPTR   its update routine is an address outside its code
//   HOSTILE_CALLBACKPTR  its needle's callback is an address outside its code
//   HOSTILE_ABORT        its load-time code aborts
//   HOSTILE_FAULT        its load-time code writes where no process maps memory
//   HOSTILE_HANG         its load-time code never returns
//   HOSTILE_STUCK        its update routine never returns
//   HOSTILE_FORK         its load-time code starts a process of its own that outlives it

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "zt84/module.h"

extern "C" zt::ModuleLinkage Linkage;

namespace {

using namespace zt;

// An address in the first page, which no process maps.
template <typename T>
T unmapped() {
  return reinterpret_cast<T>(uintptr_t{0x10});
}

NeedleElement needle = needle_element(element_header(kNeedle, 2, {10, 10}, {0, 1}, nullptr, nullptr, 0), variable(950),
                                      nullptr);
ElementHeader* child_list[] = {&needle.header, nullptr};
StaticImageElement background = static_element(element_header(kStaticImage, 1, {0, 0}, {}, child_list, nullptr, 0));
ElementHeader* element_list[] = {&background.header, nullptr};

}  // namespace

zt::Module zt::module = {.header = zt::gauge_header("Hostile Module", 40, element_list)};

namespace {

[[maybe_unused]] void ZT84_CALL never_returns() {
  for (;;) pause();
}

struct Hostile {
  Hostile() {
#if defined(HOSTILE_EXIT)
    _exit(0);
#elif defined(HOSTILE_HEADERPTR)
    Linkage.gauges[0] = unmapped<GaugeHeader*>();
#elif defined(HOSTILE_ELEMENTPTR)
    element_list[0] = unmapped<ElementHeader*>();
#elif defined(HOSTILE_CHILDPTR)
    child_list[0] = unmapped<ElementHeader*>();
#elif defined(HOSTILE_TITLEPTR)
    module.header.title = unmapped<const char*>();
#elif defined(HOSTILE_ROUTINEPTR)
    module.header.update_routine = unmapped<Routine>();
#elif defined(HOSTILE_CALLBACKPTR)
    needle.callback = unmapped<ElementCallback>();
#elif defined(HOSTILE_ABORT)
    std::abort();
#elif defined(HOSTILE_FAULT)
    volatile int* volatile where = unmapped<volatile int*>();
    *where = 1;
#elif defined(HOSTILE_HANG)
    for (;;) pause();
#elif defined(HOSTILE_STUCK)
    module.header.update_routine = &never_returns;
#elif defined(HOSTILE_FORK)
    if (pid_t stray = fork(); stray == 0) {
      // Outlives the module's process, holding what it inherited (its output among them).
      for (;;) pause();
    } else if (const char* file = std::getenv("ZT84_TEST_STRAY_FILE"); stray > 0 && file != nullptr) {
      // Where a test finds it.
      if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%d\n", static_cast<int>(stray));
        std::fclose(f);
      }
    }
#endif
  }
} const hostile;

}  // namespace
