#pragma once

// A loaded gauge as the host holds it, split by who owns each part: what the module gave (its
// library and records, which the host only reads or fills in where the panel system owns a word),
// what the host keeps (the element tree in drawing order with what each element shows, the
// decoded bitmaps, the mouse layout, the events and the lifecycle trace), and what the renderer
// caches (panelhost/render.h).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/image.h"
#include "panelhost/module_image.h"
#include "panelhost/motion.h"
#include "zt84/records.h"
#include "zt84/services.h"

namespace panelhost {

struct GaugeDrawing;  // the renderer's state of a gauge (panelhost/render.h)
struct ElementKind;   // the rules of an element's kind (panelhost/kind_table.h)
struct HeaderLayout;  // the element records of a gauge header version (panelhost/kind_table.h)

// The host's image record of a static image: its 2nd and 3rd words are width and height.
struct ImageRecord {
  uint32_t id = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// One element of a loaded gauge, in drawing order, with what it shows after the last update.
struct Node {
  zt::ElementHeader* element = nullptr;
  const ElementKind* kind = nullptr;  // in the layout of the gauge's header version
  int index = 0;
  int depth = 0;
  int parent = -1;

  // The motions as the element shows them: needle and icon use value; slider, moving image and
  // sprite use x and y; sprite also angle (panelhost/kind_table.h says which kind shows what).
  double value = 0.0;
  double x = 0.0;
  double y = 0.0;
  double angle = 0.0;       // needle: degrees clockwise as drawn; sprite: the angle value
  double place = 0.0;       // needle with a calibration: where on its scale it stands (motion.h)
  int image = 0;            // icon: the image shown
  bool updated = false;     // has run through update_elements since install
  bool has_angle = false;   // needle: an angle is known (rate limiting starts from it)
  std::vector<char> text;   // string: char_count + 1 bytes
  ImageRecord image_record; // static image
  std::vector<const Image*> bitmaps;  // resolved bitmaps, in the order of kind_table.h's image ids
};

// What the module gave: its library, exports and records, and the mouse area list it installed.
struct ModuleParts {
  void* library = nullptr;
  ModuleImage image;  // its memory, against which every pointer of its records is checked
  zt::ModuleLinkage* linkage = nullptr;
  zt::ImportTableRecord* imports = nullptr;
  zt::GaugeHeader* header = nullptr;
  zt::ElementHeader* root = nullptr;
  zt::MouseArea* areas = nullptr;            // as given to install_mouse_areas
  const zt::Point* area_size = nullptr;      // as given to install_mouse_areas
};

// What the host keeps about the gauge.
struct HostParts {
  std::string name;         // the deliverable: the module's file name without ".gau"
  std::string path;
  std::string loaded_path;  // differs from path when a private copy had to be loaded
  const HeaderLayout* layout = nullptr;  // the element records of the header's version
  std::vector<Node> nodes;
  std::map<uint32_t, Image> bitmaps;
  bool installed = false;
  bool areas_registered = false;
  std::vector<AreaLayout> regions;
  // The key events since the last dump: the latest kEventLimit / 2 to kEventLimit, kept in room
  // reserved at load, so that a gauge sending events in its frames allocates nothing and a host
  // that never dumps (a flight) does not grow.
  static constexpr std::size_t kEventLimit = 256;
  std::vector<std::pair<uint32_t, uint32_t>> events;
  // Adds to the events, dropping their older half when they are full.
  void record_event(uint32_t event, uint32_t value) {
    if (events.size() >= kEventLimit)
      events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(kEventLimit / 2));
    events.emplace_back(event, value);
  }
  // The lifecycle services in the order the module called them, and the gauge callbacks the host
  // made ("gauge_callback 10"): the latest kTraceLimit / 2 to kTraceLimit entries.
  static constexpr std::size_t kTraceLimit = 256;
  std::vector<std::string> trace;
  // Adds to the trace, dropping its older half when it is full.
  void note(std::string call) {
    if (trace.size() >= kTraceLimit)
      trace.erase(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(kTraceLimit / 2));
    trace.push_back(std::move(call));
  }
  uint64_t updates = 0;            // update_elements calls
  std::string error;               // a fault found while the module was calling the host
};

// What the renderer caches.
struct RenderCache {
  uint64_t redraws = 0;  // drawings of the gauge's picture: only frames that changed what it shows
  std::shared_ptr<GaugeDrawing> drawing;  // the picture and what it was drawn from
  uint64_t installs = 0;  // installs of its elements: bitmaps found anew, the picture to be drawn anew
};

struct Gauge : ModuleParts, HostParts, RenderCache {
  int width() const { return nodes.empty() ? 0 : nodes[0].image_record.width; }
  int height() const { return nodes.empty() ? 0 : nodes[0].image_record.height; }
  Node* node_of(const zt::ElementHeader* element);
};

}  // namespace panelhost
