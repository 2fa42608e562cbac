// The elements of a gauge: their bitmaps found at install, what they show after each update, and
// whether they are drawn.

#include <algorithm>

#include "panelhost/loading.h"
#include "panelhost/host_error.h"
#include "evaluation.h"
#include "panelhost/kind_table.h"

namespace panelhost {
namespace {

// A bitmap that the module carries, found once per gauge (its header checked; its rows are read
// when it is first drawn); null when it carries none of that id.
const Image* find_bitmap(Gauge& g, void* resource_handle, uint32_t id) {
  auto it = g.bitmaps.find(id);
  if (it != g.bitmaps.end()) return &it->second;
  std::optional<BitmapBytes> bytes = module_bitmap(resource_handle, id);
  if (!bytes) return nullptr;
  try {
    return &g.bitmaps.emplace(id, read_dib(bytes->dib, bytes->size)).first->second;
  } catch (const std::exception& e) {
    throw HostError("bitmap " + hex(id) + " is malformed: " + e.what());
  }
}

}  // namespace

void Host::install_elements(Gauge& g, void* resource_handle) {
  ++g.installs;
  if (!carries_bitmaps(resource_handle)) {
    if (g.error.empty()) g.error = "the resource handle leads to no bitmaps";
    return;
  }
  try {
    for (Node& node : g.nodes) {
      zt::ElementHeader* e = node.element;
      node.bitmaps.clear();
      node.updated = false;
      node.has_angle = false;
      for (uint32_t id : image_ids(*node.kind, *e)) {
        const Image* image = find_bitmap(g, resource_handle, id);
        if (image == nullptr)
          throw HostError("element " + std::to_string(node.index) + " (" + kind_name(node) + ") needs bitmap " + hex(id) +
                          ", which the module does not carry");
        node.bitmaps.push_back(image);
      }
      node.kind->attach(node);
    }
  } catch (const HostError& e) {
    if (g.error.empty()) g.error = e.what();
  }
}

void Evaluation::motion(zt::ModuleVariable& source, zt::ElementCallback callback, double& shown) const {
  host.write_variable(source);
  double v = callback != nullptr ? callback(&source) : source.value;
  if (zeroed) v = 0.0;
  if (!frozen) shown = v;
}

void Host::update_elements(Gauge& g) {
  ++g.updates;
  for (Node& node : g.nodes) {
    int action = failure_action(*node.element);
    Evaluation evaluation{*this, action == 1 && node.updated, action == 2};
    node.kind->update(evaluation, node);
    node.updated = true;
  }
}

void Host::plot_elements(Gauge& g) {
  if (drawing_ && plot_hook_ != nullptr) plot_hook_(*this, g);
}

bool Host::drawn(const Gauge& g, const Node& node) const {
  const zt::ElementHeader* e = node.element;
  if ((e->image_flags & zt::kImageHidden) != 0 || failure_action(*e) == 3) return false;
  for (int i = node.index; i >= 0; i = g.nodes[static_cast<size_t>(i)].parent)
    if ((g.nodes[static_cast<size_t>(i)].element->image_flags & zt::kImageSubtreeHidden) != 0) return false;
  return true;
}

}  // namespace panelhost
