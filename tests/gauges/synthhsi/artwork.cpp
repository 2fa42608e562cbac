// Artwork of the synthetic situation display used to measure drawing: a fully painted compass
// card (so the whole window is filtered), a deviation bar, four pointers.

#include <cmath>
#include <string>

#include "art.h"

namespace {

void pointer(art::Artwork& art, uint32_t id, int w, int h, double px, double py, art::Colour c) {
  cairo_t* cr = art.bitmap(id, w, h);
  // A bar from the pivot upward with an arrow head.
  cairo_move_to(cr, px - 2, py + 60);
  cairo_line_to(cr, px - 2, 14);
  cairo_line_to(cr, px - 7, 14);
  cairo_line_to(cr, px, 1);
  cairo_line_to(cr, px + 7, 14);
  cairo_line_to(cr, px + 2, 14);
  cairo_line_to(cr, px + 2, py + 60);
  cairo_close_path(cr);
  art::set_colour(cr, c);
  cairo_fill(cr);
}

}  // namespace

ZT84_ARTWORK(synthhsi) {
  cairo_t* cr = art.bitmap(0x1000, 300, 300);
  art::fill_all(cr, art::Colour{12, 12, 14});
  cairo_arc(cr, 150.5, 150.5, 146, 0, 2 * M_PI);
  art::set_colour(cr, art::Colour{70, 70, 74});
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);

  // The card: painted edge to edge.
  cr = art.bitmap(0x1001, 366, 366);
  art::fill_all(cr, art::Colour{34, 36, 40});
  for (int d = 0; d < 360; d += 5) {
    double r0 = d % 30 == 0 ? 104 : d % 10 == 0 ? 110 : 114;
    art::radial_line(cr, 183.5, 183.5, d - 90, r0, 122, d % 10 == 0 ? 2.2 : 1.4, art::kWhite);
  }
  const char* labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
  for (int k = 0; k < 12; ++k) {
    double x, y;
    art::polar(183.5, 183.5, k * 30 - 90, 90, x, y);
    art::text_centred(cr, x, y, labels[k], 16, art::kWhite);
  }
  cr = art.bitmap(0x1004, 256, 256);
  art::crisp(cr);
  art::fill_all(cr, art::kWindow);
  cairo_move_to(cr, 122, 0);
  cairo_line_to(cr, 134, 0);
  cairo_line_to(cr, 128, 12);
  cairo_close_path(cr);
  art::set_colour(cr, art::Colour{255, 140, 0});
  cairo_fill(cr);

  // The deviation bar: black (undrawn) but for a green bar at the centre.
  cr = art.bitmap(0x1100, 366, 366);
  cairo_rectangle(cr, 180, 113, 7, 140);
  art::set_colour(cr, art::Colour{0, 230, 0});
  cairo_fill(cr);
  cr = art.bitmap(0x1103, 256, 256);
  art::crisp(cr);
  art::fill_all(cr, art::kWindow);

  pointer(art, 0x1112, 20, 130, 10, 121, art::Colour{255, 150, 0});
  pointer(art, 0x1009, 16, 184, 8, 92, art::kWhite);
  pointer(art, 0x100A, 16, 178, 8, 89, art::Colour{255, 255, 0});
  pointer(art, 0x1005, 122, 138, 61, 69, art::Colour{0, 230, 0});
}
