#include "lcd_art.h"

#include <cmath>

namespace lcd {
namespace {

// The left bar's ring, in bar-bitmap pixels: the centre line runs from (kEndX, kTop) to
// (kEndX, kBottom) and bows kSag pixels to the left half way; the bar is kThickness wide across.
constexpr double kTop = 2.0;
constexpr double kBottom = kBarHeight - 2.0;
constexpr double kSag = 12.0;
constexpr double kThickness = 13.0;
constexpr double kEndX = 5.5 + kThickness / 2 + kSag;
constexpr double kHalfChord = (kBottom - kTop) / 2;
constexpr double kRadius = (kHalfChord * kHalfChord + kSag * kSag) / (2 * kSag);
constexpr double kCentreX = kEndX - kSag + kRadius;
constexpr double kCentreY = (kTop + kBottom) / 2;
constexpr double kGap = 1.8;  // pixels between two segments

double half_span() { return std::atan2(kHalfChord, kRadius - kSag); }

// The ring angle (radians, y down) of a level on the left bar: the bottom end lies below the
// leftmost point, the top end above it.
double angle_of(double level) { return M_PI - half_span() + level * 2 * half_span(); }

// A point of the left bar at a level, `r` pixels out from the centre line, in bar-bitmap pixels.
void left_point(double level, double r, double& x, double& y) {
  double a = angle_of(level);
  x = kCentreX + (kRadius + r) * std::cos(a);
  y = kCentreY + (kRadius + r) * std::sin(a);
}

// A point of a bar at (ox, oy) on the face, `out` pixels outward from its centre line.
void bar_point(double ox, double oy, Side side, double level, double out, double& x, double& y) {
  double lx, ly;
  left_point(level, out, lx, ly);
  x = ox + (side == Side::left ? lx : kBarWidth - lx);
  y = oy + ly;
}

// The outline of one ring slice between two levels and two offsets from the centre line.
void slice_path(cairo_t* cr, double ox, double oy, Side side, double from, double to, double in, double out) {
  const int steps = 6;
  double x, y;
  cairo_new_path(cr);
  for (int i = 0; i <= steps; ++i) {
    bar_point(ox, oy, side, from + (to - from) * i / steps, out, x, y);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  for (int i = steps; i >= 0; --i) {
    bar_point(ox, oy, side, from + (to - from) * i / steps, in, x, y);
    cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

void segment_path(cairo_t* cr, double ox, double oy, Side side, int segment) {
  double gap = kGap / (kBottom - kTop);  // as a level fraction; close enough on so flat a curve
  double from = double(segment) / kSegments + gap / 2;
  double to = double(segment + 1) / kSegments - gap / 2;
  slice_path(cr, ox, oy, side, from, to, -kThickness / 2, kThickness / 2);
}

void screw(cairo_t* cr, double x, double y) {
  cairo_arc(cr, x, y, 7, 0, 2 * M_PI);
  cairo_pattern_t* p = cairo_pattern_create_linear(x - 7, y - 7, x + 7, y + 7);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.55, 0.57);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.18, 0.18, 0.19);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_arc(cr, x, y, 5.2, 0, 2 * M_PI);
  art::set_colour(cr, art::Colour{72, 72, 75});
  cairo_fill(cr);
  art::set_colour(cr, art::Colour{28, 28, 30});
  cairo_set_line_width(cr, 1.6);
  cairo_move_to(cr, x - 4.2, y + 1.2);
  cairo_line_to(cr, x + 4.2, y - 1.2);
  cairo_stroke(cr);
}

}  // namespace

void bar_images(art::Artwork& art, uint32_t first_id, Side side) {
  for (int k = 0; k <= kSegments; ++k) {
    cairo_t* cr = art.bitmap(first_id + 3u * static_cast<uint32_t>(k), kBarWidth, kBarHeight);
    art::set_colour(cr, kLitSegment);
    for (int s = 0; s < k; ++s) {
      segment_path(cr, 0, 0, side, s);
      cairo_fill(cr);
    }
  }
}

void ghost_bar(cairo_t* cr, double x, double y, Side side) {
  art::set_colour(cr, kGhostSegment);
  for (int s = 0; s < kSegments; ++s) {
    segment_path(cr, x, y, side, s);
    cairo_fill(cr);
  }
}

void face(cairo_t* cr, int width, int height, const char* title) {
  // Bezel: a dark metal square with rounded corners (the corners stay black, the panel shows).
  art::rounded_rectangle(cr, 0.5, 0.5, width - 1.0, height - 1.0, 22);
  cairo_pattern_t* metal = cairo_pattern_create_linear(0, 0, width, height);
  cairo_pattern_add_color_stop_rgb(metal, 0, 0.30, 0.30, 0.32);
  cairo_pattern_add_color_stop_rgb(metal, 1, 0.15, 0.15, 0.16);
  cairo_set_source(cr, metal);
  cairo_fill(cr);
  cairo_pattern_destroy(metal);
  art::rounded_rectangle(cr, 5.5, 5.5, width - 11.0, height - 11.0, 18);
  art::set_colour(cr, art::Colour{40, 40, 43});
  cairo_fill(cr);
  for (double sx : {22.0, width - 22.0})
    for (double sy : {22.0, height - 22.0}) screw(cr, sx, sy);

  // The display window, sunk into the bezel.
  const double wx = 50, wy = 16, ww = width - 100.0, wh = height - 32.0;
  art::rounded_rectangle(cr, wx - 3, wy - 3, ww + 6, wh + 6, 12);
  art::set_colour(cr, art::Colour{20, 20, 22});
  cairo_fill(cr);
  art::rounded_rectangle(cr, wx, wy, ww, wh, 10);
  art::set_colour(cr, kWindow);
  cairo_fill(cr);
  // A faint sheen across the glass.
  art::rounded_rectangle(cr, wx, wy, ww, wh, 10);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(wx, wy, wx + ww, wy + wh);
  cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.05);
  cairo_pattern_add_color_stop_rgba(sheen, 0.5, 1, 1, 1, 0.0);
  cairo_set_source(cr, sheen);
  cairo_fill(cr);
  cairo_pattern_destroy(sheen);

  legend(cr, width / 2.0, wy + 20, title, 15);
}

void scale(cairo_t* cr, double x, double y, Side side, const Mark* marks, int count) {
  const double edge = kThickness / 2 + 2.5;  // just clear of the bar's outer edge
  for (int i = 0; i < count; ++i) {
    const Mark& m = marks[i];
    double x0, y0, x1, y1;
    bar_point(x, y, side, m.level, edge, x0, y0);
    bar_point(x, y, side, m.level, edge + (m.label != nullptr ? 8.0 : 5.0), x1, y1);
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    art::set_colour(cr, kMarking);
    cairo_set_line_width(cr, m.label != nullptr ? 2.0 : 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    if (m.label == nullptr) continue;
    // The label's centre stands further out for wider labels, so every label clears its tick.
    cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 14);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, m.label, &ext);
    double lx, ly;
    bar_point(x, y, side, m.level, edge + 11.0 + ext.width / 2, lx, ly);
    legend(cr, lx, ly, m.label, 14);
  }
}

void bands(cairo_t* cr, double x, double y, Side side, const Band* list, int count) {
  const double in = kThickness / 2 + 2.5, out = in + 3.5;
  for (int i = 0; i < count; ++i) {
    slice_path(cr, x, y, side, list[i].from, list[i].to, in, out);
    art::set_colour(cr, list[i].colour);
    cairo_fill(cr);
  }
}

void legend(cairo_t* cr, double x, double y, const char* text, double size) {
  art::text_centred(cr, x, y, text, size, kMarking, art::Face::condensed);
}

}  // namespace lcd
