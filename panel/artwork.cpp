// The ZT-84 panel windows' backgrounds (panel.cfg's file_1024= and file_1024_night=): the unlit
// face of the main panel and of the overhead, by day and in the dark. They share their geometry
// with the lighted background managers' lit pictures (gauges/common/panel_lighting), which cover them
// exactly at night; the gauges fill their holes. The build writes them beside panel.cfg:
//   1 main panel by day, 2 main panel in the dark, 3 overhead by day, 4 overhead in the dark.

#include "panel_lighting/main_panel_art.h"
#include "panel_lighting/overhead_art.h"

namespace {

using art::Colour;
using panel_lighting::LitPalette;

// The panel face in daylight: a mid grey with white legends, the holes nearly black.
constexpr LitPalette kDay{{74, 78, 82}, {86, 90, 94}, {30, 31, 33}, {42, 44, 47}, {234, 234, 228}, {142, 144, 148},
                          {14, 14, 15}};
// The same face in the dark, where no lamp lights it.
constexpr LitPalette kDark{{20, 21, 23}, {23, 24, 26}, {9, 9, 10}, {13, 13, 14}, {70, 70, 68}, {40, 41, 43}, {5, 5, 6}};

constexpr int kOverheadHeight = 181;  // the electrical power section's height: the window's

// The compass correction card beside the electrical section, in the overhead's left part.
void compass_card(cairo_t* cr, double x, double y, const LitPalette& p) {
  const double w = 150, h = 56;
  cairo_rectangle(cr, x - 2, y - 2, w + 4, h + 4);
  art::set_colour(cr, p.bezel);
  cairo_fill(cr);
  cairo_rectangle(cr, x, y, w, h);
  art::set_colour(cr, p.glareshield);
  cairo_fill(cr);
  art::text_centred(cr, x + w / 2, y + 9, "COMPASS CORRECTION", 7, p.marking, art::Face::condensed);
  const char* headings[] = {"N", "30", "60", "E", "120", "150"};
  const char* steer[] = {"358", "29", "61", "92", "121", "149"};
  art::text_left(cr, x + 6, y + 30, "FOR", 7, p.marking, art::Face::condensed);
  art::text_left(cr, x + 6, y + 46, "STEER", 7, p.marking, art::Face::condensed);
  for (int i = 0; i < 6; ++i) {
    art::text_centred(cr, x + 46 + i * 19.5, y + 27, headings[i], 7, p.marking, art::Face::condensed);
    art::text_centred(cr, x + 46 + i * 19.5, y + 43, steer[i], 7, p.marking, art::Face::condensed);
  }
  art::line(cr, x + 4, y + 35, x + w - 4, y + 35, 0.6, p.marking);
}

void overhead_face(cairo_t* cr, const LitPalette& p) {
  using namespace panel_lighting::overhead;
  // The liner left of the electrical section, with its card and placard.
  art::set_colour(cr, p.surface);
  cairo_rectangle(cr, 0, 0, kLeft, kOverheadHeight);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN);
  panel_lighting::lit_face(cr, 0, 0, kLeft, kOverheadHeight, 180, 0, 200, p);
  cairo_restore(cr);
  cairo_rectangle(cr, 8.5, 8.5, kLeft - 17, kOverheadHeight - 17);
  art::set_colour(cr, p.marking, 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  compass_card(cr, 40, 40, p);
  art::text_centred(cr, 270, 60, "ZT-84", 15, p.marking, art::Face::sans_bold);
  art::text_centred(cr, 270, 80, "TURBOPROP", 8, p.marking, art::Face::condensed);
  art::text_centred(cr, 180, 140, "NO SMOKING", 9, p.marking, art::Face::condensed);
  for (double x : {16.0, kLeft - 16})
    for (double y : {16.0, kOverheadHeight - 16.0}) panel_lighting::screw(cr, x, y, 3, p);
  electrical_section(cr, p);
}

}  // namespace

ZT84_ARTWORK(zt84panel) {
  using namespace panel_lighting;
  constexpr int w = main_panel::kWidth, h = main_panel::kHeight;
  main_panel::draw(art.bitmap(1, w, h), kDay);
  main_panel::draw(art.bitmap(2, w, h), kDark);
  overhead_face(art.bitmap(3, overhead::kWidth, kOverheadHeight), kDay);
  overhead_face(art.bitmap(4, overhead::kWidth, kOverheadHeight), kDark);
}
