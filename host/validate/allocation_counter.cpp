// The allocation counter of the panelhost program: every heap allocation made while
// g_allocations is armed is counted. Under AddressSanitizer its allocator hooks report each
// allocation; otherwise the C allocator is replaced by one that counts and hands on to the C
// library's own (operator new allocates through malloc, so it is counted as well).

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include "allocation_count.h"

namespace {

inline void note() {
  if (panelhost::validate::g_allocations.armed) ++panelhost::validate::g_allocations.count;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                          void (*free_hook)(const volatile void*));

namespace {

void on_malloc(const volatile void*, std::size_t) { note(); }
void on_free(const volatile void*) {}

struct InstallHooks {
  InstallHooks() { panelhost::validate::g_allocations.counting = __sanitizer_install_malloc_and_free_hooks(&on_malloc, &on_free) != 0; }
} install_hooks;

}  // namespace

#else

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) noexcept {
  note();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  note();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  note();
  return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  note();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  note();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  note();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}

namespace {
struct Counting {
  Counting() { panelhost::validate::g_allocations.counting = true; }
} counting;
}  // namespace

#endif
