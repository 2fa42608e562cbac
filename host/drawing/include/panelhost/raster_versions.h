#pragma once

// The versions of the drawing's pixel loops (turned images, laying pixels over, scaling into a
// box): plain C++ (any processor), SSE2 (every x86-64), AVX2 and AVX-512 with VBMI (where the
// processor has them). Every version draws the same pixels. One version serves every loop; at
// start the fastest that this processor runs is chosen, unless the environment variable
// ZT84_RASTER names one ("plain", "sse2", "avx2", "avx512"; one this processor cannot run is
// refused with a warning on standard error, and so is a name that is none of these).

namespace panelhost::raster {

enum class Path { plain, sse2, avx2, avx512 };
inline constexpr Path kPaths[] = {Path::plain, Path::sse2, Path::avx2, Path::avx512};

const char* path_name(Path p);
bool runs_here(Path p);
// The version in use.
Path path();
// Every loop draws with p from now on; false, changing nothing, when this processor cannot run p.
bool use_path(Path p);

}  // namespace panelhost::raster
