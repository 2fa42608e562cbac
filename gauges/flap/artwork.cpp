// Flaps position indicator artwork: the dark green dial, the black lighting image and the lit dial
// in grey on a shaded disc, and the pointer. Every mark stands where the pointer points at it.

#include <cmath>

#include "art.h"
#include "layout.h"

namespace {

using art::Colour;
using namespace flap;

constexpr double kDiscX = kWidth / 2.0, kDiscY = kHeight / 2.0, kDiscRadius = 149;
constexpr double kScaleRadius = 112;  // the arc the ticks stand on, about the pivot
constexpr double kLabelRadius = 140;

struct Tones {
  Colour inner, outer, rim, marking;
};

constexpr Tones kDay = {{22, 58, 40}, {14, 40, 28}, {70, 76, 72}, {240, 240, 236}};
constexpr Tones kLit = {{92, 94, 98}, {36, 37, 40}, {80, 80, 84}, {214, 216, 220}};

double mark_direction(const Mark& m) { return art::direction(kPivotX, kPivotY, m.x, m.y); }

void dial(cairo_t* cr, const Tones& t) {
  art::disc(cr, kDiscX, kDiscY, kDiscRadius, t.rim);
  cairo_pattern_t* shade = cairo_pattern_create_radial(kDiscX - 30, kDiscY - 30, 10, kDiscX, kDiscY, kDiscRadius - 4);
  art::add_stop(shade, 0, t.inner);
  art::add_stop(shade, 1, t.outer);
  cairo_arc(cr, kDiscX, kDiscY, kDiscRadius - 4, 0, 2 * M_PI);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);

  // The scale: an arc from the 0 mark to the 40 mark, a long tick and a label at each mark, and
  // a short tick every 5 degrees of flap between them.
  const double first = mark_direction(kMarks[0]), last = mark_direction(kMarks[3]);
  cairo_new_path(cr);
  cairo_arc(cr, kPivotX, kPivotY, kScaleRadius, first * M_PI / 180, last * M_PI / 180);
  art::set_colour(cr, t.marking);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  for (const Mark& m : kMarks) {
    const double d = mark_direction(m);
    art::radial_line(cr, kPivotX, kPivotY, d, kScaleRadius, kScaleRadius + 16, 4, t.marking);
    double x, y;
    art::polar(kPivotX, kPivotY, d, kLabelRadius, x, y);
    art::text_centred(cr, x + 2, y, m.label, 17, t.marking, art::Face::sans_bold);
  }
  for (int i = 0; i + 1 < 4; ++i) {
    // Between two marks the pointer turns in proportion to the flap angle.
    const double a = mark_direction(kMarks[i]), b = mark_direction(kMarks[i + 1]);
    const int steps = i == 2 ? 2 : 3;  // 5-degree steps: 15, 15 and 10 degrees apart
    for (int s = 1; s < steps; ++s)
      art::radial_line(cr, kPivotX, kPivotY, a + (b - a) * s / steps, kScaleRadius, kScaleRadius + 9, 2, t.marking);
  }

  art::text_centred(cr, 72, 200, "FLAPS", 22, t.marking, art::Face::sans_bold);
  art::text_centred(cr, 72, 222, "DEGREES", 10, t.marking, art::Face::condensed);
}

// The pointer, pointing toward +x from its pivot: a dark round hub and a white tapering blade.
void pointer(cairo_t* cr) {
  const double px = kPointerPivot, py = kPointerPivot;
  cairo_move_to(cr, px, py - 5);
  cairo_line_to(cr, kPointerWidth - 6, py - 1.2);
  cairo_line_to(cr, kPointerWidth - 3, py);
  cairo_line_to(cr, kPointerWidth - 6, py + 1.2);
  cairo_line_to(cr, px, py + 5);
  cairo_close_path(cr);
  art::fill_and_outline(cr, Colour{250, 250, 250}, Colour{110, 110, 110}, 1);
  art::disc(cr, px, py, 24, Colour{60, 62, 64});
  art::disc(cr, px, py, 21, Colour{26, 27, 28});
  art::disc(cr, px - 4, py - 4, 5, Colour{54, 56, 58});
}

}  // namespace

ZT84_ARTWORK(flap) {
  art.set_depth(art::Depth::palette8);  // every bitmap
  dial(art.bitmap(kDial, kWidth, kHeight), kDay);
  art.bitmap(kLitDial, kWidth, kHeight);  // all black: the unlit dial shows
  dial(art.bitmap(kLitDial + 3, kWidth, kHeight), kLit);
  pointer(art.bitmap(kPointer, kPointerWidth, kPointerHeight));
}
