// Gauges side by side on one picture.

#include <cstring>

#include "panelhost/render.h"

namespace panelhost {

Canvas compose(const Host& host, const std::vector<Gauge*>& gauges) {
  constexpr int kGap = 10;
  int width = 0, height = 0;
  for (Gauge* g : gauges) {
    plot(host, *g);
    const Canvas& c = picture(*g);
    width += (width > 0 ? kGap : 0) + c.width;
    height = std::max(height, c.height);
  }
  if (gauges.size() == 1) return picture(*gauges[0]);
  Canvas sheet;
  sheet.reset(width, height);
  int x = 0;
  for (Gauge* g : gauges) {
    const Canvas& c = picture(*g);
    for (int y = 0; y < c.height; ++y)
      std::memcpy(sheet.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + x,
                  c.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(c.width),
                  static_cast<size_t>(c.width) * sizeof(uint32_t));
    x += c.width + kGap;
  }
  return sheet;
}

Canvas render_host(const Host& host) {
  std::vector<Gauge*> shown;
  for (const auto& g : host.gauges())
    if (g->installed) shown.push_back(g.get());
  return compose(host, shown);
}

}  // namespace panelhost
