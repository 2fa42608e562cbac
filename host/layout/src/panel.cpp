/*
 * Builds a panel from a parsed layout, draws its windows and routes mouse clicks to their gauges.
 * The Panel constructor reads each window's backgrounds, skips windows with no size or over the
 * pixel budget, and loads each placed gauge module through the host, turning failures into
 * warnings and empty boxes. WindowPicture keeps one window's canvas between calls: it places the
 * boxes first, redraws everything when the window, background or scale changes, and otherwise
 * redraws only the boxes whose shown state has changed. Cairo is used only for scaling pictures
 * and drawing the missing-gauge marks and labels.
 */
#include "panelhost/panel.h"

#include "background.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <limits>
#include <mutex>
#include <numeric>

#include "zt84/convert.h"

namespace panelhost::panel {
namespace {

// Side of a box when neither the gauge nor the placement gives a size; box_size uses it.
constexpr int kMissingSize = 100;

// A Cairo context drawing straight into a canvas's pixels (both are premultiplied ARGB words).
struct CairoPainter {
  // The canvas must outlive the painter, since the surface writes straight into its pixels. The
  // stride is width * 4 because each pixel is one 32-bit word.
  explicit CairoPainter(Canvas& c) {
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(c.pixels.data()), CAIRO_FORMAT_ARGB32,
                                                  c.width, c.height, c.width * 4);
    cr = cairo_create(surface);
  }
  // The context goes first, then the flush, so everything drawn is in the canvas pixels before the
  // surface is released.
  ~CairoPainter() {
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
  }
  // A copy would destroy the same context and surface twice.
  CairoPainter(const CairoPainter&) = delete;
  CairoPainter& operator=(const CairoPainter&) = delete;
  cairo_surface_t* surface;
  cairo_t* cr;
};

void set_font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Words of a text broken into lines no wider than `width`.
std::vector<std::string> wrapped(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  // Words are split on single spaces, so two spaces in a row give an empty word.
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    std::string word = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    std::string candidate = line.empty() ? word : line + " " + word;
    cairo_text_extents_t ext;
    cairo_text_extents(cr, candidate.c_str(), &ext);
    // A word wider than `width` is still kept, on a line of its own, because a line only breaks
    // when it already holds something. For example, if "ab cd" measures 60 and width is 50, the
    // result is "ab" and then "cd".
    if (!line.empty() && ext.x_advance > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// Scales the offset inside the box by gauge size over box size. For a box at x 100, w 50 and a
// gauge 200 wide, x 110 gives floor(10 * 200 / 50) = 40. With no gauge the box's own size is used,
// so the scale is 1. max(w, 1) keeps a zero-width box from dividing by zero.
std::pair<int, int> PlacedGauge::to_gauge(double x, double y) const {
  int gw = gauge != nullptr ? gauge->width() : w;
  int gh = gauge != nullptr ? gauge->height() : h;
  return {static_cast<int>(std::floor((x - placement.x) * gw / std::max(w, 1))),
          static_cast<int>(std::floor((y - placement.y) * gh / std::max(h, 1)))};
}

// With no gauge size: only w gives a w x w square, only h gives 100 x h, neither gives 100 x 100.
// With a gauge but no w, the gauge's own size is used. Only w keeps the gauge's aspect: w 120 on a
// 200 x 100 gauge gives 120 x lround(120 * 100 / 200) = 60.
std::pair<int, int> box_size(const GaugePlacement& p, int gauge_w, int gauge_h) {
  if (gauge_w <= 0 || gauge_h <= 0) {
    int w = p.w.value_or(kMissingSize);
    return {w, p.h.value_or(p.w ? w : kMissingSize)};
  }
  if (!p.w) return {gauge_w, gauge_h};
  if (p.h) return {*p.w, *p.h};
  // The max(1, ...) keeps a very flat gauge from getting a zero height.
  return {*p.w, std::max(1, static_cast<int>(std::lround(static_cast<double>(*p.w) * gauge_h / gauge_w)))};
}

namespace {

// The night background: its file checked at load, read and decoded at the window's size the first
// time the panel lights are on (once, whichever thread asks). A file that has become unreadable
// since leaves the day background.
class NightBackground : public LaterBackground {
 public:
  NightBackground(std::string path, int width, int height) : path_(std::move(path)), width_(width), height_(height) {}
  // std::call_once makes concurrent first callers decode only once. A failed decode caches an
  // empty Canvas, so later calls do not retry.
  const Canvas& picture() const override {
    std::call_once(once_, [this] {
      try {
        picture_ = BackgroundFile(path_).decode(width_, height_);
      } catch (const std::runtime_error&) {
        picture_ = Canvas{};
      }
    });
    return picture_;
  }

 private:
  std::string path_;
  int width_, height_;
  // Both are mutable because the decode happens lazily inside the const picture().
  mutable std::once_flag once_;
  mutable Canvas picture_;
};

// The window's backgrounds, each read beside the layout's file; one that cannot be read is said and
// left out (the background colour, or the day one at night, shows instead).
void read_backgrounds(PanelWindow& window, const std::string& layout_file, std::ostream* warnings) {
  WindowLayout& wl = window.layout;
  // An empty name means the layout gives no such background. A runtime_error is reported with the
  // layout line and swallowed, which leaves the target unset.
  auto read = [&](const std::string& name, int line, const char* which, auto&& take) {
    if (name.empty()) return;
    try {
      take(beside_layout(layout_file, name));
    } catch (const std::runtime_error& e) {
      if (warnings != nullptr)
        *warnings << layout_file << ":" << line << ": the " << which << " background cannot be read: " << e.what()
                  << "; the background colour is used\n";
    }
  };
  read(wl.day_file, wl.day_file_line, "day",
       [&](const std::string& path) { window.day = BackgroundFile(path).decode(wl.width, wl.height); });
  if (wl.width <= 0 && window.day.width > 0) {  // no size_mm: the simulator takes the picture's size
    if (window.day.width > kMaxWindowSize || window.day.height > kMaxWindowSize) {
      // A window's size limit holds whatever gives the size.
      if (warnings != nullptr)
        *warnings << layout_file << ":" << wl.day_file_line << ": the day background is " << window.day.width << " x "
                  << window.day.height << ", larger than a screen (" << kMaxWindowSize
                  << " a side), and there is no size_mm to draw it at\n";
      // Clearing the picture leaves the width at 0, so the Panel constructor skips this window.
      // The early return also skips the night background.
      window.day = Canvas{};
      return;
    }
    wl.width = window.day.width;
    wl.height = window.day.height;
  }
  // The night background is only set up once the window has a size, because it is decoded at that
  // size. check() runs now so a bad file is reported at load, while the decode waits for
  // picture().
  if (wl.width > 0)
    read(wl.night_file, wl.night_file_line, "night", [&](const std::string& path) {
      BackgroundFile::check(path);
      window.night = std::make_shared<NightBackground>(path, wl.width, wl.height);
    });
}

}  // namespace

Panel::Panel(Host& host, const Layout& layout, const std::string& gauge_dir, std::ostream* warnings)
    : host_(host), file_(layout.file) {
  if (warnings != nullptr)
    for (const std::string& w : layout.warnings) *warnings << w << "\n";
  // Shared across all windows, so placing the same module in a second window also counts as a
  // duplicate.
  std::map<std::string, int> placed_at;  // module file -> line of its first placement
  // Widths add up while height is the tallest window. 64-bit sums cannot overflow before the
  // budget check.
  std::uint64_t widths = 0, height = 0;    // of the windows taken, side by side
  for (const WindowLayout& wl : layout.windows) {
    PanelWindow window;
    window.layout = wl;
    // The copy keeps no raw placements; they are read from wl and become PlacedGauge entries in
    // window.gauges.
    window.layout.gauges.clear();
    read_backgrounds(window, file_, warnings);
    if (window.layout.width <= 0) {
      if (warnings != nullptr)
        *warnings << file_ << ":" << wl.line << ": [" << wl.title << "] has no size_mm and no day background to take its "
                  << "size from: it is not drawn\n";
      continue;
    }
    // Windows sized by their backgrounds count against the whole panel's budget too.
    const std::uint64_t with_w = widths + static_cast<std::uint64_t>(window.layout.width);
    const std::uint64_t with_h = std::max(height, static_cast<std::uint64_t>(window.layout.height));
    // widths and height are not advanced for a skipped window, so a later, smaller window can
    // still fit.
    if (!within_layout_budget(with_w, with_h)) {
      if (warnings != nullptr)
        *warnings << file_ << ":" << wl.line << ": [" << wl.title << "] at " << window.layout.width << " x "
                  << window.layout.height << " would bring the windows side by side to " << with_w << " x " << with_h
                  << " pixels, more than a panel's " << kMaxLayoutPixels << ": it is not drawn\n";
      continue;
    }
    widths = with_w;
    height = with_h;
    for (const GaugePlacement& p : wl.gauges) {
      PlacedGauge placed;
      placed.placement = p;
      placed.module_file = module_file(gauge_dir, p.module);
      std::error_code ec;
      // The duplicate check comes first, so a second placement never reaches host_.load.
      if (auto first = placed_at.find(placed.module_file); first != placed_at.end()) {
        placed.error = "module " + p.module + " is already placed at line " + std::to_string(first->second) +
                       "; the host loads a module once";
      } else if (!std::filesystem::is_regular_file(placed.module_file, ec)) {
        placed.error = "not built: no module file " + placed.module_file;
      } else {
        try {
          Gauge& g = host_.load(placed.module_file);
          std::string title = g.header != nullptr && g.header->title != nullptr ? g.header->title : "";
          // The module's header title must equal the gauge name. A mismatched module is unloaded
          // rather than kept.
          if (title != p.gauge) {
            placed.error = placed.module_file + " has no gauge \"" + p.gauge + "\" (its gauge is \"" + title + "\")";
            host_.unload(g);
          } else {
            placed.gauge = &g;
            // Recorded only on success, so a failed placement does not block a later placement of
            // the same module.
            placed_at[placed.module_file] = p.line;
          }
        } catch (const HostError& e) {
          placed.error = e.what();
        }
      }
      if (placed.gauge == nullptr && warnings != nullptr)
        *warnings << file_ << ":" << p.line << ": " << p.module << "!" << p.gauge << ": " << placed.error
                  << "; shown as an empty box\n";
      // A missing gauge passes 0 x 0, so its box comes from the placement or kMissingSize.
      auto [bw, bh] = box_size(p, placed.gauge ? placed.gauge->width() : 0, placed.gauge ? placed.gauge->height() : 0);
      placed.w = bw;
      placed.h = bh;
      // A gauge shrunk into its box is drawn at the box's size, not drawn whole and then shrunk.
      if (placed.gauge != nullptr) set_picture_size(*placed.gauge, bw, bh);
      window.gauges.push_back(std::move(placed));
    }
    windows_.push_back(std::move(window));
  }
}

// The lights count as on when the host variable, truncated to a 32-bit integer, is nonzero.
bool Panel::lights_on() const { return zt::trunc_i32(host_.variable(10)) != 0; }

// Windows with a negative title_order sort last, and the stable sort keeps layout order among
// equal ranks. For example, orders [2, -1, 0] give indices [2, 0, 1].
std::vector<std::size_t> Panel::title_order() const {
  std::vector<std::size_t> order(windows_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  auto rank = [&](std::size_t i) {
    int t = windows_[i].layout.title_order;
    return t < 0 ? std::numeric_limits<int>::max() : t;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
  return order;
}

int Panel::missing() const {
  int n = 0;
  for (const PanelWindow& w : windows_)
    for (const PlacedGauge& g : w.gauges) n += g.gauge == nullptr ? 1 : 0;
  return n;
}

void draw_scaled(Canvas& target, const Canvas& picture, int x, int y, int w, int h) {
  // An empty picture or box draws nothing, which also keeps the scale below from dividing by zero.
  if (picture.width <= 0 || picture.height <= 0 || w <= 0 || h <= 0) return;
  CairoPainter p(target);
  Canvas copy = picture;  // Cairo wants writable pixels
  cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.pixels.data()),
                                                             CAIRO_FORMAT_ARGB32, copy.width, copy.height, copy.width * 4);
  cairo_translate(p.cr, x, y);
  // After this transform the rectangle is drawn in picture coordinates and lands exactly on the w
  // x h box.
  cairo_scale(p.cr, static_cast<double>(w) / picture.width, static_cast<double>(h) / picture.height);
  cairo_set_source_surface(p.cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(p.cr), CAIRO_FILTER_GOOD);
  // PAD repeats the edge pixels under the filter, so a scaled picture's border does not fade into
  // transparency.
  cairo_pattern_set_extend(cairo_get_source(p.cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(p.cr, 0, 0, picture.width, picture.height);
  cairo_fill(p.cr);
  cairo_surface_destroy(src);
}

// Draws a dark translucent fill and a dashed red border inset by 1 px, so the 2 px line stays
// inside the box. Then, clipped 2 px in so text cannot spill over, it writes the module name and
// the error, each wrapped to the box width less 8.
void draw_missing(Canvas& target, const PlacedGauge& placed) {
  CairoPainter p(target);
  cairo_t* cr = p.cr;
  double x = placed.placement.x, y = placed.placement.y, w = placed.w, h = placed.h;
  cairo_set_source_rgba(cr, 0.10, 0.10, 0.11, 0.85);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.85, 0.25, 0.25);
  cairo_set_line_width(cr, 2);
  double dash = 6;
  cairo_set_dash(cr, &dash, 1, 0);
  cairo_rectangle(cr, x + 1, y + 1, w - 2, h - 2);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_rectangle(cr, x + 2, y + 2, w - 4, h - 4);
  cairo_clip(cr);
  // The font size follows the box height within 7 to 12. A box 90 high gives 10; one 45 high gives
  // 7.
  double size = std::clamp(h / 9.0, 7.0, 12.0);
  set_font(cr, size, true);
  double ty = y + size + 4;
  cairo_set_source_rgb(cr, 0.95, 0.55, 0.5);
  for (const std::string& line : wrapped(cr, placed.placement.module, w - 8)) {
    cairo_move_to(cr, x + 5, ty);
    cairo_show_text(cr, line.c_str());
    ty += size * 1.25;
  }
  set_font(cr, size * 0.85, false);
  cairo_set_source_rgb(cr, 0.85, 0.8, 0.78);
  // The box is small: the module's file by its name only (the warning names the whole path).
  std::string reason = placed.error;
  std::string file_name = std::filesystem::path(placed.module_file).filename().string();
  // Replaces every occurrence of the full path. The empty check matters because find("") always
  // matches, which would loop forever.
  for (std::size_t at; !placed.module_file.empty() && (at = reason.find(placed.module_file)) != std::string::npos;)
    reason.replace(at, placed.module_file.size(), file_name);
  for (const std::string& line : wrapped(cr, reason, w - 8)) {
    cairo_move_to(cr, x + 5, ty);
    cairo_show_text(cr, line.c_str());
    ty += size * 1.1;
  }
}

// The backdrop is the widest line plus 6 px padding on each side, and line count * 1.3 * size plus
// 8 high.
void draw_label(Canvas& target, int x, int y, const std::vector<std::string>& lines, double size) {
  CairoPainter p(target);
  cairo_t* cr = p.cr;
  set_font(cr, size, true);
  double width = 0;
  for (const std::string& l : lines) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, l.c_str(), &ext);
    width = std::max(width, ext.x_advance);
  }
  double line_h = size * 1.3;
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_rectangle(cr, x, y, width + 12, line_h * static_cast<double>(lines.size()) + 8);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.95, 0.95, 0.9);
  double ty = y + 4 + size;
  for (const std::string& l : lines) {
    cairo_move_to(cr, x + 6, ty);
    cairo_show_text(cr, l.c_str());
    ty += line_h;
  }
}

// ---- the window's picture ---------------------------------------------------------------------

namespace {

// What a gauge's box shows, as a number that changes when it does.
uint64_t shown_state(const PlacedGauge& g) {
  // A missing gauge always gives 0, so it never counts as changed. An uninstalled gauge gives all
  // ones, so installing or removing it counts as a change against its redraws count.
  if (g.gauge == nullptr) return 0;
  return g.gauge->installed ? g.gauge->redraws : ~uint64_t{0};
}

}  // namespace

// The box's edges are scaled rather than its width, so boxes that touch keep touching. For x 10, w
// 15 at scale 1.5: x = 15, right edge = lround(37.5) = 38, so w = 23. Width and height stay at
// least 1.
Box scaled_box(const PlacedGauge& g, double scale) {
  if (scale == 1.0) return {g.placement.x, g.placement.y, g.w, g.h};
  auto at = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  const int x = at(g.placement.x), y = at(g.placement.y);
  return {x, y, std::max(1, at(g.placement.x + g.w) - x), std::max(1, at(g.placement.y + g.h) - y)};
}

void size_pictures(const PanelWindow& window, double scale) {
  for (const PlacedGauge& g : window.gauges) {
    // Missing gauges have no picture to size; their marks are scaled when drawn.
    if (g.gauge == nullptr) continue;
    const Box b = scaled_box(g, scale);
    set_picture_size(*g.gauge, b.w, b.h);
  }
}

void WindowPicture::set_scale(double scale) {
  // Non-positive, NaN and infinite scales fall back to 1; NaN fails scale > 0.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  if (scale != scale_) whole_ = true;
  scale_ = scale;
}

// Returns how many boxes were redrawn, or every gauge on a whole redraw. drawn_ lists the canvas
// rectangles that changed.
int WindowPicture::draw(const Panel& panel, const PanelWindow& window) {
  drawn_.clear();
  const std::size_t n = window.gauges.size();
  const Canvas* ground = window.background(panel.lights_on());
  // A change of window, gauge count, background (the lights switching included) or scale makes the
  // old pixels and boxes unusable.
  if (window_ != &window || shown_.size() != n || ground != ground_ || placed_scale_ != scale_) whole_ = true;
  // Placed first, so that a gauge drawn at a new size is drawn so now.
  if (whole_) place(window, ground);
  // Each installed gauge is plotted before its state is compared below, so the comparison sees
  // this call's plotting.
  for (const PlacedGauge& g : window.gauges)
    if (g.gauge != nullptr && g.gauge->installed) plot(panel.host(), *g.gauge);
  if (whole_) {
    shown_.assign(n, 0);
    scalers_.resize(n);
    // Marks are drawn at the unscaled box size; the scaler fits them to the scaled box.
    missing_.assign(n, Canvas{});
    for (std::size_t i = 0; i < n; ++i) {
      const PlacedGauge& g = window.gauges[i];
      if (g.gauge != nullptr) continue;
      // The mark of a missing gauge, drawn once at its box's size.
      PlacedGauge local = g;
      // Zeroed so draw_missing draws at the mark canvas's origin.
      local.placement.x = local.placement.y = 0;
      missing_[i].reset(g.w, g.h);
      draw_missing(missing_[i], local);
    }
    drawn_.reserve(n + 1);
    draw_area(window, 0, 0, canvas_.width, canvas_.height);
    drawn_.push_back({0, 0, canvas_.width, canvas_.height});
    // States are recorded after the full draw, so the next call redraws only gauges whose state
    // moves on.
    for (std::size_t i = 0; i < n; ++i) shown_[i] = shown_state(window.gauges[i]);
    whole_ = false;
    return static_cast<int>(n);
  }
  int drawn = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint64_t now = shown_state(window.gauges[i]);
    if (now == shown_[i]) continue;
    shown_[i] = now;
    const Box& b = boxes_[i];
    // The whole box is redrawn, with the background and every gauge over it, so overlapping gauges
    // keep their order. Only the on-canvas part is listed in drawn_, though an off-canvas box
    // still counts in the total.
    draw_area(window, b.x, b.y, b.x + b.w, b.y + b.h);
    const int x0 = std::max(b.x, 0), y0 = std::max(b.y, 0);
    const int x1 = std::min(b.x + b.w, canvas_.width), y1 = std::min(b.y + b.h, canvas_.height);
    if (x0 < x1 && y0 < y1) drawn_.push_back({x0, y0, x1 - x0, y1 - y0});
    ++drawn;
  }
  return drawn;
}

// The picture made at its scale's size: the gauges' boxes and picture sizes, the background.
void WindowPicture::place(const PanelWindow& window, const Canvas* ground) {
  window_ = &window;
  ground_ = ground;
  // At scale 1 the layout size is used exactly, with no rounding.
  const int width = scale_ == 1.0 ? window.layout.width : std::max(1, static_cast<int>(std::lround(window.layout.width * scale_)));
  const int height =
      scale_ == 1.0 ? window.layout.height : std::max(1, static_cast<int>(std::lround(window.layout.height * scale_)));
  if (canvas_.width != width || canvas_.height != height) canvas_.reset(width, height);
  boxes_.resize(window.gauges.size());
  for (std::size_t i = 0; i < window.gauges.size(); ++i) boxes_[i] = scaled_box(window.gauges[i], scale_);
  // Picture sizes are reset only when the scale changes, not on every whole redraw.
  if (placed_scale_ != scale_) size_pictures(window, scale_);
  placed_scale_ = scale_;
  drawn_ground_ = ground;
  // A background of another size is scaled once here into scaled_ground_, so draw_area can copy
  // rows straight from canvas-sized pixels.
  if (ground != nullptr && (ground->width != width || ground->height != height)) {
    scaled_ground_.reset(width, height);
    ground_scaler_.draw(scaled_ground_, *ground, 0, 0, width, height, 0, 0, width, height);
    drawn_ground_ = &scaled_ground_;
  }
}

// The background and every gauge over it, in their order, within [x0, x1) x [y0, y1).
void WindowPicture::draw_area(const PanelWindow& window, int x0, int y0, int x1, int y1) {
  // The area is clipped to the canvas; an area wholly outside draws nothing.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, canvas_.width), y1 = std::min(y1, canvas_.height);
  if (x0 >= x1 || y0 >= y1) return;
  const Rgb& bg = window.layout.background;
  // An opaque ARGB word built from the layout's colour, used when there is no background picture.
  const uint32_t colour =
      0xFF000000u | static_cast<uint32_t>(bg.r) << 16 | static_cast<uint32_t>(bg.g) << 8 | static_cast<uint32_t>(bg.b);
  const std::size_t width = static_cast<std::size_t>(canvas_.width);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = canvas_.pixels.data() + static_cast<std::size_t>(y) * width;
    if (drawn_ground_ != nullptr)
      std::copy_n(drawn_ground_->pixels.data() + static_cast<std::size_t>(y) * width + x0, x1 - x0, row + x0);
    else std::fill(row + x0, row + x1, colour);
  }
  for (std::size_t i = 0; i < window.gauges.size(); ++i) {
    const PlacedGauge& g = window.gauges[i];
    const Box& b = boxes_[i];
    // Gauges are skipped when they miss the area. Each scaler draws only inside [x0, x1) x [y0,
    // y1), and an uninstalled gauge leaves the background showing.
    if (b.x >= x1 || b.y >= y1 || b.x + b.w <= x0 || b.y + b.h <= y0) continue;
    if (g.gauge == nullptr) {
      scalers_[i].draw(canvas_, missing_[i], b.x, b.y, b.w, b.h, x0, y0, x1, y1);
    } else if (g.gauge->installed) {
      scalers_[i].draw(canvas_, picture(*g.gauge), b.x, b.y, b.w, b.h, x0, y0, x1, y1);
    }
  }
}

Canvas Panel::draw_window(const PanelWindow& window) const {
  // A fresh WindowPicture always does a whole redraw; the canvas is returned by value.
  WindowPicture picture_of_window;
  picture_of_window.draw(*this, window);
  return picture_of_window.canvas();
}

void Panel::draw_window(const PanelWindow& window, WindowPicture& into) const { into.draw(*this, window); }

Canvas Panel::draw_windows(bool visible_only) const {
  // Windows sit side by side with 16 px gaps and a 26 px title row above. Two windows 300 and 200
  // wide give a sheet 16 + 316 + 216 = 548 wide, and the tallest height plus 58 high.
  constexpr int kGap = 16, kTitle = 26;
  std::vector<const PanelWindow*> shown;
  for (const PanelWindow& w : windows_)
    if (!visible_only || w.layout.visible) shown.push_back(&w);
  int width = kGap, height = 0;
  for (const PanelWindow* w : shown) {
    width += w->layout.width + kGap;
    height = std::max(height, w->layout.height);
  }
  Canvas sheet;
  sheet.reset(width, height + kTitle + 2 * kGap);
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), 0xFF1A1B1Cu);
  int x = kGap;
  for (const PanelWindow* w : shown) {
    Canvas picture_of_window = draw_window(*w);
    draw_scaled(sheet, picture_of_window, x, kGap + kTitle, w->layout.width, w->layout.height);
    draw_label(sheet, x, kGap - 4, {w->layout.title}, 13);
    x += w->layout.width + kGap;
  }
  return sheet;
}

PlacedGauge* Panel::gauge_at(PanelWindow& window, double x, double y) {
  // The search runs from the last-drawn gauge back, so the topmost box wins. A gauge with no areas
  // lets the click fall through to the one beneath.
  for (auto it = window.gauges.rbegin(); it != window.gauges.rend(); ++it) {
    if (it->gauge == nullptr || !it->gauge->installed || !it->contains(x, y)) continue;
    if (it->gauge->areas == nullptr) continue;  // nothing to click: look through it
    return &*it;
  }
  return nullptr;
}

bool Panel::mouse(PanelWindow& window, double x, double y, uint32_t event) {
  PlacedGauge* g = gauge_at(window, x, y);
  return g != nullptr && mouse(*g, x, y, event);
}

// Returns false when there is no installed gauge. Otherwise the window point becomes gauge pixels
// before it goes to the host.
bool Panel::mouse(PlacedGauge& placed, double x, double y, uint32_t event) {
  if (placed.gauge == nullptr || !placed.gauge->installed) return false;
  auto [gx, gy] = placed.to_gauge(x, y);
  return host_.mouse(*placed.gauge, gx, gy, event);
}

}  // namespace panelhost::panel
