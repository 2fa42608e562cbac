#pragma once

// How a module built for the panel host carries its bitmaps: the same device-independent bitmaps
// (BITMAPINFOHEADER, then rows) that the Windows build compiles in as BITMAP resources, listed by
// id in the exported directory zt84_bitmaps. The host finds it through the resource handle that it
// passes to the install routine.

#include <cstdint>

namespace zt {

struct BitmapResource {
  uint32_t id;
  uint32_t size;
  const unsigned char* dib;
};

struct ResourceDirectory {
  uint32_t count;
  const BitmapResource* entries;
};

inline constexpr const char* kResourceDirectorySymbol = "zt84_bitmaps";

}  // namespace zt
