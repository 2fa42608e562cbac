// A loaded module's memory: its segments as the dynamic loader mapped them (Linux) or its regions
// as the system committed them (Windows).

#include "panelhost/module_image.h"

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <link.h>
#endif

namespace panelhost {
namespace {

// Turns a pointer into a plain integer address so that the range tests below compare numbers.
uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

#if defined(_WIN32)

// Finds the module that contains `anchor` without changing its reference count, then records its
// readable committed regions as segments. A null anchor, or an address in no module, leaves
// segments_ empty, so every later query fails.
ModuleImage::ModuleImage(const void* anchor) {
  HMODULE module = nullptr;
  if (anchor == nullptr ||
      !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(anchor), &module))
    return;
  // The module's committed regions, from its base until the allocation ends.
  uintptr_t at = address(module);
  MEMORY_BASIC_INFORMATION info{};
  // VirtualQuery describes the run of pages with the same attributes that starts at `at`. The walk
  // ends at the first region whose AllocationBase is not the module base.
  while (VirtualQuery(reinterpret_cast<LPCVOID>(at), &info, sizeof info) == sizeof info &&
         info.AllocationBase == static_cast<PVOID>(module)) {
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const DWORD code = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    uintptr_t end = address(info.BaseAddress) + info.RegionSize;
    // Guard pages and unreadable or uncommitted regions are skipped while the walk goes on, so
    // segments_ can have gaps; holds() refuses any range that crosses one.
    if (info.State == MEM_COMMIT && (info.Protect & PAGE_GUARD) == 0 && (info.Protect & readable) != 0)
      segments_.push_back({address(info.BaseAddress), end, (info.Protect & code) != 0});
    // Stops when the region size is zero or the sum wraps, so the walk never repeats or goes
    // backward.
    if (end <= at) break;
    at = end;
  }
}

#else

namespace {

// Carries the anchor into the dl_iterate_phdr callback and brings the readable PT_LOAD ranges back
// out; ranges and code are parallel, one entry each per segment.
struct Search {
  uintptr_t anchor;
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
  std::vector<bool> code;
};

// The first pass only asks whether a loadable segment of this object holds the anchor. The second
// pass collects the object's readable loadable segments. Returning 1 stops dl_iterate_phdr at the
// first matching object.
int find_module(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<Search*>(data);
  bool found = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    // dlpi_addr is the load bias, so bias 0x7f0000000000 plus p_vaddr 0x1000 gives the run-time
    // address 0x7f0000001000.
    uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD && search.anchor >= begin && search.anchor < begin + ph.p_memsz) found = true;
  }
  if (!found) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_R) == 0) continue;
    uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    // Uses p_memsz, so the zero-filled tail beyond the file bytes counts as part of the segment.
    search.ranges.emplace_back(begin, begin + ph.p_memsz);
    search.code.push_back((ph.p_flags & PF_X) != 0);
  }
  return 1;
}

}  // namespace

ModuleImage::ModuleImage(const void* anchor) {
  if (anchor == nullptr) return;
  Search search{address(anchor), {}, {}};
  dl_iterate_phdr(&find_module, &search);
  for (std::size_t i = 0; i < search.ranges.size(); ++i)
    segments_.push_back({search.ranges[i].first, search.ranges[i].second, search.code[i]});
  std::sort(segments_.begin(), segments_.end(), [](const Segment& a, const Segment& b) { return a.begin < b.begin; });
}

#endif

// Linear search for the segment whose half-open range [begin, end) contains `a`; returns null when
// there is none.
const ModuleImage::Segment* ModuleImage::segment_of(uintptr_t a) const {
  for (const Segment& s : segments_)
    if (a >= s.begin && a < s.end) return &s;
  return nullptr;
}

bool ModuleImage::holds(const void* p, std::size_t size) const {
  uintptr_t a = address(p);
  // Refuses null, and any range whose end would wrap past the top of the address space.
  if (p == nullptr || a + size < a) return false;
  uintptr_t end = a + size;
  // Through segments that follow one another without a gap.
  while (a < end || size == 0) {
    const Segment* s = segment_of(a);
    if (s == nullptr) return false;
    if (end <= s->end) return true;
    a = s->end;
  }
  return true;
}

// True only when p lies in a segment marked executable.
bool ModuleImage::runs(const void* p) const {
  const Segment* s = p != nullptr ? segment_of(address(p)) : nullptr;
  return s != nullptr && s->code;
}

std::optional<std::size_t> ModuleImage::text_length(const char* p, std::size_t limit) const {
  const Segment* s = p != nullptr ? segment_of(address(p)) : nullptr;
  if (s == nullptr) return std::nullopt;
  // Looks at most limit+1 bytes ahead, never past the segment's end. For limit 10 with 100 bytes
  // left, room is 11: a 10-char string returns 10, and a longer one finds no terminator and gives
  // nullopt.
  std::size_t room = std::min<std::size_t>(limit + 1, s->end - address(p));
  std::size_t n = strnlen(p, room);
  if (n == room) return std::nullopt;
  return n;
}

}  // namespace panelhost
