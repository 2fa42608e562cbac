#pragma once

// Where the program's own files are, found from where the program is (/proc/self/exe), so that a
// build tree and an installed tree moved anywhere both work and no build or source folder is
// compiled in.
//
// A build tree puts `panelhost.paths` beside each of its programs (panelhost, the tests, the
// benchmarks): one `KIND=PATH` a line, the path relative to that file's folder. Without it, the
// installed layout below the program's folder PREFIX/bin is taken:
//   gauges   PREFIX/lib/zt84/gauges             the built gauge modules (<deliverable>.gau)
//   adf2     PREFIX/lib/zt84/adf2mod.so         the stand-in second-ADF receiver
//   panel    PREFIX/share/zt84/panel/panel.cfg  the shipped panel
//   gallery  PREFIX/share/zt84/gallery          <deliverable>/gallery.probe, the gallery's inputs

#include <filesystem>
#include <string>

namespace panelhost::paths {

enum class File { gauges, adf2, panel, gallery };

// The file or folder of that kind for this program.
std::string where(File file);

// The folder of the running program; empty when it cannot be known.
std::filesystem::path program_folder();

// What a paths file says of a kind (KIND=PATH lines; blank lines and lines starting with # are
// skipped), or empty when it says nothing of it. Exposed for the tests.
std::string read_entry(std::istream& paths_file, const std::string& kind);

}  // namespace panelhost::paths
