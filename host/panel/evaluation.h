#pragma once

// One element's update in progress: its sources are read through the host, and a failure that
// applies freezes what it shows or zeroes its value.

#include "panelhost/host.h"

namespace panelhost {

struct Evaluation {
  const Host& host;
  bool frozen = false;  // failure action 1, once the element has shown something
  bool zeroed = false;  // failure action 2

  // Refreshes the source, runs the callback (or takes the source's value) and sets `shown` to the
  // result, 0 when zeroed, unchanged when frozen.
  void motion(zt::ModuleVariable& source, zt::ElementCallback callback, double& shown) const;
};

}  // namespace panelhost
