// A loaded gauge as the host holds it.

#include "panelhost/gauge.h"
#include "panelhost/picture_source.h"

namespace panelhost {
namespace {

PlotHook g_default_plot_hook = nullptr;

}  // namespace

PlotHook default_plot_hook() { return g_default_plot_hook; }
void set_default_plot_hook(PlotHook hook) { g_default_plot_hook = hook; }

Node* Gauge::node_of(const zt::ElementHeader* element) {
  for (Node& n : nodes)
    if (n.element == element) return &n;
  return nullptr;
}

}  // namespace panelhost
