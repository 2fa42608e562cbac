#include "alloc_count.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZT84_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT84_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ZT84_COUNT_ALLOCATIONS
#define ZT84_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<uint64_t> g_news{0};
std::atomic<uint64_t> g_mallocs{0};

// Tracing: with ZT84_BENCH_ALLOC_TRACE=1, each allocation made while the benchmark traces (the
// panel's part of a frame) prints its call stack to standard error (operator new's through the
// malloc that it calls).
bool g_tracing = false;
thread_local bool t_in_trace = false;

[[maybe_unused]] void trace(const char* what) {  // unused where the sanitizers count nothing
  if (!g_tracing || t_in_trace) return;
  t_in_trace = true;
  void* frames[48];
  const int n = backtrace(frames, 48);
  (void)!write(2, what, std::strlen(what));
  backtrace_symbols_fd(frames, n, 2);
  t_in_trace = false;
}
}  // namespace

namespace zt84bench {

bool counting_allocations() { return ZT84_COUNT_ALLOCATIONS != 0; }

AllocCount allocations() {
  return {g_news.load(std::memory_order_relaxed), g_mallocs.load(std::memory_order_relaxed)};
}

void trace_allocations(bool on) {
  static const bool wanted = [] {
    const char* v = std::getenv("ZT84_BENCH_ALLOC_TRACE");
    if (v == nullptr || std::strcmp(v, "1") != 0) return false;
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder, which allocates, before any trace
    return true;
  }();
  g_tracing = on && wanted && ZT84_COUNT_ALLOCATIONS;
}

}  // namespace zt84bench

#if ZT84_COUNT_ALLOCATIONS

// Every malloc of the process comes here (the program's definitions come first in the dynamic
// linker's search) and goes on to the C library's allocator.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  trace("== malloc\n");
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  trace("== calloc\n");
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  trace("== realloc\n");
  return __libc_realloc(p, size);
}
}

void* operator new(size_t size) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  g_news.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

#endif
