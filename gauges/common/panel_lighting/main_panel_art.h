#pragma once

// The main instrument panel's face, 800 x 600: the glareshield, the instrument holes with their
// bezels and legends, the engine column's frame and the screws. The lighted background manager
// draws it in the two lit variants (holes pure black, so the gauges and the day face show there);
// the panel's day face (panel/artwork.cpp) draws the same geometry unlit, so that the lit pictures
// cover it exactly at night. Each hole is the box its gauge is placed in by panel/panel.cfg.

#include "lit_art.h"

namespace panel_lighting::main_panel {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kGlareshield = 34;  // the shade's lower edge, where the lamps hang

struct Round {
  double cx, cy, r;
  const char* legend;  // below the hole
};
struct Box {
  double x, y, w, h;
  const char* legend;
  bool legend_below = false;  // else above
};

// The flight instruments in their T, the standby instruments and the altitude selector beneath,
// the engine column at the right and the caution and warning panel under it.
constexpr Round kRoundInstruments[] = {
    {92, 122, 70, "AIRSPEED"},     {424, 122, 70, "ALTITUDE"},  {92, 296, 64, "RMI"},
    {424, 296, 70, "VERT SPEED"},  {62, 466, 44, "STBY ATT"},   {168, 466, 44, "NAV 2"},
    {600, 392, 42, "FLAPS"},
};
constexpr Box kBoxInstruments[] = {
    {180, 46, 152, 152, "ATTITUDE"},   {180, 220, 152, 152, "HSI"},    {226, 422, 184, 88, "ALT SELECT"},
    {552, 47, 96, 114, "TORQUE", true}, {684, 47, 96, 114, "ITT", true}, {552, 197, 96, 114, "NG", true},
    {691, 206, 82, 82, "FUEL QTY"},    {691, 318, 82, 82, "OIL"},      {440, 476, 260, 114, "CAUTION / WARNING"},
};
constexpr double kEngineFrameBottom = 458.5;

inline void lamps_and_face(cairo_t* cr, const LitPalette& p) {
  // The panel face, lit in pools by the lamps along the glareshield's edge.
  art::set_colour(cr, p.surface);
  cairo_rectangle(cr, 0, kGlareshield, kWidth, kHeight - kGlareshield);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN);
  for (double lamp_x : {92.0, 256.0, 424.0, 600.0, 732.0})
    lit_face(cr, 0, kGlareshield, kWidth, kHeight - kGlareshield, lamp_x, kGlareshield, 220, p);
  cairo_restore(cr);
  // The glareshield and its lip.
  art::set_colour(cr, p.glareshield);
  cairo_rectangle(cr, 0, 0, kWidth, kGlareshield);
  cairo_fill(cr);
  art::line(cr, 0, kGlareshield - 1, kWidth, kGlareshield - 1, 2, p.bezel);
}

// The whole face in one palette.
inline void draw(cairo_t* cr, const LitPalette& p) {
  lamps_and_face(cr, p);

  // The engine column's frame, and the divider between it and the flight instruments.
  cairo_rectangle(cr, 532.5, 40.5, 262, kEngineFrameBottom - 40.5);
  art::set_colour(cr, p.marking, 0.55);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  art::text_centred(cr, 732, 440, "ENGINE", 10, p.marking, art::Face::condensed);

  for (const Round& r : kRoundInstruments) {
    round_cutout(cr, r.cx, r.cy, r.r, p);
    art::text_centred(cr, r.cx, r.cy + r.r + 16, r.legend, 8, p.marking, art::Face::condensed);
  }
  for (const Box& b : kBoxInstruments) {
    box_cutout(cr, b.x, b.y, b.w, b.h, p);
    art::text_centred(cr, b.x + b.w / 2, b.legend_below ? b.y + b.h + 16 : b.y - 11, b.legend, 8, p.marking,
                      art::Face::condensed);
  }

  // The type placard on the glareshield, and the panel's corner screws.
  art::text_centred(cr, 400, 17, "ZT-84", 15, p.marking, art::Face::sans_bold);
  for (double x : {12.0, 788.0})
    for (double y : {46.0, 588.0}) screw(cr, x, y, 4, p);
}

}  // namespace panel_lighting::main_panel
