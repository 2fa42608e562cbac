// Standby attitude indicator artwork: the background outline, the bank ring and the pitch ball with
// their masks in day and lit colours, the aircraft symbol and the bank index.
//
// Textures and masks are 158 x 158 and drawn about the face centre (79.5, 79.5 in cairo
// coordinates), the point about which the host turns them. On the ball, a pitch of p degrees nose
// up lies p x 1.111111 pixels above the horizon: the window slides over the ball by the pitch, so
// that mark then sits behind the aircraft symbol's wing line.

#include <cmath>
#include <string>

#include "art.h"
#include "layout.h"

namespace {

using art::Colour;
namespace bh = backuphorizon;

constexpr double kC = bh::kCentre + 0.5;
constexpr double kRingWindow = 70;           // radius of the ring's circular window
constexpr double kBezel = 77;                // outer radius of the bezel around it
constexpr double kBallHalfWidth = 50;        // the ball's oval window
constexpr double kBallHalfHeight = 44;
constexpr double kMarkOuter = 68;            // bank marks on the ring, from the rim inward
constexpr double kKnobX = bh::kKnobLeft + 20, kKnobY = bh::kKnobTop + 20, kKnobR = 12;

struct Palette {
  Colour sky, sky_high, ground, ground_low, marking, perspective;
  Colour bezel, knob, knob_edge, symbol, symbol_edge;
};

constexpr Palette kDay{{40, 140, 215}, {20, 100, 185}, {150, 95, 45}, {105, 62, 28}, {250, 250, 250},
                       {190, 140, 90}, {46, 46, 48}, {84, 84, 88}, {26, 26, 28}, {255, 130, 0}, {150, 70, 0}};
constexpr Palette kLit{{25, 80, 125}, {15, 58, 105}, {95, 60, 30}, {65, 40, 18}, {255, 226, 170},
                       {140, 105, 70}, {50, 45, 40}, {84, 76, 66}, {32, 28, 24}, {255, 140, 20}, {150, 75, 10}};

// Sky above the horizon row, ground below, darkening away from it.
void sky_and_ground(cairo_t* cr, const Palette& p) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kC);
  art::add_stop(sky, 0, p.sky_high);
  art::add_stop(sky, 1, p.sky);
  cairo_rectangle(cr, 0, 0, bh::kSize, kC);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, kC, 0, bh::kSize);
  art::add_stop(ground, 0, p.ground);
  art::add_stop(ground, 1, p.ground_low);
  cairo_rectangle(cr, 0, kC, bh::kSize, bh::kSize - kC);
  cairo_set_source(cr, ground);
  cairo_fill(cr);
  cairo_pattern_destroy(ground);
}

// The bank ring: sky and ground halves, the horizon, and marks at 0, 10, 20, 30, 45, 60 and 90
// degrees either way of the top, read against the fixed index.
void ring(art::Artwork& art, uint32_t id, const Palette& p) {
  cairo_t* cr = art.bitmap(id, bh::kSize, bh::kSize);
  sky_and_ground(cr, p);
  art::line(cr, 0, kC, bh::kSize, kC, 1.6, p.marking);
  for (int side : {-1, 1}) {
    for (int bank : {10, 20, 30, 45, 60, 90}) {
      bool long_mark = bank == 30 || bank == 60 || bank == 90;
      art::radial_line(cr, kC, kC, -90 + side * bank, long_mark ? kMarkOuter - 11 : kMarkOuter - 7, kMarkOuter,
                       long_mark ? 2.4 : 1.6, p.marking);
    }
  }
  // Zero: a triangle pointing down at the index.
  art::polygon(cr, {{kC, kC - (kMarkOuter - 10)}, {kC - 5, kC - kMarkOuter}, {kC + 5, kC - kMarkOuter}});
  art::set_colour(cr, p.marking);
  cairo_fill(cr);
}

// The knob that sets the aircraft symbol, under its two click halves: knurled rim, cap and an
// up-and-down arrow.
void knob(cairo_t* cr, const Palette& p) {
  art::knurled_rim(cr, kKnobX, kKnobY, kKnobR, 2.5, 36, 1.2, p.knob_edge, p.knob);
  art::disc(cr, kKnobX, kKnobY, kKnobR - 3.5, p.knob);
  art::line(cr, kKnobX, kKnobY - 5, kKnobX, kKnobY + 5, 1.4, p.marking);
  for (int dir : {-1, 1}) {
    art::polygon(cr, {{kKnobX, kKnobY + dir * 6.5}, {kKnobX - 3, kKnobY + dir * 3}, {kKnobX + 3, kKnobY + dir * 3}});
    art::set_colour(cr, p.marking);
    cairo_fill(cr);
  }
}

// The ring's mask: the circular window, and the bezel and knob, which are drawn over the ring.
void ring_mask(art::Artwork& art, uint32_t id, const Palette& p) {
  cairo_t* cr = art.bitmap(id, bh::kSize, bh::kSize);
  art::disc(cr, kC, kC, kBezel, p.bezel);
  cairo_save(cr);
  art::crisp(cr);
  art::disc(cr, kC, kC, kRingWindow, art::kWindow);
  cairo_restore(cr);
  knob(cr, p);
}

void oval(cairo_t* cr, double half_width, double half_height) {
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, kC, kC);
  cairo_scale(cr, half_width, half_height);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// The ball's mask: the oval window with a dark rim that parts the ball from the ring.
void ball_mask(art::Artwork& art, uint32_t id) {
  cairo_t* cr = art.bitmap(id, bh::kSize, bh::kSize);
  cairo_save(cr);
  art::crisp(cr);
  oval(cr, kBallHalfWidth + 1.5, kBallHalfHeight + 1.5);
  art::set_colour(cr, Colour{20, 20, 22});
  cairo_fill(cr);
  oval(cr, kBallHalfWidth, kBallHalfHeight);
  art::set_colour(cr, art::kWindow);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The pitch ball: horizon, perspective lines on the ground and a ladder every 5 degrees to 30
// either way, figures at every 10.
void ball(art::Artwork& art, uint32_t id, const Palette& p) {
  cairo_t* cr = art.bitmap(id, bh::kSize, bh::kSize);
  sky_and_ground(cr, p);
  for (double slope : {-2.2, -1.0, -0.45, 0.45, 1.0, 2.2}) {
    double dy = bh::kSize - kC;
    art::line(cr, kC + slope * 4, kC + 4, kC + slope * dy, bh::kSize, 1.1, p.perspective);
  }
  art::line(cr, 0, kC, bh::kSize, kC, 1.8, p.marking);
  for (int pitch = -30; pitch <= 30; pitch += 5) {
    if (pitch == 0) continue;
    double y = kC - pitch * bh::kPitchPixelsPerDegree;
    bool tens = pitch % 10 == 0;
    double half = tens ? 14 : 6;
    art::line(cr, kC - half, y, kC + half, y, tens ? 1.4 : 1.1, p.marking);
    if (tens) {
      std::string figure = std::to_string(std::abs(pitch));
      art::text_centred(cr, kC - half - 7, y, figure, 6.5, p.marking, art::Face::condensed);
      art::text_centred(cr, kC + half + 7, y, figure, 6.5, p.marking, art::Face::condensed);
    }
  }
}

// The aircraft symbol: wings with inner legs and a centre dot, the wing line on row 2.
void aircraft_symbol(art::Artwork& art, uint32_t id) {
  cairo_t* cr = art.bitmap(id, bh::kSize, bh::kSymbolHeight);
  constexpr double kWing = bh::kCentre - bh::kSymbolTop + 0.5;  // the wing line's centre in the bitmap
  cairo_new_path(cr);
  for (int side : {-1, 1}) {
    double tip = kC + side * 62, inner = kC + side * 22;
    cairo_move_to(cr, tip, kWing - 1.5);
    cairo_line_to(cr, inner + side * 1.5, kWing - 1.5);
    cairo_line_to(cr, inner + side * 1.5, kWing + 8);
    cairo_line_to(cr, inner - side * 1.5, kWing + 8);
    cairo_line_to(cr, inner - side * 1.5, kWing + 1.5);
    cairo_line_to(cr, tip, kWing + 1.5);
    cairo_close_path(cr);
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, kC, kWing, 2.6, 0, 2 * M_PI);
  art::fill_and_outline(cr, kDay.symbol, kDay.symbol_edge, 0.7);
}

// The bank index: an orange triangle pointing up at the ring's marks, its apex on column 4.
void bank_index(art::Artwork& art, uint32_t id) {
  cairo_t* cr = art.bitmap(id, 10, 16);
  art::polygon(cr, {{4.5, 0.5}, {8.5, 15.5}, {0.5, 15.5}});
  art::fill_and_outline(cr, kDay.symbol, kDay.symbol_edge, 0.7);
}

}  // namespace

ZT84_ARTWORK(backuphorizon) {
  // Black but for a thin outline of the case.
  cairo_t* cr = art.bitmap(0x1000, bh::kSize, bh::kSize);
  cairo_arc(cr, kC, kC, 78.2, 0, 2 * M_PI);
  art::set_colour(cr, Colour{96, 96, 100});
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);

  art.bitmap(0x2000, 1, 1);  // the lighting switch's black pixel

  ring(art, 0x1010, kDay);
  ring_mask(art, 0x1013, kDay);
  ball(art, 0x1020, kDay);
  ball_mask(art, 0x1023);
  ring(art, 0x1110, kLit);
  ring_mask(art, 0x1113, kLit);
  ball(art, 0x1120, kLit);
  ball_mask(art, 0x1123);

  aircraft_symbol(art, 0x1001);
  bank_index(art, 0x2005);
}
