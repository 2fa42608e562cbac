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
#include <memory>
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

// A background read and checked at load and decoded when first drawn (the panel lights may never
// come on in a run): its picture at the window's size, empty when it could not be decoded.
class LaterBackground {
 public:
  virtual ~LaterBackground() = default;
  virtual const Canvas& picture() const = 0;
};

struct PanelWindow {
  WindowLayout layout;  // its gauges are in `gauges` below
  std::vector<PlacedGauge> gauges;
  Canvas day;  // the day background at the window's size; empty: the background colour
  // The one drawn instead while the panel lights are on; null (or empty): the day one.
  std::shared_ptr<const LaterBackground> night;

  // What is drawn under the gauges (null: the background colour).
  const Canvas* background(bool lights_on) const {
    if (lights_on && night != nullptr && night->picture().width > 0) return &night->picture();
    return day.width > 0 ? &day : nullptr;
  }
};

class WindowPicture;

class Panel {
 public:
  // Loads every placed module from gauge_dir/<module>.gau into the host (a module named with
  // folders from there) and reads the windows' backgrounds beside the layout's file. The layout's
  // warnings, gauges that cannot be had and backgrounds that cannot be read are reported to
  // `warnings` (when given) as "FILE:LINE: reason". A window without size_mm takes its day
  // background's size; one with neither is left out, with a warning.
  Panel(Host& host, const Layout& layout, const std::string& gauge_dir, std::ostream* warnings = nullptr);

  Host& host() { return host_; }
  const Host& host() const { return host_; }
  const std::string& file() const { return file_; }
  std::vector<PanelWindow>& windows() { return windows_; }
  const std::vector<PanelWindow>& windows() const { return windows_; }
  int missing() const;  // placements shown as empty boxes
  // Whether the panel lights are on: token 10's whole-number value is non-zero.
  bool lights_on() const;
  // The windows in the order of [Window Titles] (the simulator's Shift+1..9), untitled ones last.
  std::vector<std::size_t> title_order() const;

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
  // The picture at `scale` times the window's size from the next draw on (1, the window's own, at
  // first): the boxes placed at that scale, each gauge drawn at its box's size there (see
  // size_pictures) and the background scaled once, so that nothing is scaled twice.
  void set_scale(double scale);
  const Canvas& canvas() const { return canvas_; }
  // The boxes that the last draw wrote (the whole window when it drew it whole), within the
  // picture, in the order drawn; they may overlap.
  const std::vector<Box>& drawn() const { return drawn_; }

 private:
  void place(const PanelWindow& window, const Canvas* ground);
  void draw_area(const PanelWindow& window, int x0, int y0, int x1, int y1);

  Canvas canvas_;
  bool whole_ = true;
  double scale_ = 1.0, placed_scale_ = 0.0;  // wanted, and that of the boxes in `boxes_`
  const PanelWindow* window_ = nullptr;
  const Canvas* ground_ = nullptr;    // the background (null: the colour)
  const Canvas* drawn_ground_ = nullptr;  // the background at the picture's size: ground_ or scaled_ground_
  Canvas scaled_ground_;
  BoxScaler ground_scaler_;
  std::vector<Box> boxes_;            // per gauge: its box in the picture
  std::vector<uint64_t> shown_;       // per gauge: the drawing of it that the picture shows
  std::vector<BoxScaler> scalers_;    // per gauge
  std::vector<Canvas> missing_;       // per gauge that could not be had: its marked box
  std::vector<Box> drawn_;            // what the last draw wrote
};

// A gauge's box at a scale of its window: its edges placed at the scale, rounded to pixels.
Box scaled_box(const PlacedGauge& g, double scale);

// Each gauge of the window drawn from now on at the size of its box at `scale` where that is
// smaller than the gauge (set_picture_size), as the window's picture at that scale shows it;
// scale 1 is the panel's own.
void size_pictures(const PanelWindow& window, double scale);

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
