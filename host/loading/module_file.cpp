// Module files: their names, and private copies for modules this process has loaded already.

#include <filesystem>
#include <random>

#include "loading/loading.h"
#include "zt84/platform.h"

namespace panelhost {

std::string module_name(const std::string& path) {
  std::string file = std::filesystem::path(path).filename().string();
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".gau") == 0) file.resize(file.size() - 4);
  return file;
}

namespace {

// The path that the system's loader takes for a module file: a file name alone would be looked for
// along the library search path, so it is given as a path; Windows is given the whole path.
std::string loader_path(const std::string& path) {
#if defined(_WIN32)
  std::error_code ec;
  std::filesystem::path whole = std::filesystem::absolute(path, ec);
  return ec ? path : whole.make_preferred().string();
#else
  return path.find('/') == std::string::npos ? "./" + path : path;
#endif
}

// A new folder of the system's temporary folder, for this host's private copies.
std::string make_scratch_dir(const std::string& path) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("panelhost-" + std::to_string(random()));
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec)) return dir.string();
  }
  throw HostError(path + ": cannot make a private copy of the module");
}

}  // namespace

std::string path_to_open(const std::string& path, const std::string& name, std::string& scratch_dir) {
  std::string open_path = loader_path(path);
  void* existing = zt::platform::loaded_library(open_path.c_str());
  if (existing == nullptr) return open_path;
  zt::platform::forget_loaded_library(existing);
  if (scratch_dir.empty()) scratch_dir = make_scratch_dir(path);
  static unsigned copies = 0;
  std::string copy = (std::filesystem::path(scratch_dir) / (std::to_string(++copies) + "-" + name + ".gau")).string();
  std::error_code ec;
  std::filesystem::copy_file(path, copy, ec);
  if (ec) throw HostError(path + ": cannot make a private copy of the module: " + ec.message());
  return copy;
}

void remove_private_copy(const std::string& open_path, const std::string& path, const std::string& scratch_dir) {
  // Windows keeps a loaded library's file open: its copy goes with the scratch folder instead.
  std::error_code ec;
  if (open_path != path && !scratch_dir.empty() && open_path.rfind(scratch_dir, 0) == 0) std::filesystem::remove(open_path, ec);
}

}  // namespace panelhost
