// Center pedestal artwork: the console unlit, lit by the grey panel lights and by the red flood
// lights (the same picture in other tones, its lettering glowing), and the three lever handles.

#include <cmath>

#include "art.h"
#include "layout.h"

namespace {

using art::Colour;
using namespace pedestal;

// The tones of one lighting.
struct Tones {
  Colour upper, lower, edge_light, edge_dark, strip, strip_text, lettering, slot, slot_edge, knob, knob_light;
  double glow;  // strength of the halo around the lettering (0: painted lettering, unlit)
};

constexpr Tones kUnlit = {{52, 54, 58},  {40, 42, 45},  {84, 86, 92},    {20, 20, 22}, {18, 18, 20}, {226, 226, 226},
                          {232, 232, 232}, {6, 6, 7},   {70, 70, 74},    {150, 22, 18}, {224, 96, 84}, 0};
constexpr Tones kGrey = {{24, 25, 27},    {19, 20, 22},  {46, 47, 51},   {8, 8, 9},     {8, 8, 9},     {240, 242, 246},
                         {250, 252, 255}, {3, 3, 4},     {40, 40, 44},   {96, 16, 14},  {150, 60, 54}, 0.22};
constexpr Tones kRed = {{40, 11, 10},     {31, 8, 7},    {76, 21, 18},   {14, 3, 3},    {14, 3, 3},    {255, 110, 90},
                        {255, 120, 96},   {5, 1, 1},     {64, 18, 16},   {120, 14, 10}, {200, 60, 46}, 0.3};

constexpr double kLower = 84;  // top of the lower panel

// A raised panel: its face and a bevel, light at the top-left, dark at the bottom-right.
void panel(cairo_t* cr, double x, double y, double w, double h, Colour face, const Tones& t) {
  art::fill_rectangle(cr, x, y, w, h, face);
  art::fill_rectangle(cr, x, y, w, 1, t.edge_light);
  art::fill_rectangle(cr, x, y, 1, h, t.edge_light);
  art::fill_rectangle(cr, x, y + h - 1, w, 1, t.edge_dark);
  art::fill_rectangle(cr, x + w - 1, y, 1, h, t.edge_dark);
}

// The first screw's outline starts from where the placard's text left off, as the pictures have
// always been drawn.
void screw(cairo_t* cr, double x, double y, const Tones& t) {
  art::screw(cr, x, y, {.radius = 2.2, .slot_reach = 1.5, .slot_width = 0.8, .head = t.edge_light, .slot = t.edge_dark});
}

// Lettering; lit, it glows: a soft halo of its own colour around the letters.
void lettering(cairo_t* cr, double x, double y, const char* text, double size, const Tones& t) {
  if (t.glow > 0) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    cairo_new_path(cr);
    cairo_move_to(cr, x - ext.width / 2 - ext.x_bearing, y - ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr, text);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (double width : {3.4, 1.8}) {
      art::set_colour(cr, t.lettering, t.glow * (width < 2 ? 1.6 : 0.7));
      cairo_set_line_width(cr, width);
      cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
  }
  art::text_centred(cr, x, y, text, size, t.lettering, art::Face::condensed);
}

// A lever slot: a dark rounded channel with a lit lip on its lower edge.
void slot(cairo_t* cr, double cx, double top, double bottom, double width, const Tones& t) {
  const double r = width / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, top + r, r, M_PI, 2 * M_PI);
  cairo_arc(cr, cx, bottom - r, r, 0, M_PI);
  cairo_close_path(cr);
  art::set_colour(cr, t.slot);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  art::set_colour(cr, t.slot_edge);
  cairo_stroke(cr);
}

// A short mark beside a slot.
void tick(cairo_t* cr, double x0, double x1, double y, const Tones& t) { art::line(cr, x0, y, x1, y, 1, t.lettering); }

void pedestal_picture(cairo_t* cr, const Tones& t) {
  // Upper panel with its placard strip.
  panel(cr, 0, 0, kWidth, kLower, t.upper, t);
  art::fill_rectangle(cr, 4, 3, kWidth - 8, 12, t.strip);
  art::text_centred(cr, kWidth / 2.0, 9.5, "REVERSE ONLY WITH ENGINE RUNNING", 6.4, t.strip_text, art::Face::condensed);
  for (double x : {8.0, kWidth - 8.0})
    for (double y : {24.0, kLower - 8}) screw(cr, x, y, t);
  lettering(cr, kWidth / 2.0, 34, "ZT-84", 9, t);
  lettering(cr, kWidth / 2.0, 48, "ENGINE CONTROLS", 6.5, t);
  art::line(cr, 30, 57, kWidth - 30, 57, 0.8, t.lettering);

  // Lower panel with the slots.
  panel(cr, 0, kLower, kWidth, kHeight - kLower, t.lower, t);
  for (double x : {8.0, kWidth - 8.0}) screw(cr, x, kHeight - 7, t);

  // The red knob between MAX and OFF.
  lettering(cr, 17, 126, "MAX", 6, t);
  art::disc(cr, 17, 145, 7, t.edge_dark);
  art::disc(cr, 17, 145, 5.8, t.knob);
  art::disc(cr, 15.6, 143.6, 2.2, t.knob_light);
  lettering(cr, 17, 164, "OFF", 6, t);

  // Power control: its slot through the box, idle marked at the box's idle row.
  const double power_x = kPowerBox.x + kPowerBox.w / 2.0;
  slot(cr, power_x, kPowerBox.y - 4, kPowerBox.y + kPowerBox.h + 4, 6, t);
  const double idle = kPowerBox.y + kPowerIdleRow + 0.5;
  tick(cr, power_x + 5, power_x + 12, idle, t);
  lettering(cr, power_x + 19, idle, "IDLE", 5, t);
  lettering(cr, power_x, 205, "POWER", 5.5, t);
  lettering(cr, power_x, 210.5, "CONTROL", 5, t);

  // Condition lever: flight idle at the top, cut-off one row below the box.
  const double cond_x = kConditionBox.x + kConditionBox.w / 2.0;
  slot(cr, cond_x, kConditionBox.y - 6, kConditionBox.y + kConditionBox.h + 6, 5, t);
  const struct {
    double y;
    const char* line1;
    const char* line2;
  } stops[] = {{kConditionBox.y + 0.0, "FLIGHT", "IDLE"},
               {kConditionBox.y + 32.0, "GROUND", "IDLE"},
               {kConditionBox.y + kConditionBox.h + 0.0, "CUT-OFF", "FEATHER"}};
  for (const auto& s : stops) {
    tick(cr, cond_x + 4, cond_x + 8, s.y + 0.5, t);
    lettering(cr, cond_x + 24.5, s.y - 2.5, s.line1, 4.8, t);
    lettering(cr, cond_x + 24.5, s.y + 3.5, s.line2, 4.8, t);
  }
  lettering(cr, cond_x + 10, 205, "CONDITIONER", 5.5, t);

  // Flaps: marks where the handle's centre stands at each position.
  const double flap_x = kFlapBox.x + kFlapBox.w / 2.0;
  slot(cr, flap_x, kFlapBox.y - 4, kFlapBox.y + kFlapBox.h + 10, 5, t);
  const char* marks[] = {"0", "15", "30", "40"};
  for (int i = 0; i < 4; ++i) {
    double y = kFlapHandleRest.y + kFlapHandleRest.h / 2.0 + i * 22.0;
    tick(cr, flap_x + 5, flap_x + 10, y, t);
    lettering(cr, flap_x + 16, y, marks[i], 6, t);
  }
  lettering(cr, flap_x + 5, 205, "FLAPS", 6, t);
}

// Flap handle: a light grey bar with a grip line.
void flap_handle(cairo_t* cr) {
  const Box b = kFlapHandleRest;
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, b.h);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.90, 0.90, 0.91);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.55, 0.57);
  cairo_rectangle(cr, 0, 0, b.w, b.h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  art::line(cr, 2, b.h / 2.0, b.w - 2, b.h / 2.0, 1, Colour{110, 110, 114});
}

// Power handle: a horizontal bar shaded top to bottom, with a darker grip in the middle.
void power_handle(cairo_t* cr) {
  const Box b = kPowerHandleRest;
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, b.h);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.78, 0.78, 0.80);
  cairo_pattern_add_color_stop_rgb(p, 0.45, 0.48, 0.48, 0.50);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.16, 0.16, 0.17);
  art::rounded_rectangle(cr, 0.5, 0.5, b.w - 1, b.h - 1, 5.5);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  for (int i = 0; i < 4; ++i) art::line(cr, 18, 9.5 + i * 3, b.w - 18, 9.5 + i * 3, 1, Colour{40, 40, 42});
}

// Condition handle: a round metallic knob lit from the top-left.
void condition_handle(cairo_t* cr) {
  const Box b = kConditionHandleRest;
  const double cx = b.w / 2.0, cy = b.h / 2.0, r = 11.8;
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - 4, cy - 5, 1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.96, 0.96, 0.97);
  cairo_pattern_add_color_stop_rgb(p, 0.6, 0.58, 0.58, 0.61);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.22, 0.24);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_line_width(cr, 1);
  art::set_colour(cr, Colour{30, 30, 32});
  cairo_stroke(cr);
}

}  // namespace

ZT84_ARTWORK(pedestal) {
  pedestal_picture(art.bitmap(kBackground, kWidth, kHeight), kUnlit);
  art.bitmap(kLitPedestal, kWidth, kHeight);  // all black: the unlit pedestal shows
  pedestal_picture(art.bitmap(kLitPedestal + 3, kWidth, kHeight), kGrey);
  pedestal_picture(art.bitmap(kLitPedestal + 6, kWidth, kHeight), kRed);
  flap_handle(art.bitmap(kFlapHandle, kFlapHandleRest.w, kFlapHandleRest.h));
  power_handle(art.bitmap(kPowerHandle, kPowerHandleRest.w, kPowerHandleRest.h));
  condition_handle(art.bitmap(kConditionHandle, kConditionHandleRest.w, kConditionHandleRest.h));
}
