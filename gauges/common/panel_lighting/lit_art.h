#pragma once

// The two night-lighting variants of the panel pictures, for the artwork of the lighted background
// managers: variant 1 (panel lights) in neutral grey tones, variant 2 (flood lights) in red tones.
// No colour but the holes is pure black, which the managers' images leave undrawn.

#include <cmath>

#include "art.h"

namespace panel_lighting {

struct LitPalette {
  art::Colour surface;      // the panel face away from the lamps
  art::Colour glow;         // the panel face under a lamp
  art::Colour glareshield;  // the shade over the instruments
  art::Colour bezel;        // rings and frames around the instruments
  art::Colour marking;      // lit legends and lines
  art::Colour screw;
};

inline constexpr LitPalette kPanelLights{{50, 52, 56}, {98, 100, 104}, {24, 25, 27},
                                         {84, 86, 90}, {236, 236, 230}, {130, 132, 136}};
inline constexpr LitPalette kFloodLights{{48, 12, 9}, {118, 30, 21}, {24, 6, 4},
                                         {86, 24, 18}, {255, 118, 94}, {150, 52, 40}};

// Fills a rectangle with the panel face, brightest under the lamp at (lamp_x, lamp_y).
inline void lit_face(cairo_t* cr, double x, double y, double w, double h, double lamp_x, double lamp_y, double reach,
                     const LitPalette& p) {
  cairo_pattern_t* pool = cairo_pattern_create_radial(lamp_x, lamp_y, 0, lamp_x, lamp_y, reach);
  cairo_pattern_add_color_stop_rgb(pool, 0, p.glow.r / 255, p.glow.g / 255, p.glow.b / 255);
  cairo_pattern_add_color_stop_rgb(pool, 1, p.surface.r / 255, p.surface.g / 255, p.surface.b / 255);
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, pool);
  cairo_fill(cr);
  cairo_pattern_destroy(pool);
}

// A slotted screw head of radius r.
inline void screw(cairo_t* cr, double x, double y, double r, const LitPalette& p) {
  art::screw(cr, x, y, {.radius = r, .slot_reach = r * 0.7, .slot_width = 1, .head = p.screw, .slot = p.surface});
}

// A round instrument hole of radius r in a bezel ring; the hole is pure black.
inline void round_cutout(cairo_t* cr, double cx, double cy, double r, const LitPalette& p) {
  art::bezel(cr, cx, cy, r + 5, r, p.bezel, art::kBlack);
  const double d = (r + 9) * M_SQRT1_2;
  for (double sx : {-1.0, 1.0})
    for (double sy : {-1.0, 1.0}) screw(cr, cx + sx * d, cy + sy * d, 3, p);
}

// A rectangular instrument hole with a bezel frame; the hole is pure black.
inline void box_cutout(cairo_t* cr, double x, double y, double w, double h, const LitPalette& p) {
  art::box_bezel(cr, x, y, w, h, 5, p.bezel, art::kBlack);
}

}  // namespace panel_lighting
