// The gallery sheet: labelled gauge pictures on one panel-grey picture.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cairo_canvas.h"

namespace panelhost {
namespace {

constexpr double kTitleSize = 13;
constexpr double kDetailSize = 11;
constexpr int kPad = 12;
constexpr int kMargin = 20;
// This leaves room under the picture for the title and detail baselines, which sit 18 and 34
// pixels below it.
constexpr int kLabelHeight = 38;
constexpr int kHeadingHeight = 34;

void set_font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double text_width(cairo_t* cr, const std::string& text, double size, bool bold) {
  set_font(cr, size, bold);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  return ext.x_advance;
}

void text_at(cairo_t* cr, double x, double baseline, const std::string& text, double size, bool bold, double r, double g,
             double b) {
  set_font(cr, size, bold);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, text.c_str());
}

}  // namespace

// Works in three steps. First it measures every cell's text on a 1 x 1 scratch surface. Then it
// places the cells in rows no wider than max_width. Finally it paints the sheet, turning it into a
// Canvas.
Canvas gallery_sheet(const std::vector<GalleryEntry>& entries, int max_width) {
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* measure = cairo_create(scratch);
  struct Cell {
    int x = 0, y = 0, w = 0, h = 0;
    int picture_w = 0, picture_h = 0;
  };
  std::vector<Cell> cells(entries.size());
  // An entry with no picture gets room of this size, later outlined as a dashed "not drawn" box.
  const int placeholder_w = 160, placeholder_h = 100;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const GalleryEntry& e = entries[i];
    Cell& c = cells[i];
    bool has_picture = e.picture.width > 0 && e.picture.height > 0;
    c.picture_w = has_picture ? e.picture.width : placeholder_w;
    c.picture_h = has_picture ? e.picture.height : placeholder_h;
    double label = std::max(text_width(measure, e.title, kTitleSize, true), text_width(measure, e.detail, kDetailSize, false));
    // Take the wider of the picture and the wider label line, plus kPad on each side. For example,
    // a 120-wide picture with a 150.4-wide title gives 151 + 24 = 175.
    c.w = std::max(c.picture_w, static_cast<int>(std::ceil(label))) + 2 * kPad;
    c.h = c.picture_h + kLabelHeight + 2 * kPad;
  }
  cairo_destroy(measure);
  cairo_surface_destroy(scratch);

  // Rows, left to right.
  int x = kMargin, y = kMargin + kHeadingHeight, row_h = 0, sheet_w = 2 * kMargin + 200;
  for (Cell& c : cells) {
    // A cell wraps only when it is not first in its row. A cell wider than max_width therefore
    // takes a row of its own and widens the sheet past max_width.
    if (x > kMargin && x + c.w > max_width - kMargin) {
      x = kMargin;
      // The next row starts below the tallest cell of the row before, plus kPad.
      y += row_h + kPad;
      row_h = 0;
    }
    c.x = x;
    c.y = y;
    x += c.w + kPad;
    row_h = std::max(row_h, c.h);
    sheet_w = std::max(sheet_w, c.x + c.w + kMargin);
  }
  int sheet_h = y + row_h + kMargin;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet_w, sheet_h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.20, 0.21, 0.22);  // panel grey
  cairo_paint(cr);
  // The heading's baseline sits inside the kHeadingHeight band above the first row.
  text_at(cr, kMargin, kMargin + 18, "ZT-84 instrument panel gauges", 18, true, 0.92, 0.92, 0.92);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const GalleryEntry& e = entries[i];
    const Cell& c = cells[i];
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.18);
    cairo_rectangle(cr, c.x, c.y, c.w, c.h);
    cairo_fill(cr);
    // The picture, or its placeholder, is centred across the cell, kPad below the cell's top.
    int px = c.x + (c.w - c.picture_w) / 2, py = c.y + kPad;
    if (e.picture.width > 0 && e.picture.height > 0) {
      Surface s(e.picture);
      cairo_set_source_surface(cr, s.surface, px, py);
      cairo_paint(cr);
    } else {
      cairo_set_source_rgb(cr, 0.8, 0.3, 0.3);
      cairo_set_line_width(cr, 2);
      double dash = 6;
      cairo_set_dash(cr, &dash, 1, 0);
      cairo_rectangle(cr, px + 1, py + 1, c.picture_w - 2, c.picture_h - 2);
      cairo_stroke(cr);
      // Dashing is turned off again so that later strokes are solid.
      cairo_set_dash(cr, nullptr, 0, 0);
      double w = text_width(cr, "not drawn", kTitleSize, true);
      text_at(cr, px + (c.picture_w - w) / 2, py + c.picture_h / 2.0 + 5, "not drawn", kTitleSize, true, 0.9, 0.4, 0.4);
    }
    double label_y = c.y + kPad + c.picture_h + 18;
    double tw = text_width(cr, e.title, kTitleSize, true);
    text_at(cr, c.x + (c.w - tw) / 2, label_y, e.title, kTitleSize, true, 0.95, 0.95, 0.95);
    double dw = text_width(cr, e.detail, kDetailSize, false);
    // A failed entry's detail is drawn in red, any other in grey.
    if (e.failed) text_at(cr, c.x + (c.w - dw) / 2, label_y + 16, e.detail, kDetailSize, false, 1.0, 0.5, 0.45);
    else text_at(cr, c.x + (c.w - dw) / 2, label_y + 16, e.detail, kDetailSize, false, 0.65, 0.67, 0.7);
  }
  cairo_destroy(cr);
  // The context is destroyed first; canvas_of then flushes the surface and copies its pixels out.
  Canvas sheet = canvas_of(surface);
  cairo_surface_destroy(surface);
  return sheet;
}

}  // namespace panelhost
