#pragma once

// The error of everything that the host is asked to take in and cannot: a module file, a record,
// a bitmap, a line of a script. Its text names what was refused and why.

#include <stdexcept>

namespace panelhost {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace panelhost
