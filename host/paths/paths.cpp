/*
 * Locates the host's own files from the running program's folder. For a kind, where() takes the
 * entry in panelhost.paths beside the program, falls back to the installed path, joins it to that
 * folder and normalizes it lexically.
 */
#include "panelhost/paths.h"

#include <fstream>
#include <istream>

namespace panelhost::paths {
namespace {

struct Kind {
  File file;
  const char* name;       // as the paths file names it
  const char* installed;  // relative to PREFIX/bin
};

constexpr Kind kKinds[] = {
    {File::gauges, "gauges", "../lib/zt84/gauges"},
    {File::adf2, "adf2", "../lib/zt84/adf2mod.so"},
    {File::panel, "panel", "../share/zt84/panel/panel.cfg"},
    {File::gallery, "gallery", "../share/zt84/gallery"},
};

const Kind& kind_of(File file) {
  for (const Kind& k : kKinds)
    if (k.file == file) return k;
  // A File missing from kKinds falls back to the first row.
  return kKinds[0];
}

}  // namespace

std::filesystem::path program_folder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An empty folder makes where() return a path relative to the working directory.
  return ec ? std::filesystem::path() : self.parent_path();
}

std::string read_entry(std::istream& in, const std::string& kind) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto equals = line.find('=');
    // The key must match exactly, with '=' right after it, so "gauges2=x" is not read as gauges.
    // The first matching line wins, and nothing is trimmed.
    if (equals != std::string::npos && line.compare(0, equals, kind) == 0 && equals == kind.size())
      return line.substr(equals + 1);
  }
  return "";
}

std::string where(File file) {
  const Kind& kind = kind_of(file);
  std::filesystem::path folder = program_folder();
  std::ifstream paths_file(folder / "panelhost.paths");
  std::string relative = paths_file ? read_entry(paths_file, kind.name) : "";
  // An entry with an empty path (KIND=) also falls back to the installed layout.
  if (relative.empty()) relative = kind.installed;
  return (folder / relative).lexically_normal().string();
}

}  // namespace panelhost::paths
