#pragma once

// A whole panel: the windows of a panel.cfg layout with their gauges loaded into one host. A
// gauge that cannot be had (its module is not built, does not load, or carries another gauge)
// keeps its place as a marked empty box with the reason; the rest of the panel runs.
//
// A benchmark or a test builds the shipped panel with
//   panelhost::Host host;
//   panelhost::panel::Panel panel(host, panelhost::panel::read_layout(path), gauge_dir);
// then runs host.frame() and draws the windows with draw_window(), or, frame after frame, keeps
// a WindowPicture of each window up to date (only the boxes of gauges that were redrawn).

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "panelhost/host.h"
#include "panelhost/layout.h"
#include "panelhost/box_scaler.h"
#include "panelhost/render.h"

namespace panelhost::panel {

struct PlacedGauge {
  GaugePlacement placement;
  std::string module_file;  // the file looked for
  Gauge* gauge = nullptr;   // null when it could not be had
  std::string error;        // why not
  int w = 0;                // the box on the window, in window units
  int h = 0;

  bool contains(double x, double y) const {
    return x >= placement.x && y >= placement.y && x < placement.x + w && y < placement.y + h;
  }
  // A window point in the gauge's background pixels.
  std::pair<int, int> to_gauge(double x, double y) const;
};

struct PanelWindow {
  WindowLayout layout;  // its gauges are in `gauges` below
  std::vector<PlacedGauge> gauges;
};

class WindowPicture;

class Panel {
 public:
  // Loads every placed module from gauge_dir/<module>.gau into the host. Gauges that cannot be
  // had are reported to `warnings` (when given) as "FILE:LINE: reason".
  Panel(Host& host, const Layout& layout, const std::string& gauge_dir, std::ostream* warnings = nullptr);

  Host& host() { return host_; }
  const Host& host() const { return host_; }
  const std::string& file() const { return file_; }
  std::vector<PanelWindow>& windows() { return windows_; }
  const std::vector<PanelWindow>& windows() const { return windows_; }
  int missing() const;  // placements shown as empty boxes

  // The window at its own size (size_mm), gauges brought up to date and scaled into their boxes.
  Canvas draw_window(const PanelWindow& window) const;
  // The same into a kept picture (see WindowPicture), which allocates nothing once it is made.
  void draw_window(const PanelWindow& window, WindowPicture& into) const;
  // Every window (or only the visible ones), side by side with its title above it.
  Canvas draw_windows(bool visible_only = false) const;

  // The topmost gauge whose box holds a window point (loaded gauges only).
  PlacedGauge* gauge_at(PanelWindow& window, double x, double y);
  // A mouse event at a window point to the gauge under it; true when an area took it.
  bool mouse(PanelWindow& window, double x, double y, uint32_t event);
  // The same to one gauge (a captured one), wherever the point lies.
  bool mouse(PlacedGauge& placed, double x, double y, uint32_t event);

 private:
  Host& host_;
  std::string file_;
  std::vector<PanelWindow> windows_;
};

// A window's picture kept from frame to frame. Each draw brings it up to date: the whole window
// the first time, then only the boxes of the gauges drawn since (with whatever overlaps them);
// once made it allocates nothing.
class WindowPicture {
 public:
  // Brings the picture up to date; returns how many boxes it drew (0: no pixel was written).
  int draw(const Panel& panel, const PanelWindow& window);
  // Draws the whole window on the next draw.
  void invalidate() { whole_ = true; }
  const Canvas& canvas() const { return canvas_; }

 private:
  void draw_area(const PanelWindow& window, int x0, int y0, int x1, int y1);

  Canvas canvas_;
  bool whole_ = true;
  const PanelWindow* window_ = nullptr;
  std::vector<uint64_t> shown_;       // per gauge: the drawing of it that the picture shows
  std::vector<BoxScaler> scalers_;    // per gauge
  std::vector<Canvas> missing_;       // per gauge that could not be had: its marked box
};

// The box that a placement's gauge is drawn into: w and h as given; without h the gauge's aspect
// kept; without w its own size. A gauge that could not be had has no size of its own: 100 x 100.
std::pair<int, int> box_size(const GaugePlacement& p, int gauge_w, int gauge_h);

// Draws a picture scaled into a box of a canvas, over what is there (premultiplied "over").
void draw_scaled(Canvas& target, const Canvas& picture, int x, int y, int w, int h);

// Draws the mark of a gauge that is missing: a dashed red box, the gauge's name and the reason.
void draw_missing(Canvas& target, const PlacedGauge& placed);

// Labels drawn over a picture: lines of text at a point, light on a dark band.
void draw_label(Canvas& target, int x, int y, const std::vector<std::string>& lines, double size = 13);

}  // namespace panelhost::panel
