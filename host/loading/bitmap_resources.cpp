// The bitmaps that a module carries, found through the resource handle that it passes to its
// install routine: a Windows module's BITMAP resources, or the zt84_bitmaps directory that a
// module built for Linux exports in their place.

#if defined(_WIN32)
#include <windows.h>
#endif

#include "panelhost/loading.h"
#include "zt84/platform.h"
#include "zt84/resources.h"

namespace panelhost {

#if defined(_WIN32)

bool carries_bitmaps(void* resource_handle) { return resource_handle != nullptr; }

std::optional<BitmapBytes> module_bitmap(void* resource_handle, uint32_t id) {
  if (resource_handle == nullptr || id > 0xFFFF) return std::nullopt;  // resource ids are 16 bits
  auto module = static_cast<HMODULE>(resource_handle);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return BitmapBytes{static_cast<const unsigned char*>(bytes), SizeofResource(module, found)};
}

#else

namespace {

const zt::ResourceDirectory* directory_of(void* resource_handle) {
  return static_cast<const zt::ResourceDirectory*>(zt::platform::library_symbol(resource_handle, zt::kResourceDirectorySymbol));
}

}  // namespace

bool carries_bitmaps(void* resource_handle) { return directory_of(resource_handle) != nullptr; }

std::optional<BitmapBytes> module_bitmap(void* resource_handle, uint32_t id) {
  const zt::ResourceDirectory* directory = directory_of(resource_handle);
  if (directory == nullptr) return std::nullopt;
  for (uint32_t i = 0; i < directory->count; ++i) {
    const zt::BitmapResource& r = directory->entries[i];
    if (r.id == id) return BitmapBytes{r.dib, r.size};
  }
  return std::nullopt;
}

#endif

}  // namespace panelhost
