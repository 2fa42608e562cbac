// The gallery: every built gauge module drawn with its gallery inputs on one sheet, each in a
// process of its own.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "commands.h"
#include "panelhost/activity.h"
#include "panelhost/output_file.h"
#include "panelhost/paths.h"
#include "panelhost/probe.h"
#include "panelhost/render.h"

namespace panelhost::cli {
namespace {

// When s is longer than n, it keeps the first n - 3 characters and adds "...", so the result is
// exactly n long. For example, a 100-character message with n = 70 becomes 67 characters plus
// "...".
std::string shortened(std::string s, std::size_t n) {
  if (s.size() > n) s = s.substr(0, n - 3) + "...";
  return s;
}

// One gauge for the gallery: loaded alone in a fresh host, driven by its gallery inputs.
GalleryEntry gallery_entry(const std::filesystem::path& module, const std::filesystem::path& inputs_dir,
                                      bool& ok) {
  // Title and detail start as the module's file stem. The title is replaced by the module header's
  // title when the module has one, and the detail is rewritten when the inputs are missing or
  // something fails.
  GalleryEntry entry;
  std::string name = module.stem().string();
  entry.title = name;
  entry.detail = name;
  Host host;
  try {
    Gauge& g = host.load(module.string());
    if (g.header->title != nullptr) entry.title = g.header->title;
    // The inputs are read from inputs_dir/<stem>/gallery.probe. A missing or unreadable file is
    // not a failure: the gauge is still drawn, with no inputs, and the detail says so.
    std::filesystem::path inputs = inputs_dir / name / "gallery.probe";
    std::ifstream in(inputs);
    if (in) {
      try {
        run_probe(in, host, std::cout, render_to_file);
      } catch (const ProbeError& e) {
        std::cerr << "panelhost: " << inputs.string() << ":" << e.line() << ": " << e.what() << "\n";
        // A failing probe line marks the entry failed but does not stop the drawing, so the sheet
        // still shows the gauge in whatever state the earlier lines left it.
        entry.detail = name + ": gallery.probe line " + std::to_string(e.line()) + " failed";
        entry.failed = true;
        ok = false;
      }
    } else {
      entry.detail = name + " (no gallery.probe)";
    }
    // At least one frame is run before drawing, even when the probe ran none.
    if (host.frames() == 0) host.frame();
    // A probe script can unload the module. This throws into the outer catch so the entry is
    // marked failed instead of composing a missing gauge.
    if (host.find(name) == nullptr) throw HostError(name + " was unloaded by its gallery inputs");
    entry.picture = compose(host, {host.find(name)});
  } catch (const std::exception& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    // Any exception from loading, probing or composing is cut to 70 characters so it fits as a
    // label on the sheet.
    entry.detail = shortened(name + ": " + e.what(), 70);
    entry.failed = true;
    ok = false;
  }
  return entry;
}

// The gallery draws each gauge in a child process of its own, so that a gauge that crashes or
// never returns is marked on the sheet instead of taking the whole gallery down with it.
void put_bytes(std::string& out, const void* p, std::size_t n) {
  // Skips the append for zero bytes, which also covers an empty picture whose pixel data pointer
  // may be null.
  if (n > 0) out.append(static_cast<const char*>(p), n);
}
void put_text(std::string& out, const std::string& s) {
  // Writes a 4-byte length in this machine's byte order, then the text itself. Only the parent of
  // the same process reads it back, so the byte order always matches.
  uint32_t n = static_cast<uint32_t>(s.size());
  put_bytes(out, &n, sizeof n);
  out += s;
}

std::string serialize(const GalleryEntry& e, bool ok) {
  std::string out;
  put_text(out, e.title);
  put_text(out, e.detail);
  // Bit 0 of the flags byte records that the entry failed, and bit 1 records that the child's ok
  // stayed true.
  uint8_t flags = static_cast<uint8_t>((e.failed ? 1 : 0) | (ok ? 2 : 0));
  put_bytes(out, &flags, 1);
  int32_t size[2] = {e.picture.width, e.picture.height};
  put_bytes(out, size, sizeof size);
  // The full layout is: title, detail, flags, width, height, then width*height 4-byte pixels. For
  // example, title "A", detail "B" and a 2x3 picture take 5 + 5 + 1 + 8 + 24 = 43 bytes.
  put_bytes(out, e.picture.pixels.data(), e.picture.pixels.size() * sizeof(uint32_t));
  return out;
}

// Returns false on any short or inconsistent input. By then e.title and e.detail may already be
// overwritten, so callers must ignore e after a false return.
bool deserialize(const std::string& in, GalleryEntry& e, bool& ok) {
  std::size_t at = 0;
  auto take = [&](void* p, std::size_t n) {
    // at never passes in.size(), so this subtraction cannot wrap.
    if (in.size() - at < n) return false;
    if (n == 0) return true;  // an empty picture has no pixels to copy (nor a place for them)
    std::memcpy(p, in.data() + at, n);
    at += n;
    return true;
  };
  auto take_text = [&](std::string& s) {
    uint32_t n = 0;
    if (!take(&n, sizeof n) || in.size() - at < n) return false;
    s.assign(in, at, n);
    at += n;
    return true;
  };
  uint8_t flags = 0;
  int32_t size[2] = {0, 0};
  if (!take_text(e.title) || !take_text(e.detail) || !take(&flags, 1) || !take(size, sizeof size)) return false;
  // Limiting each side to 16384 keeps the pixel count at most 2^28, so the byte count below cannot
  // overflow.
  if (size[0] < 0 || size[1] < 0 || size[0] > 16384 || size[1] > 16384) return false;
  std::size_t count = static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]);
  // The remaining bytes must be exactly the pixel data. Trailing or missing bytes reject the whole
  // message.
  if (in.size() - at != count * sizeof(uint32_t)) return false;
  e.picture.width = size[0];
  e.picture.height = size[1];
  e.picture.pixels.resize(count);
  // The result is not checked because the exact-length test above already guarantees enough bytes.
  take(e.picture.pixels.data(), count * sizeof(uint32_t));
  e.failed = (flags & 1) != 0;
  ok = (flags & 2) != 0;
  return true;
}

// Draws one gauge in a forked child and reads the serialized entry back through a pipe, within
// timeout_seconds. If the child times out, crashes, exits nonzero or sends bad data, the result is
// a failed entry named after the module.
GalleryEntry isolated_gallery_entry(const std::filesystem::path& module, const std::filesystem::path& inputs_dir,
                                               bool& ok, int timeout_seconds) {
  GalleryEntry failed;
  std::string name = module.stem().string();
  failed.title = name;
  failed.failed = true;
  int fds[2];
  // Flushing before the fork keeps buffered output from being written twice, once by each process.
  std::cout.flush();
  std::cerr.flush();
  // fork is only tried when the pipe was created, so -1 stands for either failure.
  pid_t child = pipe(fds) == 0 ? fork() : -1;
  if (child < 0) {
    failed.detail = name + ": could not start a process to draw it";
    ok = false;
    return failed;
  }
  if (child == 0) {
    set_activity_buffer(nullptr, 0);
    set_module_calls(nullptr);  // its calls are its own: the gallery has its own time limit
    close(fds[0]);
    bool child_ok = true;
    // The entry first: its drawing says whether it went well.
    const GalleryEntry entry = gallery_entry(module, inputs_dir, child_ok);
    std::string data = serialize(entry, child_ok);
    std::size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = write(fds[1], data.data() + sent, data.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    std::cout.flush();
    std::cerr.flush();
    // _exit skips the exit handlers and destructors copied from the parent. Status 3 (an
    // incomplete write) is reported by the parent as "could not be drawn".
    _exit(sent == data.size() ? 0 : 3);
  }
  // Closing this write end lets read return 0 once the child's end closes. Otherwise the loop
  // would wait until the deadline.
  close(fds[1]);
  std::string data;
  bool timed_out = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // Each poll waits at most one second before the time left is checked again. For example, with
    // 2500 ms left it waits 1000 ms.
    int r = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (r == 0) continue;
    char buf[65536];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 is end of data, the normal way out. A read error also ends the loop, and the
    // result is then judged from the child's status and the bytes received.
    if (n <= 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  // The child is only killed on timeout. Otherwise it has closed its end and waitpid below reaps
  // it.
  if (timed_out) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  GalleryEntry entry;
  bool entry_ok = true;
  // Timeout is checked first, then death by signal, then a bad exit status or unreadable data.
  // Only a clean exit with valid data returns the child's own entry.
  if (timed_out) {
    failed.detail = name + ": did not finish within " + std::to_string(timeout_seconds) + " s";
  } else if (WIFSIGNALED(status)) {
    failed.detail = name + ": crashed (" + strsignal(WTERMSIG(status)) + ")";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !deserialize(data, entry, entry_ok)) {
    failed.detail = name + ": could not be drawn";
  } else {
    // ok is only ever lowered here, so one failed gauge keeps the whole gallery's status at 1.
    ok = ok && entry_ok;
    return entry;
  }
  std::cerr << "panelhost: " << failed.detail << "\n";
  ok = false;
  return failed;
}

}  // namespace

std::string default_inputs_dir() { return paths::where(paths::File::gallery); }

// Returns 2 when the output cannot be written or no module is found, 1 when any gauge failed, and
// 0 otherwise. The output is checked first so no gauge is drawn for nothing.
int run_gallery(const std::string& gauge_dir, const std::string& inputs_dir, int width, int timeout,
                const std::string& out) {
  try {
    check_writable(out);
  } catch (const OutputError& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  std::vector<std::filesystem::path> modules;
  std::error_code ec;
  // With an error_code, an unreadable folder sets ec instead of throwing. Only regular files
  // ending in .gau are taken.
  for (const auto& entry : std::filesystem::directory_iterator(gauge_dir, ec))
    if (std::error_code file_ec; entry.is_regular_file(file_ec) && entry.path().extension() == ".gau")
      modules.push_back(entry.path());
  if (ec || modules.empty()) {
    std::cerr << "panelhost: no gauge modules (.gau) in " << gauge_dir << "\n";
    return 2;
  }
  // Sorting by path fixes the gauges' order on the sheet.
  std::sort(modules.begin(), modules.end());
  bool ok = true;
  std::vector<GalleryEntry> entries;
  for (const auto& m : modules) entries.push_back(isolated_gallery_entry(m, inputs_dir, ok, timeout));
  try {
    write_png(gallery_sheet(entries, width), out);
  } catch (const std::runtime_error& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  std::cout << "panelhost: drew " << entries.size() << " gauge" << (entries.size() == 1 ? "" : "s") << " into " << out
            << "\n";
  return ok ? 0 : 1;
}

}  // namespace panelhost::cli
