#pragma once

// The error of everything that the host is asked to take in and cannot: a module file, a record,
// a bitmap, a line of a script. Its text names what was refused and why.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace panelhost {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number as the host's messages write ids, addresses and words: "0x" and upper-case digits.
inline std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

}  // namespace panelhost
