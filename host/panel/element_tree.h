#pragma once

#include "panelhost/host.h"

namespace panelhost {

// Walks the gauge's element tree from its root in drawing order into gauge.nodes, refusing trees
// that loop, nest absurdly deep or hold records that no gauge can have. Throws HostError.
void build_element_tree(Gauge& gauge);

}  // namespace panelhost
