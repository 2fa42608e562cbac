// Altitude selector artwork: the display window and its orange seven-segment digits, arrows,
// labels and lights, the concentric PULL VS knob and the ARM button. The faceplate itself is the
// panel's: the background is wholly black, which the host leaves undrawn.

#include <cmath>

#include "art.h"

namespace {

using art::Colour;

constexpr Colour kOrange{255, 140, 20};
constexpr Colour kGlass{0, 0, 0};  // the display glass: the digit images are drawn opaque on it
constexpr Colour kBezel{58, 58, 62};
constexpr Colour kWhite{240, 240, 240};

void window(art::Artwork& art, uint32_t id, bool separator) {
  cairo_t* cr = art.bitmap(id, 127, 73);
  // A bezel round the glass; the glass stays pure black.
  art::frame(cr, 0.5, 0.5, 126, 72, 1.5, kBezel);
  art::frame(cr, 2.5, 2.5, 122, 68, 1, Colour{28, 28, 30});
  if (separator) {
    // A small mark between the thousands (window x 31..46) and hundreds (59..74) digits, at the
    // digits' foot, as a thousands separator.
    cairo_rectangle(cr, 51, 44, 3, 3);
    cairo_rectangle(cr, 51.5, 47, 2, 2.5);
    art::set_colour(cr, kOrange);
    cairo_fill(cr);
  }
}

void digits(art::Artwork& art) {
  art.bitmap(8192, 15, 25);  // blank
  for (int d = 0; d <= 9; ++d) {
    cairo_t* cr = art.bitmap(8192 + 3 * static_cast<uint32_t>(d + 1), 15, 25);
    art::seven_segment(cr, 1.5, 1, 12, 23, d, kOrange);
  }
  // The minus sign: the middle segment alone.
  cairo_t* cr = art.bitmap(8192 + 3 * 11, 15, 25);
  cairo_rectangle(cr, 3, 11, 9, 3);
  art::set_colour(cr, kOrange);
  cairo_fill(cr);
}

void arrows(art::Artwork& art) {
  art.bitmap(5010, 13, 29);  // blank
  for (int k : {1, 2}) {
    cairo_t* cr = art.bitmap(5010 + 3 * static_cast<uint32_t>(k), 13, 29);
    double tip = k == 1 ? 6 : 23, base = k == 1 ? 21 : 8;
    cairo_move_to(cr, 6.5, tip);
    cairo_line_to(cr, 12, base);
    cairo_line_to(cr, 1, base);
    cairo_close_path(cr);
    art::set_colour(cr, kOrange);
    cairo_fill(cr);
  }
}

// A two-image legend: blank, then the text.
void legend(art::Artwork& art, uint32_t id, int w, int h, const char* text, double size) {
  art.bitmap(id, w, h);
  cairo_t* cr = art.bitmap(id + 3, w, h);
  art::text_centred(cr, w / 2.0, h / 2.0, text, size, kOrange, art::Face::condensed);
}

// The concentric knob from the front: the outer ring turns the preset, the centre pulls out for
// vertical speed.
void knob(art::Artwork& art, uint32_t id, bool pulled) {
  cairo_t* cr = art.bitmap(id, 55, 46);
  const double cx = 27.5, cy = 23;
  // Outer ring with its grip.
  art::knurled_rim(cr, cx, cy, 21.5, 3, 36, 1.2, Colour{42, 42, 44}, Colour{70, 70, 74});
  // Centre knob: standing out, it is larger, lighter and throws a shadow.
  double r = pulled ? 15.5 : 13.5;
  if (pulled) {
    art::disc(cr, cx + 1.5, cy + 2, r, Colour{14, 14, 14});
  }
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_pattern_t* shade = cairo_pattern_create_linear(cx, cy - r, cx, cy + r);
  double top = pulled ? 0.42 : 0.30, bottom = pulled ? 0.20 : 0.13;
  cairo_pattern_add_color_stop_rgb(shade, 0, top, top, top + 0.01);
  cairo_pattern_add_color_stop_rgb(shade, 1, bottom, bottom, bottom + 0.01);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  art::text_centred(cr, cx, cy - 4, "PULL", 6.5, kWhite, art::Face::condensed);
  art::text_centred(cr, cx, cy + 4.5, "VS", 6.5, kWhite, art::Face::condensed);
}

void arm_button(art::Artwork& art) {
  for (int k : {0, 1}) {
    cairo_t* cr = art.bitmap(5300 + 3 * static_cast<uint32_t>(k), 27, 16);
    art::box_bezel(cr, 2, 2, 23, 12, 2, Colour{50, 50, 54}, k == 1 ? kWhite : Colour{22, 22, 24});
    art::text_centred(cr, 13.5, 8, "ARM", 8, k == 1 ? Colour{20, 20, 20} : Colour{110, 110, 110},
                      art::Face::condensed);
  }
}

}  // namespace

ZT84_ARTWORK(altselector) {
  art.bitmap(4096, 294, 141);  // the panel shows through
  window(art, 5000, false);
  window(art, 5003, true);
  arrows(art);
  legend(art, 5100, 50, 18, "FT", 12);
  cairo_t* cr = art.bitmap(5106, 50, 18);
  art::text_centred(cr, 25, 9, "FT/Min", 12, kOrange, art::Face::condensed);
  legend(art, 5150, 50, 14, "ALERT", 11);
  legend(art, 5200, 26, 18, "VS", 12);
  knob(art, 5250, false);
  knob(art, 5253, true);
  arm_button(art);
  art.bitmap(5350, 1, 1);  // the blink ticker's pixel, undrawn
  legend(art, 5400, 45, 18, "CAPT", 12);
  digits(art);
}
