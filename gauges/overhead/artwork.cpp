// Overhead panel artwork: the black background that sizes the gauge, each rocker switch off and on
// in daylight, under the grey panel lights and under the red flood lights, and the bus lamp.

#include <cmath>

#include "art.h"
#include "layout.h"

namespace {

using art::Colour;
using namespace overhead;

// The tones of one lighting: the switch's surround, the rocker's lit and shaded faces, its edge
// and the white bar painted across its "on" end.
struct Tones {
  Colour bezel, bezel_edge, face_lit, face_shade, rocker_edge, bar;
};

constexpr Tones kDay = {{38, 38, 40}, {92, 92, 96}, {176, 176, 180}, {58, 58, 62}, {18, 18, 20}, {250, 250, 250}};
constexpr Tones kGrey = {{26, 26, 28}, {70, 70, 74}, {150, 152, 156}, {44, 45, 48}, {12, 12, 14}, {226, 228, 232}};
constexpr Tones kRed = {{34, 8, 8}, {88, 20, 18}, {170, 48, 40}, {60, 14, 12}, {16, 3, 3}, {255, 120, 100}};

// A rocker switch seen from below, filling a w x h bitmap: a square surround, and in it the
// rocker pressed in at one end and standing out at the other. On, the upper end stands out and
// shows its white bar; off, the lower end stands out and the bar is hidden in the pressed end.
void rocker(cairo_t* cr, int w, int h, bool on, const Tones& t) {
  art::fill_rectangle(cr, 0, 0, w, h, t.bezel);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  art::set_colour(cr, t.bezel_edge);
  cairo_stroke(cr);

  const double x = 4, y = 3, rw = w - 8, rh = h - 6;
  art::rounded_rectangle(cr, x, y, rw, rh, 2);
  art::set_colour(cr, t.rocker_edge);
  cairo_fill(cr);

  // The raised end catches the light over two thirds of the rocker; the pressed end lies in shade.
  const double split = on ? y + rh * 0.62 : y + rh * 0.38;
  cairo_pattern_t* raised = cairo_pattern_create_linear(0, on ? y : y + rh, 0, split);
  art::add_stop(raised, 0, t.face_lit);
  cairo_pattern_add_color_stop_rgb(raised, 1, (t.face_lit.r + t.face_shade.r) / 510,
                                   (t.face_lit.g + t.face_shade.g) / 510, (t.face_lit.b + t.face_shade.b) / 510);
  if (on) cairo_rectangle(cr, x + 1, y + 1, rw - 2, split - y - 1);
  else cairo_rectangle(cr, x + 1, split, rw - 2, y + rh - split - 1);
  cairo_set_source(cr, raised);
  cairo_fill(cr);
  cairo_pattern_destroy(raised);
  if (on) art::fill_rectangle(cr, x + 1, split, rw - 2, y + rh - split - 1, t.face_shade);
  else art::fill_rectangle(cr, x + 1, y + 1, rw - 2, split - y - 1, t.face_shade);
  // The crease between the two ends.
  art::line(cr, x + 1, split, x + rw - 1, split, 1, t.rocker_edge);

  // Ridges across the raised end for the finger.
  for (int i = 1; i <= 2; ++i) {
    double ry = on ? y + 2 + i * 3 : y + rh - 2 - i * 3;
    art::line(cr, x + 2, ry + 0.5, x + rw - 2, ry + 0.5, 1, t.face_shade);
  }
  // The "on" bar across the upper end, shown only when that end stands out.
  if (on) art::fill_rectangle(cr, x + 2, y + 2, rw - 4, 2, t.bar);
}

// Day icon: image 0 black (never selected), 1 off, 2 on.
void day_switch(art::Artwork& art, const SwitchArt& s) {
  art.bitmap(s.day_id, s.width, s.height);
  rocker(art.bitmap(s.day_id + 3, s.width, s.height), s.width, s.height, false, kDay);
  rocker(art.bitmap(s.day_id + 6, s.width, s.height), s.width, s.height, true, kDay);
}

// Lit icon: image 0 black (the day icon shows), 1-2 grey lighting, 3-4 red lighting.
void lit_switch(art::Artwork& art, const SwitchArt& s) {
  art.bitmap(s.lit_id, s.width, s.height);
  int k = 1;
  for (const Tones* t : {&kGrey, &kRed}) {
    for (bool on : {false, true})
      rocker(art.bitmap(s.lit_id + 3 * k++, s.width, s.height), s.width, s.height, on, *t);
  }
}

// A round red lens in a dark rim; lit, it glows bright with a hot centre.
void lamp(cairo_t* cr, bool lit) {
  const double cx = kLampWidth / 2.0, cy = kLampHeight / 2.0;
  art::fill_rectangle(cr, 0, 0, kLampWidth, kLampHeight, Colour{20, 20, 22});
  art::disc(cr, cx, cy, 3.3, lit ? Colour{255, 40, 24} : Colour{88, 14, 12});
  art::disc(cr, cx - 0.6, cy - 0.6, 1.3, lit ? Colour{255, 210, 170} : Colour{120, 40, 36});
}

}  // namespace

ZT84_ARTWORK(overhead) {
  art.bitmap(kBackground, kWidth, kHeight);  // wholly black: only the gauge's size
  for (const SwitchArt* s : {&kAvionicSwitch, &kBatterySwitch, &kGenerator1Switch}) {
    day_switch(art, *s);
    lit_switch(art, *s);
  }
  lamp(art.bitmap(kLamp, kLampWidth, kLampHeight), false);
  lamp(art.bitmap(kLamp + 3, kLampWidth, kLampHeight), true);
}
