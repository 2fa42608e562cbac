// Lighted overhead background manager artwork: the electrical power section of the overhead panel
// (x 362 to 799, y 0 to 180) lit in the two lighting variants, black elsewhere, and the
// watcher's black pixel. Legends stand where the overhead electrical panel gauge puts its switches
// and lamps: each switch over its name, each bus lamp at the end of its bus label.

#include "panel_lighting/lit_art.h"

namespace {

using panel_lighting::LitPalette;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kLeft = 362, kRight = 800, kBottom = 181;

struct Switch {
  double x, y, w, h;
  const char* name;
};
// The rocker switches' boxes on the overhead window.
constexpr Switch kSwitches[] = {
    {508, 109, 24, 27, "GEN 2"}, {554, 109, 24, 27, "BAT"}, {675, 110, 23, 26, "GEN 1"}};
constexpr Switch kTieSwitch{526, 30, 23, 29, "AVIONIC 1"};

struct BusLabel {
  double lamp_x, lamp_y;  // the lamp's top-left; the label ends just left of it
  const char* text;
};
constexpr BusLabel kBusLabels[] = {
    {486, 17, "AVIONIC 1"}, {495, 79, "GEN 2"}, {580, 79, "BAT"}, {706, 80, "GEN 1"}};
constexpr double kOnLampX = 537, kOnLampY = 91;
constexpr double kLampW = 8, kLampH = 7;

double text_width(cairo_t* cr, const char* text, double size) {
  cairo_save(cr);
  cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  cairo_restore(cr);
  return ext.x_advance;
}

// A switch well: the dark recess the rocker sits in, with a lit rim.
void switch_well(cairo_t* cr, const Switch& s, const LitPalette& p) {
  art::box_bezel(cr, s.x - 1, s.y - 1, s.w + 2, s.h + 2, 2, p.bezel, p.glareshield);
}

void electrical_section(art::Artwork& art, uint32_t id, const LitPalette& p) {
  cairo_t* cr = art.bitmap(id, kWidth, kHeight);
  art::set_colour(cr, p.surface);
  cairo_rectangle(cr, kLeft, 0, kRight - kLeft, kBottom);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN);
  for (double lamp_x : {470.0, 640.0})
    panel_lighting::lit_face(cr, kLeft, 0, kRight - kLeft, kBottom, lamp_x, 0, 190, p);
  cairo_restore(cr);
  // The section's frame and title.
  cairo_rectangle(cr, kLeft + 4.5, 4.5, kRight - kLeft - 9, kBottom - 9);
  art::set_colour(cr, p.marking, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  art::text_centred(cr, 710, 22, "ELECTRICAL POWER", 10, p.marking, art::Face::condensed);
  art::line(cr, 650, 31, 770, 31, 1, p.marking);

  // The bus diagram: the main bus across the generator and battery feeds, the avionics tie above.
  const art::Colour bus = p.marking;
  constexpr double kMainBus = 103, kAvionicBus = 26;
  art::line(cr, 420, kMainBus, 720, kMainBus, 2, bus);
  for (const Switch& s : kSwitches) art::line(cr, s.x + s.w / 2, kMainBus, s.x + s.w / 2, s.y - 3, 2, bus);
  art::line(cr, 420, kMainBus + 1, 420, kAvionicBus - 1, 2, bus);
  art::line(cr, 420, kAvionicBus, kTieSwitch.x - 3, kAvionicBus, 2, bus);

  for (const Switch& s : kSwitches) {
    switch_well(cr, s, p);
    art::text_centred(cr, s.x + s.w / 2, s.y + s.h + 11, s.name, 8, p.marking, art::Face::condensed);
  }
  switch_well(cr, kTieSwitch, p);
  art::text_centred(cr, kTieSwitch.x + kTieSwitch.w / 2, kTieSwitch.y + kTieSwitch.h + 10, "AVIONIC 1", 7, p.marking,
                    art::Face::condensed);
  art::text_centred(cr, kTieSwitch.x + kTieSwitch.w / 2, kTieSwitch.y + kTieSwitch.h + 18, "GEN 2 TIE", 7, p.marking,
                    art::Face::condensed);

  // Bus labels on dark plates, each ending at its lamp's socket; the ON lamp's legend beside it.
  for (const BusLabel& b : kBusLabels) {
    const double w = text_width(cr, b.text, 7);
    cairo_rectangle(cr, b.lamp_x - w - 6, b.lamp_y - 2, w + 6 + kLampW + 2, kLampH + 4);
    art::set_colour(cr, p.glareshield);
    cairo_fill(cr);
    art::text_left(cr, b.lamp_x - w - 3, b.lamp_y + kLampH - 0.5, b.text, 7, p.marking, art::Face::condensed);
    cairo_rectangle(cr, b.lamp_x - 0.5, b.lamp_y - 0.5, kLampW + 1, kLampH + 1);
    art::set_colour(cr, p.bezel);
    cairo_fill(cr);
  }
  cairo_rectangle(cr, kOnLampX - 0.5, kOnLampY - 0.5, kLampW + 1, kLampH + 1);
  art::set_colour(cr, p.bezel);
  cairo_fill(cr);
  art::text_left(cr, kOnLampX + kLampW + 3, kOnLampY + kLampH - 0.5, "ON", 7, p.marking, art::Face::condensed);

  for (double x : {kLeft + 10, kRight - 10})
    for (double y : {10.0, kBottom - 10}) panel_lighting::screw(cr, x, y, 3, p);
}

}  // namespace

ZT84_ARTWORK(overheadlight) {
  electrical_section(art, 4099, panel_lighting::kPanelLights);
  electrical_section(art, 4102, panel_lighting::kFloodLights);
  art.bitmap(4103, 1, 1);  // the watcher: one black pixel, never drawn
}
