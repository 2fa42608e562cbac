// Lighted background manager artwork: the all-black day picture and the whole main panel lit in
// the two lighting variants (panel_lighting/main_panel_art.h). The instruments stand in pure black
// holes, where the day face and the gauges drawn over the panel show.

#include "panel_lighting/main_panel_art.h"

ZT84_ARTWORK(nightbackdrop) {
  using namespace panel_lighting;
  constexpr int w = main_panel::kWidth, h = main_panel::kHeight;
  art.bitmap(4096, w, h);  // the day picture: all black, so the window's background shows
  main_panel::draw(art.bitmap(4099, w, h), kPanelLights);
  main_panel::draw(art.bitmap(4102, w, h), kFloodLights);
}
