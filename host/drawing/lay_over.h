#pragma once

// Laying pixels over a picture: a row of premultiplied pixels, the same through a coverage (a
// shrunk window's partly covered edge), and one colour through a coverage (text). Every version
// gives the plain one's pixels (premultiplied.h).

#include <cstddef>
#include <cstdint>

namespace panelhost::raster::lay {

// n pixels of s over d.
using Over = void (*)(uint32_t* d, const uint32_t* s, std::size_t n);
// n pixels of s, each scaled by its coverage m (0 to 255), over d.
using Through = void (*)(uint32_t* d, const uint32_t* s, const uint8_t* m, std::size_t n);
// The colour c through the coverage m over n pixels of d; a null m covers them whole.
using Tint = void (*)(uint32_t* d, uint32_t c, const uint8_t* m, std::size_t n);

void over_plain(uint32_t* d, const uint32_t* s, std::size_t n);
void through_plain(uint32_t* d, const uint32_t* s, const uint8_t* m, std::size_t n);
void tint_plain(uint32_t* d, uint32_t c, const uint8_t* m, std::size_t n);

#if defined(__x86_64__)
void over_sse2(uint32_t* d, const uint32_t* s, std::size_t n);
void over_avx2(uint32_t* d, const uint32_t* s, std::size_t n);
void over_avx512(uint32_t* d, const uint32_t* s, std::size_t n);
void tint_sse2(uint32_t* d, uint32_t c, const uint8_t* m, std::size_t n);
#endif

}  // namespace panelhost::raster::lay
