// Lighted overhead background manager artwork: the electrical power section of the overhead panel
// (x 362 to 799, y 0 to 180, panel_lighting/overhead_art.h) lit in the two lighting variants, black
// elsewhere, and the watcher's black pixel.

#include "panel_lighting/overhead_art.h"

ZT84_ARTWORK(overheadlight) {
  using namespace panel_lighting;
  constexpr int w = overhead::kWidth, h = overhead::kHeight;
  overhead::electrical_section(art.bitmap(4099, w, h), kPanelLights);
  overhead::electrical_section(art.bitmap(4102, w, h), kFloodLights);
  art.bitmap(4103, 1, 1);  // the watcher: one black pixel, never drawn
}
