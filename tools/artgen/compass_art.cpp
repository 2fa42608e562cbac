/*
 * Draws a compass rose through cairo in two passes: ticks at every 5 degrees round the circle,
 * then a label at every 30 degrees. Each label is drawn in its own translated and rotated frame,
 * so it reads upright when its heading is at the top.
 */
#include "compass_art.h"

#include <cmath>
#include <string>

namespace compass {

void rose(cairo_t* cr, double cx, double cy, const Rose& r) {
  for (int heading = 0; heading < 360; heading += 5) {
    // Headings clockwise from north at the top: direction heading - 90 from +x.
    double length = heading % 10 == 0 ? r.tick_10 : r.tick_5;
    double width = heading % 30 == 0 ? 1.8 : 1.3;
    art::radial_line(cr, cx, cy, heading - 90, r.radius - length, r.radius, width, r.marking);
  }
  for (int heading = 0; heading < 360; heading += 30) {
    const char* cardinal = heading == 0 ? "N" : heading == 90 ? "E" : heading == 180 ? "S" : heading == 270 ? "W" : nullptr;
    // Headings without a cardinal letter show tens of degrees: heading 120 gives "12".
    std::string label = cardinal != nullptr ? cardinal : std::to_string(heading / 10);
    double x, y;
    art::polar(cx, cy, heading - 90, r.label_radius, x, y);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, heading * M_PI / 180.0);
    art::text_centred(cr, 0, 0, label, cardinal != nullptr ? r.cardinal_size : r.label_size,
                      cardinal != nullptr ? r.cardinal : r.marking, art::Face::sans_bold);
    cairo_restore(cr);
  }
}

}  // namespace compass
