// Module files: their names, and private copies for modules this process has loaded already.

#include <cstdlib>
#include <filesystem>

#include "loading/loading.h"
#include "zt84/platform.h"

namespace panelhost {

std::string module_name(const std::string& path) {
  std::string file = std::filesystem::path(path).filename().string();
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".gau") == 0) file.resize(file.size() - 4);
  return file;
}

std::string path_to_open(const std::string& path, const std::string& name, std::string& scratch_dir) {
  std::string open_path = path.find('/') == std::string::npos ? "./" + path : path;
  void* existing = zt::platform::loaded_library(open_path.c_str());
  if (existing == nullptr) return open_path;
  zt::platform::free_library(existing);
  if (scratch_dir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "panelhost-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw HostError(path + ": cannot make a private copy of the module");
    scratch_dir = pattern;
  }
  static unsigned copies = 0;
  std::string copy = scratch_dir + "/" + std::to_string(++copies) + "-" + name + ".gau";
  std::error_code ec;
  std::filesystem::copy_file(path, copy, ec);
  if (ec) throw HostError(path + ": cannot make a private copy of the module: " + ec.message());
  return copy;
}

void remove_private_copy(const std::string& open_path, const std::string& path, const std::string& scratch_dir) {
  if (open_path != path && open_path.rfind(scratch_dir, 0) == 0) std::filesystem::remove(open_path);
}

}  // namespace panelhost
