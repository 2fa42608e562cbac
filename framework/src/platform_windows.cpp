// The Windows platform layer: the shared state block as a paging-file backed file mapping,
// libraries through the loader, and the C library's clock (or the panel host's, where it gives one).

#include <windows.h>

#include <ctime>

#include "zt84/block.h"
#include "zt84/platform.h"

namespace zt::platform {

// The modules share the block with the aircraft subsystems engine, which knows it by this name only.
const char* block_name() { return kBlockName; }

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

// ReadProcessMemory on our own process fails for memory that is not committed or not readable,
// where a plain load would fault.
bool copy_memory(void* to, uintptr_t address, std::size_t size) {
  if (address == 0 || address + size < address) return false;
  if (size == 0) return true;
  SIZE_T copied = 0;
  return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(address), to, size, &copied) != 0 &&
         copied == size;
}

void* load_library(const char* name) { return reinterpret_cast<void*>(LoadLibraryA(name)); }

const char* library_error() {
  static char text[256];
  DWORD code = GetLastError();
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                           sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) text[--n] = '\0';
  if (n == 0) wsprintfA(text, "error %lu", static_cast<unsigned long>(code));
  return text;
}

void* loaded_library(const char* name) { return reinterpret_cast<void*>(GetModuleHandleA(name)); }

void forget_loaded_library(void*) {}

void* library_symbol(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void free_library(void* library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

int64_t wall_clock_seconds() {
  // A panel host that sets the time that gauges see exports zt84_host_clock from its program.
  using ClockHook = int64_t (*)();
  static ClockHook hook =
      reinterpret_cast<ClockHook>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), kHostClockSymbol)));
  return hook != nullptr ? hook() : static_cast<int64_t>(std::time(nullptr));
}

const char* adf2_library_name() { return "adf2mod.dll"; }

}  // namespace zt::platform
