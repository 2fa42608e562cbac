#pragma once

// The panel layout in the simulator's own panel.cfg format:
//
//   [Window Titles]
//   Window00=Main Panel
//
//   [Window00]
//   size_mm=800,600                ; the window's own coordinates: gauges are placed in them
//   window_pos=0.0,0.0             ; where on the screen, as fractions of its width and height
//   position=7                     ; or an anchor, 0..8 (top-left, top, top-right, left, ...)
//   visible=1
//   ident=MAIN_PANEL
//   background_color=38,41,44
//   gauge00=climbrate!Vertical Speed Indicator, 10, 20, 110   ; module!gauge, x, y[, w[, h]]
//
// Sections other than [Window Titles] and [WindowNN] belong to other parts of the simulator and
// are skipped; keys of the simulator's that this host has no use for (file=, zorder=, ...) are
// accepted and ignored. Comments start with ';' or '//'.

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace panelhost::panel {

// A line that cannot be read; what() is "FILE:LINE: reason".
class LayoutError : public std::runtime_error {
 public:
  LayoutError(const std::string& file, int line, const std::string& reason)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason), file_(file), line_(line), reason_(reason) {}
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  int line_;
  std::string reason_;
};

// One gaugeNN line: a gauge scaled from its background's size to w (and h; without h the aspect
// is kept; without w it is drawn at its own size).
struct GaugePlacement {
  std::string module;  // the deliverable: the module file is <module>.gau
  std::string gauge;   // the gauge's title
  int x = 0;
  int y = 0;
  std::optional<int> w;
  std::optional<int> h;
  int line = 0;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct WindowLayout {
  int number = 0;       // NN of [WindowNN]
  std::string title;    // from [Window Titles]
  int width = 0;        // size_mm: the window's coordinate space
  int height = 0;
  std::optional<int> anchor;      // position=
  std::optional<double> pos_x;    // window_pos=
  std::optional<double> pos_y;
  bool visible = true;
  std::string ident;
  Rgb background{0, 0, 0};
  std::vector<GaugePlacement> gauges;  // in the order of their lines
  int line = 0;                         // the section's line
};

struct Layout {
  std::string file;
  std::vector<WindowLayout> windows;  // in the order of their window numbers
  // What was read but not used, "FILE:LINE: reason" (a section that looks like a window but is
  // not [WindowNN]).
  std::vector<std::string> warnings;
};

// What a screen can show: the largest window (size_mm) and gauge box, the farthest a gauge's
// corner may lie from the window's, and the most gauges a layout places.
inline constexpr int kMaxWindowSize = 8192;
inline constexpr int kMaxGaugeOffset = 2 * kMaxWindowSize;
inline constexpr std::size_t kMaxGauges = 1024;
// The longest module name (its file name, with ".gau", must fit a file name).
inline constexpr std::size_t kMaxModuleName = 200;

// Reads a layout; throws LayoutError for the first line that cannot be read.
Layout parse_layout(std::istream& in, const std::string& file);
Layout read_layout(const std::string& path);

}  // namespace panelhost::panel
