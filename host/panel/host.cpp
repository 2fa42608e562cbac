// The host itself: its shared state block, the gauges it holds and the frame loop.

#include <ctime>
#include <filesystem>

#include "call_scope.h"

namespace panelhost {

Host::Host() { zt::platform::open_block(block_mapping_); }

// Listeners are dropped first. Gauges are then unloaded from last to first, and if an unload
// throws, the gauge is released instead.
Host::~Host() {
  attachments_.clear();
  key_listener_ = {};
  while (!gauges_.empty()) {
    try {
      unload(*gauges_.back());
    } catch (const HostError&) {
      release(*gauges_.back());
    }
  }
  zt::platform::close_block(block_mapping_);
  if (!scratch_dir_.empty()) {
    // The error_code overload is used so that a failed removal is ignored rather than thrown out
    // of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(scratch_dir_, ec);
  }
}

// A negative clock_ means no time has been set, so wall-clock seconds are returned.
int64_t Host::clock() const { return clock_ >= 0 ? clock_ : static_cast<int64_t>(std::time(nullptr)); }

void Host::set_clock(int64_t seconds) { clock_ = seconds; }

Gauge* Host::gauge_of_root(const zt::ElementHeader* root) {
  for (auto& g : gauges_)
    if (g->root == root) return g.get();
  return nullptr;
}

Gauge* Host::gauge_of_header(const zt::GaugeHeader* header) {
  for (auto& g : gauges_)
    if (g->header == header) return g.get();
  return nullptr;
}

Gauge* Host::find(const std::string& name) {
  for (auto& g : gauges_)
    if (g->name == name) return g.get();
  return nullptr;
}

Gauge* Host::last() { return gauges_.empty() ? nullptr : gauges_.back().get(); }

void Host::frame(int n) {
  // Each frame runs update, generate and draw for every installed gauge. Each call sits inside a
  // CallScope, so the module's service calls reach this host and this gauge.
  for (int i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < gauges_.size(); ++k) {
      Gauge& g = *gauges_[k];
      if (!g.installed) continue;
      CallScope scope(*this, &g);
      g.header->update_routine();
      g.header->generate_routine(0);
      g.header->draw_routine();
    }
    ++frames_;
  }
}

}  // namespace panelhost
