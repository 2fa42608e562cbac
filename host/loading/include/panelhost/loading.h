#pragma once

// What loading a module takes besides the lifecycle calls (panel/loader.cpp): the file itself, checked
// before the dynamic loader maps it, and the bitmaps it carries.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "panelhost/host_error.h"

namespace panelhost {

// The deliverable name of a module file: its file name without ".gau".
std::string module_name(const std::string& path);

// Checks a module file before the dynamic loader maps it: it exists, is a shared library for this
// machine with a well-formed header, and every segment the loader maps lies inside the file (a
// file cut short would kill the process when its missing pages are touched). Throws HostError
// naming the file.
void check_module_file(const std::string& path);

// The file to open a module by.
struct OpenPath {
  std::string path;
  bool private_copy = false;  // a copy this host made, removed once loaded
};

// The module file itself, or, when this process has that file loaded already (so its statics
// would not start afresh), a private copy in scratch_dir (made on first use). Throws HostError.
OpenPath path_to_open(const std::string& path, const std::string& name, std::string& scratch_dir);

// Removes a private copy once it is loaded; the host never removes a file it did not make.
void remove_private_copy(const OpenPath& open);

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
