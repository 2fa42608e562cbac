// Gauges side by side on one picture.

#include <algorithm>
#include <cstring>

#include "panelhost/render.h"

namespace panelhost {

// Plots every given gauge, then lays the non-empty pictures left to right, top-aligned, kGap
// pixels apart. The sheet is as tall as the tallest picture. For example, widths 100 and 50 give
// 100 + 10 + 50 = 160.
Canvas compose(const PictureSource& host, const std::vector<Gauge*>& gauges) {
  constexpr int kGap = 10;
  // Gauges with an empty picture take no room.
  std::vector<const Canvas*> shown;
  int width = 0, height = 0;
  for (Gauge* g : gauges) {
    plot(host, *g);
    const Canvas& c = picture(*g);
    if (c.width <= 0 || c.height <= 0) continue;
    width += (shown.empty() ? 0 : kGap) + c.width;
    height = std::max(height, c.height);
    shown.push_back(&c);
  }
  // A single picture is returned as it is, without a sheet around it.
  if (shown.size() == 1) return *shown[0];
  Canvas sheet;
  sheet.reset(width, height);
  int x = 0;
  for (const Canvas* c : shown) {
    for (int y = 0; y < c->height; ++y)
      std::memcpy(sheet.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + x,
                  c->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(c->width),
                  static_cast<size_t>(c->width) * sizeof(uint32_t));
    x += c->width + kGap;
  }
  return sheet;
}

Canvas render_host(const PictureSource& host) {
  std::vector<Gauge*> shown;
  // Only installed gauges are plotted and shown.
  for (const auto& g : host.gauges())
    if (g->installed) shown.push_back(g.get());
  return compose(host, shown);
}

}  // namespace panelhost
