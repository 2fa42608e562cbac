#pragma once

// Memory for pictures and textures. A panel's first frame writes some 16 MB of new pixels (its
// windows, the lit backdrops and their bitmaps); taken in the kernel's ordinary 4 KB pages each
// page costs a fault at first touch, which on a virtual machine makes up half of the panel's
// start. Large buffers are therefore asked for in whole, aligned huge pages (2 MB) where the
// kernel gives them, so that a picture costs a few faults; elsewhere they are ordinary memory.
// Memory for pixels comes zeroed (the kernel's pages are; smaller buffers are calloc's),
// so a new picture is not cleared a second time: its pages are first touched when drawn into.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace panelhost {

namespace pixel_memory {

inline constexpr std::size_t kLarge = std::size_t{1} << 20;  // from here on, whole huge pages
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

inline std::size_t huge_pages_for(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

inline void* allocate(std::size_t bytes) {
#if defined(__linux__)
  if (bytes >= kLarge) {
    // Mapped with a huge page of slack, then trimmed to an aligned run of huge pages.
    const std::size_t size = huge_pages_for(bytes);
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (raw + kHugePage - 1) / kHugePage * kHugePage;
    if (start > raw) munmap(mapped, start - raw);
    if (const std::size_t tail = raw + size + kHugePage - (start + size); tail > 0)
      munmap(reinterpret_cast<void*>(start + size), tail);
    void* p = reinterpret_cast<void*>(start);
    madvise(p, size, MADV_HUGEPAGE);  // a hint: without huge pages the memory is ordinary
    return p;
  }
#endif
  // calloc: a buffer it maps afresh (from 128 KB on) is the kernel's zeroed pages, not cleared.
  void* p = std::calloc(1, bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

inline void release(void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
  if (bytes >= kLarge) {
    munmap(p, huge_pages_for(bytes));
    return;
  }
#endif
  std::free(p);
}

}  // namespace pixel_memory

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(pixel_memory::allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { pixel_memory::release(p, n * sizeof(T)); }
  // An element made without a value keeps the zero that new memory holds (see zeroed_pixels).
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const PixelAllocator<U>&) const {
    return true;
  }
};

// Premultiplied 0xAARRGGBB words of a picture or texture.
using Pixels = std::vector<uint32_t, PixelAllocator<uint32_t>>;

// `pixels` made n zero words: cleared where the size stays, else new memory, which is zero
// already and not written here. (Pixels grown by resize() would keep what their room last held:
// make them with this.)
inline void zeroed_pixels(Pixels& pixels, std::size_t n) {
  if (pixels.size() == n) {
    std::fill(pixels.begin(), pixels.end(), 0u);
    return;
  }
  Pixels fresh;
  fresh.resize(n);
  pixels.swap(fresh);
}

}  // namespace panelhost
