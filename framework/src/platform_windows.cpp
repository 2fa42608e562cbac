// The Windows platform layer: the shared state block as a paging-file backed file mapping,
// libraries through the loader, and the C library's clock.

#include <windows.h>

#include <cstdlib>
#include <ctime>

#include "zt84/block.h"
#include "zt84/platform.h"

namespace zt::platform {

const char* block_name() {
  const char* name = std::getenv("ZT84_BLOCK_NAME");
  return name != nullptr ? name : kBlockName;
}

void* open_block(SharedMapping& mapping) {
  if (mapping.view != nullptr) return mapping.view;
  if (mapping.handle != nullptr) close_block(mapping);
  mapping.handle = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockSize, block_name());
  if (mapping.handle != nullptr) mapping.view = MapViewOfFile(mapping.handle, 0xF001F, 0, 0, kBlockSize);
  return mapping.view;
}

void close_block(SharedMapping& mapping) {
  if (mapping.view != nullptr) {
    UnmapViewOfFile(mapping.view);
    mapping.view = nullptr;
  }
  if (mapping.handle != nullptr) {
    CloseHandle(mapping.handle);
    mapping.handle = nullptr;
  }
}

bool remove_unused_block() { return false; }

void* load_library(const char* name) { return reinterpret_cast<void*>(LoadLibraryA(name)); }

void* loaded_library(const char* name) { return reinterpret_cast<void*>(GetModuleHandleA(name)); }

void forget_loaded_library(void*) {}

void* library_symbol(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void free_library(void* library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

int64_t wall_clock_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

const char* adf2_library_name() { return "adf2mod.dll"; }

}  // namespace zt::platform
