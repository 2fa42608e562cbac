// Lighted background manager artwork: the all-black day picture and the whole main panel lit in
// the two lighting variants. The instruments stand in pure black holes, where the day picture
// and the gauges drawn over the panel show.

#include "panel_lighting/lit_art.h"

namespace {

using art::Colour;
using panel_lighting::LitPalette;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kGlareshield = 34;  // the shade's lower edge, where the lamps hang

struct Round {
  double cx, cy, r;
  const char* legend;
};
struct Box {
  double x, y, w, h;
  const char* legend;
};

// The flight instruments in their T, the standby instruments beneath, the engine column at the
// right and the annunciator panel at the bottom.
constexpr Round kRoundInstruments[] = {
    {92, 122, 70, "AIRSPEED"},     {424, 122, 70, "ALTITUDE"},  {92, 296, 64, "RMI"},
    {424, 296, 70, "VERT SPEED"},  {62, 466, 44, "STBY ATT"},   {168, 466, 44, "NAV 2"},
    {600, 104, 56, "TORQUE"},      {732, 104, 56, "ITT"},       {600, 254, 56, "NG"},
    {600, 392, 42, "FLAPS"},
};
constexpr Box kBoxInstruments[] = {
    {180, 46, 152, 152, "ATTITUDE"}, {180, 220, 152, 152, "HSI"},   {226, 424, 188, 40, "ALT SELECT"},
    {680, 206, 104, 82, "FUEL QTY"}, {680, 322, 104, 60, "OIL"},    {250, 504, 534, 88, "CAUTION / WARNING"},
};

void lamps_and_face(cairo_t* cr, const LitPalette& p) {
  // The panel face, lit in pools by the lamps along the glareshield's edge.
  art::set_colour(cr, p.surface);
  cairo_rectangle(cr, 0, kGlareshield, kWidth, kHeight - kGlareshield);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN);
  for (double lamp_x : {92.0, 256.0, 424.0, 600.0, 732.0})
    panel_lighting::lit_face(cr, 0, kGlareshield, kWidth, kHeight - kGlareshield, lamp_x, kGlareshield, 220, p);
  cairo_restore(cr);
  // The glareshield and its lit lip.
  art::set_colour(cr, p.glareshield);
  cairo_rectangle(cr, 0, 0, kWidth, kGlareshield);
  cairo_fill(cr);
  art::line(cr, 0, kGlareshield - 1, kWidth, kGlareshield - 1, 2, p.bezel);
}

void main_panel(art::Artwork& art, uint32_t id, const LitPalette& p) {
  cairo_t* cr = art.bitmap(id, kWidth, kHeight);
  lamps_and_face(cr, p);

  // The engine column's frame, and the divider between it and the flight instruments.
  cairo_rectangle(cr, 532.5, 40.5, 262, 426);
  art::set_colour(cr, p.marking, 0.55);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  art::text_centred(cr, 732, 440, "ENGINE", 10, p.marking, art::Face::condensed);

  for (const Round& r : kRoundInstruments) {
    panel_lighting::round_cutout(cr, r.cx, r.cy, r.r, p);
    art::text_centred(cr, r.cx, r.cy + r.r + 16, r.legend, 8, p.marking, art::Face::condensed);
  }
  for (const Box& b : kBoxInstruments) {
    panel_lighting::box_cutout(cr, b.x, b.y, b.w, b.h, p);
    art::text_centred(cr, b.x + b.w / 2, b.y - 11, b.legend, 8, p.marking, art::Face::condensed);
  }

  // The type placard on the glareshield, and the panel's corner screws.
  art::text_centred(cr, 400, 17, "ZT-84", 15, p.marking, art::Face::sans_bold);
  for (double x : {12.0, 788.0})
    for (double y : {46.0, 588.0}) panel_lighting::screw(cr, x, y, 4, p);
}

}  // namespace

ZT84_ARTWORK(nightbackdrop) {
  art.bitmap(4096, kWidth, kHeight);  // the day picture: all black, so the window's background shows
  main_panel(art, 4099, panel_lighting::kPanelLights);
  main_panel(art, 4102, panel_lighting::kFloodLights);
}
