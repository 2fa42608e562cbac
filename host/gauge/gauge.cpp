// A loaded gauge as the host holds it.

#include "panelhost/gauge.h"

namespace panelhost {

Node* Gauge::node_of(const zt::ElementHeader* element) {
  for (Node& n : nodes)
    if (n.element == element) return &n;
  return nullptr;
}

}  // namespace panelhost
