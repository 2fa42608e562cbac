#pragma once

// What the modules take from the operating system: the named shared memory of the shared state
// block, run-time library loading, the wall clock and a guarded copy from memory that another
// party names by address.

#include <cstddef>
#include <cstdint>

namespace zt::platform {

// The mapping of the shared state block kept by a module: both null while unmapped. The handle is
// kept even when only opening the name succeeded.
struct SharedMapping {
  void* handle = nullptr;
  void* view = nullptr;
};

// The block's name: "Zt84V600" on Windows, where the modules share it with the aircraft subsystems
// engine. On other systems ZT84_BLOCK_NAME from the environment may name another one, so that a
// panel host and its tests each keep a block of their own.
const char* block_name();

// Opens the block (creating it zero-filled when nobody has it open) and maps it; returns the view,
// or null when opening or mapping failed.
void* open_block(SharedMapping& mapping);
// Unmaps the view and closes the handle, each if present. The block disappears with its last user.
void close_block(SharedMapping& mapping);

// Removes the block object when nobody has it open any more (one left behind by a process that
// died while holding it); true when it removed one. Windows objects go with their last handle, so
// there it does nothing.
bool remove_unused_block();

void* load_library(const char* name);
void* loaded_library(const char* name);  // an already loaded library, not loading it
void forget_loaded_library(void* library);  // undoes loaded_library (Windows keeps no reference)
void* library_symbol(void* library, const char* name);
void free_library(void* library);
// Why the last load_library failed, as the system says it (never null).
const char* library_error();

// Copies `size` bytes at `address` of this process into `to`, trusting nothing about the address:
// true when every byte could be read; false, with `to` in no particular state, when the address is
// null or any of the bytes is unmapped or unreadable (the system reports it instead of faulting).
// Allocates nothing. For records reached through addresses that the shared state block holds,
// whose bytes any party may have written.
bool copy_memory(void* to, uintptr_t address, std::size_t size);

// Wall-clock seconds since the epoch. The panel host may set the clock that modules read: its
// program exports a function of this name returning the seconds.
int64_t wall_clock_seconds();
// Where the panel host's clock stands at the start of a flight, a validation or a test: a fixed
// time, so that runs repeat exactly.
inline constexpr int64_t kHostEpoch = 1700000000;
inline constexpr const char* kHostClockSymbol = "zt84_host_clock";

// The file of the second ADF receiver's library: "adf2mod.dll" on Windows; elsewhere the file named
// by ZT84_ADF2_LIBRARY, else "adf2mod.so" found the usual way.
const char* adf2_library_name();

}  // namespace zt::platform
