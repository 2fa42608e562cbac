#pragma once

// What loading a module takes besides the lifecycle calls: the file itself and its element tree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "panelhost/host.h"

namespace panelhost {

// The deliverable name of a module file: its file name without ".gau".
std::string module_name(const std::string& path);

// The path to open a module file by: the file itself, or, when this process has that file loaded
// already (so its statics would not start afresh), a private copy in scratch_dir (made on first
// use). Throws HostError.
std::string path_to_open(const std::string& path, const std::string& name, std::string& scratch_dir);

// Removes a private copy once it is loaded; leaves every other file alone.
void remove_private_copy(const std::string& open_path, const std::string& path, const std::string& scratch_dir);

// Walks the gauge's element tree from its root in drawing order into gauge.nodes, refusing trees
// that loop, nest absurdly deep or hold records that no gauge can have. Throws HostError.
void build_element_tree(Gauge& gauge);

// A bitmap as the module carries it: a device-independent bitmap (panelhost/image.h).
struct BitmapBytes {
  const unsigned char* dib = nullptr;
  std::size_t size = 0;
};

// Whether the resource handle given to install_elements leads to the module's bitmaps.
bool carries_bitmaps(void* resource_handle);
// The bitmap of that id that the module carries, if any.
std::optional<BitmapBytes> module_bitmap(void* resource_handle, uint32_t id);

}  // namespace panelhost
