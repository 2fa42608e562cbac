/*
 * Keeps one row of loops per version in kVersions, ordered from plain to AVX-512, and one pointer
 * to the row in use. initial() sets that pointer on the first call of in_use(): it picks the last
 * row whose runs_here() holds, unless ZT84_RASTER names a version this processor runs. path(),
 * use_path() and loops() all read or replace the same pointer, so a successful use_path() changes
 * every later loop call.
 */
#include "pixel_loops.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace panelhost::raster {
namespace {

bool always() { return true; }

#if defined(__x86_64__)
bool has_avx2() {
  // Sets up the compiler's processor data before it is queried.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

bool has_avx512() {
  __builtin_cpu_init();
  // Needs every extension in ZT84_AVX512's target list, so that no function built for them runs on
  // a processor lacking one.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512vbmi");
}
#endif

// Every version, in the order of Path. A version that has no loop of its own for a task shares
// the next simpler version's.
const PixelLoops kVersions[] = {
    {Path::plain, "plain", &always, &span::plain, &lay::over_plain, &lay::through_plain, &lay::tint_plain,
     &box_scale::across_plain, &box_scale::down_plain},
#if defined(__x86_64__)
    {Path::sse2, "sse2", &always, &span::sse2, &lay::over_sse2, &lay::through_plain, &lay::tint_sse2,
     &box_scale::across_sse2, &box_scale::down_sse2},
    {Path::avx2, "avx2", &has_avx2, &span::avx2, &lay::over_avx2, &lay::through_plain, &lay::tint_sse2,
     &box_scale::across_sse2, &box_scale::down_avx2},
    {Path::avx512, "avx512", &has_avx512, &span::avx512, &lay::over_avx512, &lay::through_plain, &lay::tint_sse2,
     &box_scale::across_sse2, &box_scale::down_avx512},
#endif
};

const PixelLoops* find(Path p) {
  for (const PixelLoops& v : kVersions)
    if (v.path == p) return &v;
  // Null for a path with no row, as for sse2 where __x86_64__ is not defined.
  return nullptr;
}

// The fastest version this processor runs, unless ZT84_RASTER names another.
const PixelLoops* initial() {
  const PixelLoops* best = &kVersions[0];
  for (const PixelLoops& v : kVersions)
    if (v.runs_here()) best = &v;
  const char* asked = std::getenv("ZT84_RASTER");
  // An unset or empty variable keeps the fastest version.
  if (asked == nullptr || *asked == '\0') return best;
  for (Path p : kPaths) {
    if (std::strcmp(asked, path_name(p)) != 0) continue;
    if (runs_here(p)) return find(p);
    std::fprintf(stderr, "panelhost: warning: ZT84_RASTER=%s: this processor cannot run it; drawing with %s\n", asked,
                 best->name);
    return best;
  }
  std::fprintf(stderr, "panelhost: warning: ZT84_RASTER=%s is not one of plain, sse2, avx2, avx512; drawing with %s\n",
               asked, best->name);
  return best;
}

const PixelLoops*& in_use() {
  // Returned by reference so use_path() can replace it; the static is initialised once, on first
  // use.
  static const PixelLoops* v = initial();
  return v;
}

}  // namespace

const char* path_name(Path p) {
  switch (p) {
    case Path::sse2:
      return "sse2";
    case Path::avx2:
      return "avx2";
    case Path::avx512:
      return "avx512";
    default:
      return "plain";
  }
}

bool runs_here(Path p) {
  const PixelLoops* v = find(p);
  return v != nullptr && v->runs_here();
}

Path path() { return in_use()->path; }

bool use_path(Path p) {
  if (!runs_here(p)) return false;
  in_use() = find(p);
  return true;
}

const PixelLoops& loops() { return *in_use(); }

}  // namespace panelhost::raster
