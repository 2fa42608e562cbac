// Radio magnetic indicator artwork: the face with its red lubber triangle and selector legends,
// the compass card and its round window, the two bearing needles, the HDG flag and the selector
// lamps. The card turns about (113, 95), the centre of its 162 x 162 window at (32, 14).

#include <cmath>

#include "art.h"
#include "compass_art.h"

namespace {

using art::Colour;

constexpr double kCx = 113.5, kCy = 95.5;  // card centre on the face (pixel centre)
constexpr Colour kGreenNeedle{40, 220, 70};
constexpr Colour kYellowNeedle{250, 215, 30};
constexpr Colour kYellowNeedleLit{255, 200, 60};
constexpr Colour kNeedleEdge{20, 20, 20};
constexpr Colour kLegend{220, 220, 220};
constexpr Colour kLampDark{10, 42, 10};
constexpr Colour kLampBright{60, 252, 60};

void face(art::Artwork& art) {
  cairo_t* cr = art.bitmap(0x1000, 229, 211);
  // A dark bezel ring about the card.
  art::bezel(cr, kCx, kCy, 88, 84, Colour{52, 52, 56}, Colour{14, 14, 16});
  // Fixed marks every 45 degrees outside the card.
  for (int a = 45; a < 360; a += 45) art::radial_line(cr, kCx, kCy, a - 90, 82, 88, 2.2, art::kWhite);
  // The red lubber triangle at the top, pointing down at the card.
  art::polygon(cr, {{kCx - 6, 1}, {kCx + 6, 1}, {kCx, 13}});
  art::set_colour(cr, Colour{230, 30, 30});
  cairo_fill(cr);
  // Selector legends beside their lamps; the single-bar needle's selector on the left, the
  // double-bar needle's on the right.
  art::text_centred(cr, 22.5, 132, "ADF", 7, kLegend, art::Face::condensed);
  art::text_centred(cr, 58.5, 193, "VOR", 7, kLegend, art::Face::condensed);
  art::text_centred(cr, 203.5, 132, "ADF", 7, kLegend, art::Face::condensed);
  art::text_centred(cr, 167.5, 193, "VOR", 7, kLegend, art::Face::condensed);
  art::line(cr, 18, 204, 48, 204, 2, kGreenNeedle);
  art::line(cr, 180, 202, 210, 202, 1.6, kYellowNeedle);
  art::line(cr, 180, 206, 210, 206, 1.6, kYellowNeedle);
}

void card(art::Artwork& art) {
  cairo_t* cr = art.bitmap(0x1100, 162, 162);
  compass::disc(cr, 81, 81, 81, Colour{30, 30, 33});
  compass::rose(cr, 81, 81,
                {.radius = 79, .tick_5 = 5, .tick_10 = 9, .label_radius = 62, .label_size = 11,
                 .cardinal_size = 13, .marking = art::kWhite, .cardinal = art::kWhite});
  cairo_t* mask = art.bitmap(0x1103, 162, 162);
  art::crisp(mask);
  compass::disc(mask, 81, 81, 81, art::kWindow);
}

// A bearing needle pointing right from its pivot (70, 13): head at the right, tail at the left.
void single_bar(art::Artwork& art, uint32_t id, Colour body) {
  cairo_t* cr = art.bitmap(id, 140, 27);
  constexpr double y = 13.5;
  art::line(cr, 6, y, 122, y, 3, body);
  art::polygon(cr, {{137, y}, {118, y - 7}, {118, y + 7}});
  art::set_colour(cr, body);
  cairo_fill_preserve(cr);
  art::set_colour(cr, kNeedleEdge);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  // Tail feathers.
  art::line(cr, 4, y - 6, 14, y, 2, body);
  art::line(cr, 4, y + 6, 14, y, 2, body);
}

void double_bar(art::Artwork& art, uint32_t id, Colour body) {
  cairo_t* cr = art.bitmap(id, 140, 27);
  constexpr double y = 13.5;
  for (double dy : {-4.0, 4.0}) art::line(cr, 4, y + dy, 120, y + dy, 2.2, body);
  art::polygon(cr, {{138, y}, {116, y - 9}, {116, y + 9}});
  art::set_colour(cr, body);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
  art::line(cr, 4, y - 5, 4, y + 5, 2.2, body);
}

void heading_flag(art::Artwork& art) {
  cairo_t* cr = art.bitmap(0x1400, 30, 13);
  cairo_rectangle(cr, 0, 0, 30, 13);
  art::set_colour(cr, Colour{210, 20, 20});
  cairo_fill(cr);
  art::text_centred(cr, 15, 6.5, "HDG", 10, art::kWhite, art::Face::sans_bold);
  art.bitmap(0x1403, 30, 13);  // blank: pure black, not drawn
}

void lamps(art::Artwork& art) {
  art::fill_all(art.bitmap(0x1404, 4, 10), kLampDark);
  art::fill_all(art.bitmap(0x1407, 4, 10), kLampBright);
  art::fill_all(art.bitmap(0x140C, 10, 4), kLampDark);
  art::fill_all(art.bitmap(0x140F, 10, 4), kLampBright);
}

}  // namespace

ZT84_ARTWORK(bearingindicator) {
  face(art);
  card(art);
  single_bar(art, 0x1250, kGreenNeedle);
  double_bar(art, 0x1200, kYellowNeedle);
  double_bar(art, 0x1260, kYellowNeedleLit);
  art.bitmap(0x1300, 1, 1);
  heading_flag(art);
  lamps(art);
}
