#pragma once

// What a gauge's picture is drawn from, seen from the model's side: the renderer (drawing/) draws
// from a PictureSource, and a host brings its gauges' pictures up to date through a plot hook,
// which the renderer installs where it is linked into the program. The model itself knows
// nothing of drawing: a program without the renderer (the Windows host core) has no hook, and its
// draw routines draw nothing.

#include <memory>
#include <vector>

#include "panelhost/gauge.h"
#include "zt84/records.h"

namespace panelhost {

// What the pictures are drawn from besides each gauge's own nodes: the gauges, in the order they
// are laid side by side, and the failure action that applies to an element (3 hides it). The host
// (panelhost/host.h) is one.
class PictureSource {
 public:
  virtual const std::vector<std::unique_ptr<Gauge>>& gauges() const = 0;
  virtual int failure_action(const zt::ElementHeader& element) const = 0;

 protected:
  ~PictureSource() = default;
};

// Brings a gauge's picture up to date; true when it was drawn anew.
using PlotHook = bool (*)(const PictureSource& source, Gauge& gauge);

// The hook that new hosts plot with: null until the renderer installs itself.
PlotHook default_plot_hook();
void set_default_plot_hook(PlotHook hook);

}  // namespace panelhost
