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
//   file_1024=panel_day.bmp        ; the day background (or file=), a BMP beside the panel.cfg
//   file_1024_night=panel_night.bmp ; drawn instead while token 10 is on (or file_night=)
//   gauge00=climbrate!Vertical Speed Indicator, 10, 20, 110   ; module!gauge, x, y[, w[, h]]
//
// The file is read as the simulator reads it: what this host uses is taken, the rest is skipped
// with a warning ("FILE:LINE: ..."): keys it does not use (or misspelt ones), the fields of a gauge
// line after the fifth (gauge parameters, kept on the placement but not passed), a title without
// its section or a section without its title, a key or section given again (the first counts).
// Sections other than [Window Titles] and [WindowNN] belong to other parts of the simulator
// ([Vcockpit01], [Views], ...) and are skipped. What cannot be read stops with LayoutError: a
// number that is not one, a colour out of 0..255, a gauge line without module!gauge, x, y, a
// section header without ']', a file that cannot be read. Comments start with ';' or '//'.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "panelhost/input_file.h"

namespace panelhost::panel {

// A line that cannot be read; what() is "FILE:LINE: reason".
class LayoutError : public std::runtime_error {
 public:
  // The message is written as a terminal may show it: the file's bytes in it escaped.
  LayoutError(const std::string& file, int line, const std::string& reason)
      : std::runtime_error(escaped(file) + ":" + std::to_string(line) + ": " + escaped(reason)),
        file_(file),
        line_(line),
        reason_(reason) {}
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
  std::string module;  // as written: a name, or a path under the gauges folder ('\' or '/')
  std::string gauge;   // the gauge's title
  int x = 0;
  int y = 0;
  std::optional<int> w;
  std::optional<int> h;
  std::vector<std::string> extra;  // the fields after the fifth: gauge parameters, not passed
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
  int width_line = 0;                   // size_mm's line (0: none given)
  std::string day_file;                 // file_1024= (else file=): a BMP beside the panel.cfg
  int day_file_line = 0;
  std::string night_file;               // file_1024_night= (else file_night=)
  int night_file_line = 0;
  int title_order = -1;                 // its place under [Window Titles]; -1: untitled
};

struct Layout {
  std::string file;
  std::vector<WindowLayout> windows;  // in the order of their window numbers
  std::vector<std::string> warnings;  // "FILE:LINE: what", in the order of the lines
};

// What a screen can show: the largest window (size_mm) and gauge box, the farthest a gauge's
// corner may lie from the window's, and the most gauges a layout places.
inline constexpr int kMaxWindowSize = 8192;
inline constexpr int kMaxGaugeOffset = 2 * kMaxWindowSize;
inline constexpr std::size_t kMaxGauges = 1024;
// The most pixels a layout's windows take side by side, as a picture of the whole panel shows
// them (the sum of their widths by the greatest height): a screen of 8192 x 8192, 256 MB of picture.
inline constexpr std::uint64_t kMaxLayoutPixels = std::uint64_t{kMaxWindowSize} * kMaxWindowSize;
// Whether windows of these sizes, side by side, stay within kMaxLayoutPixels.
bool within_layout_budget(std::uint64_t widths, std::uint64_t height);
// The longest module name (its file name, with ".gau", must fit a file name).
inline constexpr std::size_t kMaxModuleName = 200;

// Reads a layout; throws LayoutError for the first line that cannot be read.
Layout parse_layout(std::istream& in, const std::string& file);
Layout read_layout(const std::string& path);

// The module file that a placement's module names, as the simulator finds it: under the gauges
// folder, '\' read as '/', with ".gau" added. Nothing else is looked for.
std::string module_file(const std::string& gauge_dir, const std::string& module);
// A file that a window names (its backgrounds): beside the panel.cfg, '\' read as '/'.
std::string beside_layout(const std::string& layout_file, const std::string& name);

// The layout as `panelhost describe FILE.cfg` prints it: its windows with their placements (the
// module file each one names under gauge_dir, and the fields kept after the fifth) and the
// backgrounds' files, and the warnings.
nlohmann::json describe_layout(const Layout& layout, const std::string& gauge_dir);

}  // namespace panelhost::panel
