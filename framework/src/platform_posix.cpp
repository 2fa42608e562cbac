// POSIX stand-ins for what the modules take from Windows. The shared state block is a POSIX
// shared memory object. Like the Windows object it lives only while someone has it open: every
// user holds a shared lock on it, the opener that finds no other holder starts it afresh (so a
// block left by a crashed run leaks nothing into the next), and the last user to close removes it.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "zt84/block.h"
#include "zt84/platform.h"

namespace zt::platform {
namespace {

bool valid_block_name(const char* name) {
  std::size_t n = std::strlen(name);
  if (n == 0 || n > 200) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = name[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string object_name() { return std::string("/") + block_name(); }

bool retry_lock(int fd, int op) {
  while (flock(fd, op) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// True when the name still refers to the object open on fd (a last user may have removed it).
bool still_named(int fd, const std::string& name) {
  int check = shm_open(name.c_str(), O_RDONLY, 0);
  if (check < 0) return false;
  struct stat a {}, b {};
  bool same = fstat(fd, &a) == 0 && fstat(check, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  close(check);
  return same;
}

// Opens the object with a shared lock held, creating or restarting it when nobody else has it.
int open_object(const std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Nobody else holds it: start from a fresh, zero-filled block.
      if (!still_named(fd, name) || ftruncate(fd, 0) != 0 || ftruncate(fd, kBlockSize) != 0 ||
          !retry_lock(fd, LOCK_SH)) {
        close(fd);
        continue;
      }
    } else if (!retry_lock(fd, LOCK_SH)) {
      close(fd);
      return -1;
    }
    struct stat st {};
    if (still_named(fd, name) && fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(kBlockSize)) return fd;
    close(fd);
  }
  return -1;
}

using ClockHook = int64_t (*)();

}  // namespace

const char* block_name() {
  const char* name = std::getenv("ZT84_BLOCK_NAME");
  return name != nullptr ? name : kBlockName;
}

void* open_block(SharedMapping& mapping) {
  if (mapping.view != nullptr) return mapping.view;
  if (mapping.handle != nullptr) close_block(mapping);
  if (!valid_block_name(block_name())) return nullptr;
  int fd = open_object(object_name());
  if (fd < 0) return nullptr;
  mapping.handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
  void* view = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  mapping.view = view == MAP_FAILED ? nullptr : view;
  return mapping.view;
}

void close_block(SharedMapping& mapping) {
  if (mapping.view != nullptr) {
    munmap(mapping.view, kBlockSize);
    mapping.view = nullptr;
  }
  if (mapping.handle != nullptr) {
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(mapping.handle) - 1);
    mapping.handle = nullptr;
    std::string name = object_name();
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, name)) shm_unlink(name.c_str());
    close(fd);
  }
}

bool remove_unused_block() {
  if (!valid_block_name(block_name())) return false;
  std::string name = object_name();
  int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  bool removed = flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, name) && shm_unlink(name.c_str()) == 0;
  close(fd);
  return removed;
}

// process_vm_readv on our own process reads through the kernel, which answers EFAULT for memory
// that is not there or not readable, where a plain load would fault.
bool copy_memory(void* to, uintptr_t address, std::size_t size) {
  if (address == 0 || address + size < address) return false;
  if (size == 0) return true;
  iovec local{to, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

void* load_library(const char* name) {
  dlerror();
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

const char* library_error() {
  const char* why = dlerror();
  return why != nullptr ? why : "it cannot be loaded";
}

void* loaded_library(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD); }

void forget_loaded_library(void* library) {
  if (library != nullptr) dlclose(library);
}

void* library_symbol(void* library, const char* name) { return library != nullptr ? dlsym(library, name) : nullptr; }

void free_library(void* library) {
  if (library != nullptr) dlclose(library);
}

int64_t wall_clock_seconds() {
  // The panel host exports zt84_host_clock so that it can set the time that gauges see.
  static ClockHook hook = reinterpret_cast<ClockHook>(dlsym(RTLD_DEFAULT, kHostClockSymbol));
  return hook != nullptr ? hook() : static_cast<int64_t>(std::time(nullptr));
}

const char* adf2_library_name() {
  const char* name = std::getenv("ZT84_ADF2_LIBRARY");
  return name != nullptr && name[0] != '\0' ? name : "adf2mod.so";
}

}  // namespace zt::platform
