// Modules whose load-time code or exported records are hostile, which every command must survive
// (refusing the module with the reason) and the validator must fail:
//   HOSTILE_EXIT         its load-time code ends the process, with status 0
//   HOSTILE_HEADERPTR    its Linkage names a gauge header in memory that no process maps
//   HOSTILE_ELEMENTPTR   its element list's root lies there
//   HOSTILE_CHILDPTR     the background's child list names an element there
//   HOSTILE_TITLEPTR     its title lies there
//   HOSTILE_ROUTINEPTR   its update routine is an address outside its code
//   HOSTILE_CALLBACKPTR  its needle's callback is an address outside its code

#include <unistd.h>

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
#endif
  }
} const hostile;

}  // namespace
