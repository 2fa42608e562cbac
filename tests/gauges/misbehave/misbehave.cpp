// A gauge that misbehaves on request, for the tools that must survive it: token 950 at 1 makes
// its needle callback crash the process, at 2 never return.

#include <unistd.h>

#include <cstdlib>

#include "zt84/module.h"

namespace {

using namespace zt;

double ZT84_CALL misbehave(ModuleVariable* v) {
  int32_t how = trunc_i32(v->value);
  if (how == 1) std::abort();
  if (how == 2) {
    for (;;) pause();
  }
  return 0;
}

NeedleElement needle = needle_element(element_header(kNeedle, 2, {20, 15}, {0, 1}, nullptr, nullptr, 0), variable(950),
                                      &misbehave);
ElementHeader* const needle_list[] = {&needle.header, nullptr};
StaticImageElement background = static_element(element_header(kStaticImage, 1, {0, 0}, {}, needle_list, nullptr, 0));
ElementHeader* const element_list[] = {&background.header, nullptr};

}  // namespace

zt::Module zt::module = {.header = zt::gauge_header("Misbehaving Gauge", 40, element_list)};
