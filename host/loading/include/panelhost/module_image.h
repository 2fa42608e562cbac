#pragma once

// The memory of a loaded module, for checking what its exported records point at before the host
// reads or calls through them: a pointer that leads outside the module (a stray address, another
// library, a freed block) would fault in the host instead of being refused with a reason.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace panelhost {

class ModuleImage {
 public:
  ModuleImage() = default;
  // The module that holds `anchor` (its Linkage); empty when no loaded module does.
  explicit ModuleImage(const void* anchor);

  // Whether [p, p + size) is readable memory of the module (its data, constants or code).
  bool holds(const void* p, std::size_t size) const;
  // Whether p lies in the module's code.
  bool runs(const void* p) const;
  // The length of the text at p when it lies in the module and ends within `limit` characters.
  std::optional<std::size_t> text_length(const char* p, std::size_t limit) const;

 private:
  struct Segment {
    uintptr_t begin;
    uintptr_t end;
    bool code;
  };
  // The segment holding address a, or null.
  const Segment* segment_of(uintptr_t a) const;
  std::vector<Segment> segments_;  // in address order
};

}  // namespace panelhost
