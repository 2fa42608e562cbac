/*
 * Checks that a module survives being loaded, installed, run, killed and unloaded over several
 * rounds, and that it leaves the process as it found it. Before the first load it records the
 * process's file mappings and open descriptors, then compares them after every kill and every
 * unload, filing differences under kResources. Each round makes two passes: the first uses the
 * gauge as load returns it, the second calls host.install again. Each pass runs three frames,
 * kills, and searches the gauge's trace for kill_elements and, for a current-version gauge that
 * had registered mouse areas, unregister_mouse_areas. A fingerprint of the module file taken
 * before and after the rounds catches changes to the file.
 */
#include "lifecycle.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "declarations.h"

namespace panelhost::validate {
namespace {

// What the process holds that a module could leave behind: mappings of files other than shared
// libraries (the shared state block among them) and open descriptors, each counted by target.
struct Holdings {
  // Counts per path, so a file mapped in several ranges counts once per range and a newly added
  // range of an already mapped file still shows as a difference.
  std::map<std::string, int> mappings;
  std::map<std::string, int> descriptors;
};

// Libraries come and go with the modules that load them; the host's drawing maps its fonts and
// their caches on first use.
bool is_ignored(const std::string& path) {
  // Substring tests: any path containing ".so" or ".gau" anywhere is skipped, as are system font
  // files and fontconfig caches.
  return path.find(".so") != std::string::npos || path.find(".gau") != std::string::npos ||
         path.rfind("/usr/share/fonts/", 0) == 0 || path.find("/fontconfig/") != std::string::npos;
}

Holdings holdings() {
  Holdings h;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::string range, perms, offset, device, inode, path;
    in >> range >> perms >> offset >> device >> inode;
    std::getline(in >> std::ws, path);
    // Anonymous mappings have no path, and bracketed names such as [heap] or [stack] are kernel
    // regions rather than files.
    if (path.empty() || path[0] == '[' || is_ignored(path)) continue;
    ++h.mappings[path];
  }
  if (DIR* dir = opendir("/proc/self/fd")) {
    // The descriptor opened by opendir itself exists only during this listing, so it is skipped.
    int own = dirfd(dir);
    while (dirent* d = readdir(dir)) {
      if (d->d_name[0] == '.') continue;
      int fd = std::atoi(d->d_name);
      if (fd == own) continue;
      char target[4096];
      ssize_t n = readlink(("/proc/self/fd/" + std::string(d->d_name)).c_str(), target, sizeof target - 1);
      // A descriptor closed between the listing and the readlink is skipped.
      if (n < 0) continue;
      ++h.descriptors[std::string(target, static_cast<std::size_t>(n))];
    }
    closedir(dir);
  }
  return h;
}

// What `now` holds beyond (or short of) `before`, in words; empty when nothing differs.
std::string difference(const Holdings& before, const Holdings& now) {
  std::string out;
  auto compare = [&](const std::map<std::string, int>& a, const std::map<std::string, int>& b, const char* what) {
    std::map<std::string, int> all = a;
    // Builds the union of both key sets; emplace leaves a's counts intact, and the loop reads both
    // counts afresh anyway. Example: before {x: 1}, now {x: 2, y: 1} gives "mappings of x: 2 (1
    // before); mappings of y: 1 (0 before)".
    for (auto& [k, v] : b) all.emplace(k, 0);
    for (auto& [target, unused] : all) {
      auto ia = a.find(target);
      auto ib = b.find(target);
      int was = ia == a.end() ? 0 : ia->second;
      int is = ib == b.end() ? 0 : ib->second;
      if (was == is) continue;
      if (!out.empty()) out += "; ";
      out += std::string(what) + " " + target + ": " + std::to_string(is) + " (" + std::to_string(was) + " before)";
    }
  };
  compare(before.mappings, now.mappings, "mappings of");
  compare(before.descriptors, now.descriptors, "descriptors of");
  return out;
}

bool traced(const Gauge& g, std::size_t from, const char* service) {
  // Only trace entries from `from` on are searched; clamping keeps a mark past the end from making
  // an iterator beyond end().
  return std::find(g.trace.begin() + static_cast<std::ptrdiff_t>(std::min(from, g.trace.size())), g.trace.end(),
                   service) != g.trace.end();
}

}  // namespace

std::string file_fingerprint(const std::string& path) {
  struct stat st {};
  // A file that cannot be stat'ed yields "missing", which differs from any fingerprint of a
  // present file.
  if (stat(path.c_str(), &st) != 0) return "missing";
  std::ifstream in(path, std::ios::binary);
  uint64_t hash = 1469598103934665603ull;
  char buf[65536];
  // The gcount test also handles the last short block, where read fails but still delivered bytes;
  // each byte is xor-ed into the hash and then multiplied, wrapping at 64 bits.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) hash = (hash ^ static_cast<unsigned char>(buf[i])) * 1099511628211ull;
  }
  // Size, modification time to the nanosecond, and content hash, joined with slashes.
  return std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
         "/" + std::to_string(hash);
}

void check_lifecycle(Host& host, const std::string& path, int rounds, Results& r,
                     const std::function<void(const std::string&)>& step) {
  // Both checks are marked as run before any early return below.
  r.ran({kLifecycle, kResources});
  std::string file_before = file_fingerprint(path);
  // The baseline predates the first load, so each later comparison measures everything the module
  // still holds, not just one round's change.
  Holdings before = holdings();
  auto compare = [&](const std::string& when) {
    std::string diff = difference(before, holdings());
    if (!diff.empty()) r.fail(kResources, Finding{when + ": " + diff});
  };
  for (int round = 1; round <= rounds; ++round) {
    std::string in_round = " (round " + std::to_string(round) + ")";
    step("load" + in_round);
    Gauge* g = nullptr;
    try {
      g = &host.load(path);
    } catch (const HostError& e) {
      // A first-round failure is reported as the file's load error; a later one means the module
      // loaded once but not again. The final fingerprint comparison is skipped on this return.
      if (round == 1) file_load_error(e.what(), r);
      else r.fail(kLifecycle, Finding{"loading again" + in_round + " failed: " + e.what()});
      return;
    }
    for (int pass = 0; pass < 2; ++pass) {
      std::string when = (pass == 0 ? "first install" : "install again") + in_round;
      if (pass == 1) {
        step("install again" + in_round);
        try {
          host.install(*g);
        } catch (const HostError& e) {
          r.fail(kLifecycle, Finding{"installing again" + in_round + " failed: " + e.what()});
          // The gauge loaded this round is unloaded before returning.
          host.unload(*g);
          return;
        }
      }
      step("frames after " + when);
      host.frame(3);
      if (!g->error.empty()) r.fail(kLifecycle, Finding{"during frames after " + when + ": " + g->error});
      // The mark is taken after the frames, so only calls made during the kill are searched.
      std::size_t mark = g->trace.size();
      // Read before the kill; only gauges of the current version are expected to unregister their
      // areas.
      bool registered = g->areas_registered && g->header->version == zt::kGaugeVersion;
      step("kill after " + when);
      host.kill(*g);
      if (!traced(*g, mark, "kill_elements")) r.fail(kLifecycle, Finding{"kill after " + when + " did not call kill_elements"});
      if (registered && !traced(*g, mark, "unregister_mouse_areas"))
        r.fail(kLifecycle, Finding{"kill after " + when + " left its mouse areas registered"});
      // Compared before unload, so anything still held after kill is reported even if unload would
      // later release it.
      compare("after kill, " + when);
    }
    step("unload" + in_round);
    host.unload(*g);
    compare("after unload" + in_round);
  }
  // The file is compared once, after every round has run.
  if (file_fingerprint(path) != file_before) r.fail(kResources, Finding{"the module's file changed while it was loaded"});
}

}  // namespace panelhost::validate
