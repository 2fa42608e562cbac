// Caution and warning panel artwork: the panel of 42 blank plates, and for each plate an all-black
// dark image and a lit image whose legend glows in the plate's colour.

#include <cmath>
#include <string>

#include "art.h"
#include "plates.h"

namespace {

using art::Colour;
using namespace annunciator;

constexpr Colour kBody{54, 55, 58};
constexpr Colour kHighlight{86, 87, 91};
constexpr Colour kShade{24, 24, 26};
constexpr Colour kLens{30, 31, 33};

// The legend window inside a plate, in plate pixels.
constexpr int kLensX = 3, kLensY = 3, kLensW = kPlateWidth - 6, kLensH = kPlateHeight - 6;

Colour colour_of(Rgb c) { return Colour{double(c.r), double(c.g), double(c.b)}; }

Colour mix(Colour a, Colour b, double t) {
  return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A blank plate with its top-left corner at (x, y): a bevelled body around a dark lens.
void blank_plate(cairo_t* cr, int x, int y) {
  art::fill_rectangle(cr, x, y, kPlateWidth, kPlateHeight, kBody);
  art::fill_rectangle(cr, x, y, kPlateWidth, 1, kHighlight);
  art::fill_rectangle(cr, x, y, 1, kPlateHeight, kHighlight);
  art::fill_rectangle(cr, x, y + kPlateHeight - 1, kPlateWidth, 1, kShade);
  art::fill_rectangle(cr, x + kPlateWidth - 1, y, 1, kPlateHeight, kShade);
  art::fill_rectangle(cr, x + kLensX - 1, y + kLensY - 1, kLensW + 2, kLensH + 2, kShade);
  art::fill_rectangle(cr, x + kLensX, y + kLensY, kLensW, kLensH, kLens);
}

void select_legend_face(cairo_t* cr, double size) {
  cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
}

// The largest size, up to `size`, at which every line fits the lens with a margin.
double fitted_size(cairo_t* cr, const Plate& p, double size) {
  for (; size > 6; size -= 0.25) {
    select_legend_face(cr, size);
    bool fits = true;
    for (const char* line : {p.line1, p.line2}) {
      if (line == nullptr) continue;
      cairo_text_extents_t ext;
      cairo_text_extents(cr, line, &ext);
      if (ext.width > kLensW - 6) fits = false;
    }
    if (fits) break;
  }
  return size;
}

// One legend line centred on cx with its baseline at `baseline`: a soft halo, then the letters
// in the legend colour.
void legend_line(cairo_t* cr, double cx, double baseline, const char* text, double size, Colour c) {
  select_legend_face(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  double x = std::round(cx - ext.width / 2 - ext.x_bearing);
  cairo_new_path(cr);
  cairo_move_to(cr, x, baseline);
  cairo_text_path(cr, text);
  art::set_colour(cr, c, 0.28);
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  art::set_colour(cr, c);
  cairo_fill(cr);
}

// The lit legend of plate k: only the lens is painted; the black around it lets the plate's body
// on the panel show through.
void lit_plate(art::Artwork& art, int k) {
  const Plate& p = kPlateTable[k];
  Colour c = colour_of(p.colour);
  cairo_t* cr = art.bitmap(lit_id(k), kPlateWidth, kPlateHeight);
  art::fill_rectangle(cr, kLensX, kLensY, kLensW, kLensH, mix(kLens, c, 0.16));
  // A brighter core toward the middle of the lens, as from the lamp behind it.
  cairo_pattern_t* glow = cairo_pattern_create_radial(kPlateWidth / 2.0, kPlateHeight / 2.0, 2, kPlateWidth / 2.0,
                                                      kPlateHeight / 2.0, kLensW / 2.0);
  Colour core = mix(kLens, c, 0.30);
  cairo_pattern_add_color_stop_rgba(glow, 0, core.r / 255, core.g / 255, core.b / 255, 0.8);
  cairo_pattern_add_color_stop_rgba(glow, 1, core.r / 255, core.g / 255, core.b / 255, 0.0);
  cairo_rectangle(cr, kLensX, kLensY, kLensW, kLensH);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);

  double size = fitted_size(cr, p, p.line2 == nullptr ? 11.5 : 10.5);
  double cx = kPlateWidth / 2.0;
  if (p.line2 == nullptr) {
    legend_line(cr, cx, std::round(kPlateHeight / 2.0 + size * 0.36), p.line1, size, c);
  } else {
    legend_line(cr, cx, 13, p.line1, size, c);
    legend_line(cr, cx, 24, p.line2, size, c);
  }
}

}  // namespace

ZT84_ARTWORK(annunciator) {
  cairo_t* cr = art.bitmap(kBackgroundId, kColumns * kPlateWidth, kRows * kPlateHeight);
  for (int k = 0; k < kPlates; ++k) blank_plate(cr, plate_x(k), plate_y(k));
  for (int k = 0; k < kPlates; ++k) {
    art.bitmap(dark_id(k), kPlateWidth, kPlateHeight);  // all black: the blank plate shows through
    lit_plate(art, k);
  }
}
