// panelhost: loads gauge modules as the flight simulator's panel system would and lets a gauge
// author drive, inspect and test them.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <set>

#include "panelhost/fly.h"
#include "panelhost/host.h"
#include "panelhost/probe.h"
#include "panelhost/render.h"

namespace {

// The probe's `render PATH`: every installed gauge, side by side, as a PNG file.
void render_to_file(panelhost::Host& host, const std::string& path) {
  // Any std::runtime_error from drawing or writing the PNG is rethrown as a HostError with the
  // same message, so callers that catch only HostError see these failures too.
  try {
    panelhost::write_png(panelhost::render_host(host), path);
  } catch (const std::runtime_error& e) {
    throw panelhost::HostError(e.what());
  }
}

// Runs a probe script against one fresh host, reading standard input when the path is "-". Returns
// 0 when every line succeeds and 2 when the file cannot be opened or a probe line fails.
int run_script(const std::string& path) {
  panelhost::Host host;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    // A directory is never opened, so it ends in the same "cannot read" message as a missing or
    // unreadable file.
    if (!std::filesystem::is_directory(path)) file.open(path);
    if (!file.is_open()) {
      std::cerr << "panelhost: cannot read " << path << "\n";
      return 2;
    }
    in = &file;
  }
  try {
    panelhost::run_probe(*in, host, std::cout, render_to_file);
  } catch (const panelhost::ProbeError& e) {
    // Standard output is flushed before the error is written, so output from earlier script lines
    // comes before the error when both streams share a terminal.
    std::cout.flush();
    // The error reads as path:line: message, with the failing line number taken from the
    // ProbeError.
    std::cerr << path << ":" << e.line() << ": " << e.what() << "\n";
    return 2;
  }
  return 0;
}

// Loads each module, runs one frame and prints the state.
int run_state(const std::vector<std::string>& modules, int frames) {
  panelhost::Host host;
  try {
    for (const std::string& m : modules) host.load(m);
    // All modules are loaded before the first frame, and all the requested frames run in this one
    // call; with --frames 0 the state is printed without running any frame.
    host.frame(frames);
  } catch (const panelhost::HostError& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  // dump(-1, ...) prints the JSON on one line. The replace handler puts a replacement character in
  // place of invalid UTF-8 in strings instead of throwing.
  std::cout << host.dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

// Lists the bitmap ids that a module's elements draw with.
int run_bitmaps(const std::string& module) {
  panelhost::Host host;
  try {
    panelhost::Gauge& g = host.load(module);
    // The ids go into a std::set, so each prints once, in ascending order, whatever the order of
    // g.bitmaps.
    std::set<uint32_t> ids;
    for (const auto& [id, image] : g.bitmaps) ids.insert(id);
    // std::dec is restored after each id, so later output on std::cout is not left in hex.
    for (uint32_t id : ids) std::cout << "0x" << std::hex << std::uppercase << id << std::dec << "\n";
  } catch (const panelhost::HostError& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

// Loads each module, applies the settings (probe lines), runs frames and draws the gauges.
int run_render(const std::vector<std::string>& modules, const std::vector<std::string>& settings, int frames,
               const std::string& out) {
  panelhost::Host host;
  int line = 0;
  try {
    for (const std::string& m : modules) host.load(m);
    // Settings run in the order given, after every module is loaded and before any frame.
    for (const std::string& s : settings) panelhost::run_probe_line(s, ++line, host, std::cout, render_to_file);
    host.frame(frames);
    render_to_file(host, out);
  } catch (const panelhost::ProbeError& e) {
    std::cerr << "panelhost: --set \"" << settings[static_cast<size_t>(e.line() - 1)] << "\": " << e.what() << "\n";
    return 2;
  } catch (const panelhost::HostError& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

// The folder of built gauge modules beside this program (build/<dir>/gauges).
std::string default_gauge_dir() {
  // The error_code overload turns a missing or unreadable /proc/self/exe into the relative folder
  // "gauges" instead of an exception.
  std::error_code ec;
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return "gauges";
  // The folder is two levels above the executable. For example, build/rel/bin/panelhost gives
  // build/rel/gauges.
  return (self.parent_path().parent_path() / "gauges").string();
}

// Cuts a string longer than n to n characters, the last three being "...". For example, with n =
// 70 a 100-character string keeps its first 67 characters plus "...".
std::string shortened(std::string s, std::size_t n) {
  if (s.size() > n) s = s.substr(0, n - 3) + "...";
  return s;
}

// One gauge for the gallery: loaded alone in a fresh host, driven by its gallery inputs.
panelhost::GalleryEntry gallery_entry(const std::filesystem::path& module, const std::filesystem::path& inputs_dir,
                                      bool& ok) {
  // Title and detail both start as the file stem, which stays the label when loading fails.
  panelhost::GalleryEntry entry;
  std::string name = module.stem().string();
  entry.title = name;
  entry.detail = name;
  panelhost::Host host;
  try {
    panelhost::Gauge& g = host.load(module.string());
    // The module header's title, when present, replaces the stem as the label.
    if (g.header->title != nullptr) entry.title = g.header->title;
    // Inputs are looked up as <inputs_dir>/<stem>/gallery.probe.
    std::filesystem::path inputs = inputs_dir / name / "gallery.probe";
    std::ifstream in(inputs);
    if (in) {
      // A failing probe line does not stop the drawing. The gauge is still drawn as the earlier
      // lines left it, and only the entry and the overall status are marked failed.
      try {
        panelhost::run_probe(in, host, std::cout, render_to_file);
      } catch (const panelhost::ProbeError& e) {
        std::cerr << "panelhost: " << inputs.string() << ":" << e.line() << ": " << e.what() << "\n";
        entry.detail = name + ": gallery.probe line " + std::to_string(e.line()) + " failed";
        entry.failed = true;
        ok = false;
      }
    } else {
      entry.detail = name + " (no gallery.probe)";
    }
    // One frame runs only when the probe ran none. Every gauge is then drawn after at least one
    // frame, and a script that ran its own frames gets no extra one.
    if (host.frames() == 0) host.frame();
    // Probe commands can remove the gauge, so it is looked up again by its stem before drawing.
    if (host.find(name) == nullptr) throw panelhost::HostError(name + " was unloaded by its gallery inputs");
    entry.picture = panelhost::compose(host, {host.find(name)});
  } catch (const panelhost::HostError& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    // The label for a load or draw error is kept to at most 70 characters.
    entry.detail = shortened(name + ": " + e.what(), 70);
    entry.failed = true;
    ok = false;
  }
  return entry;
}

// The gallery draws each gauge in a child process of its own, so that a gauge that crashes or
// never returns is marked on the sheet instead of taking the whole gallery down with it.
void put_bytes(std::string& out, const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
// Writes the string as a 4-byte length in native byte order, then its bytes. Native order holds
// because the writer and the reader are a forked child and its parent on one machine.
void put_text(std::string& out, const std::string& s) {
  uint32_t n = static_cast<uint32_t>(s.size());
  put_bytes(out, &n, sizeof n);
  out += s;
}

// The layout is: title, detail, one flag byte (bit 0 is failed, bit 1 is ok), width and height as
// two int32 values, then width * height 32-bit pixels.
std::string serialize(const panelhost::GalleryEntry& e, bool ok) {
  std::string out;
  put_text(out, e.title);
  put_text(out, e.detail);
  uint8_t flags = static_cast<uint8_t>((e.failed ? 1 : 0) | (ok ? 2 : 0));
  put_bytes(out, &flags, 1);
  int32_t size[2] = {e.picture.width, e.picture.height};
  put_bytes(out, size, sizeof size);
  put_bytes(out, e.picture.pixels.data(), e.picture.pixels.size() * sizeof(uint32_t));
  return out;
}

// Reads what serialize wrote and returns false on short data, an out-of-range size or bytes left
// over. Each check compares against in.size() - at, which cannot underflow because at never passes
// in.size().
bool deserialize(const std::string& in, panelhost::GalleryEntry& e, bool& ok) {
  std::size_t at = 0;
  auto take = [&](void* p, std::size_t n) {
    if (in.size() - at < n) return false;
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
  // Sizes are bounded at 16384 per side before multiplying, so count cannot overflow and a garbled
  // header cannot request a huge allocation.
  if (size[0] < 0 || size[1] < 0 || size[0] > 16384 || size[1] > 16384) return false;
  std::size_t count = static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]);
  // The pixels must fill exactly the rest of the buffer. For example, a 3 x 2 picture needs 24
  // bytes after the header.
  if (in.size() - at != count * sizeof(uint32_t)) return false;
  e.picture.width = size[0];
  e.picture.height = size[1];
  e.picture.pixels.resize(count);
  // This take cannot fail, because the check above guarantees exactly enough bytes remain.
  take(e.picture.pixels.data(), count * sizeof(uint32_t));
  e.failed = (flags & 1) != 0;
  ok = (flags & 2) != 0;
  return true;
}

// Draws one gauge in a forked child that sends the serialized entry back through a pipe. When the
// child cannot start, times out, crashes, exits non-zero or sends unreadable data, it returns a
// failed entry whose detail says which.
panelhost::GalleryEntry isolated_gallery_entry(const std::filesystem::path& module, const std::filesystem::path& inputs_dir,
                                               bool& ok, int timeout_seconds) {
  panelhost::GalleryEntry failed;
  std::string name = module.stem().string();
  failed.title = name;
  failed.failed = true;
  int fds[2];
  // Both streams are flushed before forking, so buffered output is not written twice, once by each
  // process.
  std::cout.flush();
  std::cerr.flush();
  // When pipe fails, fork is never called and child is -1, which takes the same path as a failed
  // fork.
  pid_t child = pipe(fds) == 0 ? fork() : -1;
  if (child < 0) {
    failed.detail = name + ": could not start a process to draw it";
    ok = false;
    return failed;
  }
  if (child == 0) {
    close(fds[0]);
    bool child_ok = true;
    std::string data = serialize(gallery_entry(module, inputs_dir, child_ok), child_ok);
    std::size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = write(fds[1], data.data() + sent, data.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    std::cout.flush();
    std::cerr.flush();
    // _exit skips the static destructors and atexit handlers copied from the parent, so the
    // streams are flushed by hand first. Exit status 3 marks a write that stopped short, which the
    // parent reports as "could not be drawn".
    _exit(sent == data.size() ? 0 : 3);
  }
  // The parent closes its copy of the write end; otherwise read would never see end of file after
  // the child exits.
  close(fds[1]);
  std::string data;
  bool timed_out = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    // Each poll waits at most one second and never past the deadline. For example, with 2500 ms
    // left it waits 1000 ms, then loops to recheck the time.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    // A signal interrupting poll or read just retries. A poll that returns 0 loops back to the
    // deadline check.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (r == 0) continue;
    char buf[65536];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the child closed the pipe. Read errors also end the loop, and
    // deserialize then rejects any partial data.
    if (n <= 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  // Only a child past the deadline is killed. Every child is then reaped, and waitpid is retried
  // on EINTR so none is left a zombie.
  if (timed_out) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  panelhost::GalleryEntry entry;
  bool entry_ok = true;
  // A timeout is reported first, then death by signal, then a non-zero exit or unreadable data.
  if (timed_out) {
    failed.detail = name + ": did not finish within " + std::to_string(timeout_seconds) + " s";
  } else if (WIFSIGNALED(status)) {
    failed.detail = name + ": crashed (" + strsignal(WTERMSIG(status)) + ")";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !deserialize(data, entry, entry_ok)) {
    failed.detail = name + ": could not be drawn";
  } else {
    // ok is only ever cleared, so one failing gauge makes the whole gallery exit with status 1.
    ok = ok && entry_ok;
    return entry;
  }
  std::cerr << "panelhost: " << failed.detail << "\n";
  ok = false;
  return failed;
}

// Returns 0 when every gauge was drawn cleanly, 1 when the sheet was written but some gauge
// failed, and 2 when no modules are found or the sheet cannot be written.
int run_gallery(const std::string& gauge_dir, const std::string& inputs_dir, int width, int timeout,
                const std::string& out) {
  std::vector<std::filesystem::path> modules;
  std::error_code ec;
  // With the error_code form, an unreadable folder sets ec instead of throwing, and it is reported
  // like an empty one.
  for (const auto& entry : std::filesystem::directory_iterator(gauge_dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".gau") modules.push_back(entry.path());
  if (ec || modules.empty()) {
    std::cerr << "panelhost: no gauge modules (.gau) in " << gauge_dir << "\n";
    return 2;
  }
  // Sorting by path makes the order on the sheet independent of the directory listing order.
  std::sort(modules.begin(), modules.end());
  // The gallery's hosts keep a shared state block of their own, apart from any running panel.
  if (std::getenv("ZT84_BLOCK_NAME") == nullptr)
    setenv("ZT84_BLOCK_NAME", ("zt84-gallery-" + std::to_string(getpid())).c_str(), 1);
  bool ok = true;
  std::vector<panelhost::GalleryEntry> entries;
  // Gauges are drawn one child at a time, in sorted order, all updating the same ok flag.
  for (const auto& m : modules) entries.push_back(isolated_gallery_entry(m, inputs_dir, ok, timeout));
  try {
    panelhost::write_png(panelhost::gallery_sheet(entries, width), out);
  } catch (const std::runtime_error& e) {
    std::cerr << "panelhost: " << e.what() << "\n";
    return 2;
  }
  // This summary is printed even when some gauges failed; only the exit status reports the
  // failures.
  std::cout << "panelhost: drew " << entries.size() << " gauge" << (entries.size() == 1 ? "" : "s") << " into " << out
            << "\n";
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"panelhost: the ZT-84 panel host for gauge modules"};
  // Exactly one subcommand must be given, so exactly one of the checks after parsing matches.
  app.require_subcommand(1);

  std::string script;
  auto* probe = app.add_subcommand("probe", "run a probe script (one command per line; '-' reads stdin)");
  probe->add_option("SCRIPT", script, "the script")->required();

  std::vector<std::string> modules;
  int frames = 1;
  auto* state = app.add_subcommand("state", "load modules, run frames and print the state as JSON");
  state->add_option("MODULE", modules, "gauge modules (.gau)")->required();
  state->add_option("-f,--frames", frames, "frames to run")->check(CLI::Range(0, 1000000));

  std::string module;
  auto* bitmaps = app.add_subcommand("bitmaps", "list the bitmap ids a module's elements draw with");
  bitmaps->add_option("MODULE", module, "gauge module (.gau)")->required();

  std::vector<std::string> render_modules, settings;
  std::string render_out;
  int render_frames = 1;
  auto* render = app.add_subcommand("render", "load modules, apply settings, run frames and draw the gauges to a PNG file");
  render->add_option("MODULE", render_modules, "gauge modules (.gau); several are drawn side by side")->required();
  render->add_option("-o,--output", render_out, "the PNG file to write")->required();
  render->add_option("-s,--set", settings,
                     "a probe line applied after loading, before the frames; repeatable, in order. "
                     "For example --set \"var 65 100\" --set \"block bus_powered 1\" --set \"fail 19 on\" "
                     "--set \"var 19 text KBOS\"")
      ->allow_extra_args(false);
  render->add_option("-f,--frames", render_frames, "frames to run before drawing")->check(CLI::Range(0, 1000000));

  std::string gallery_out, gauge_dir = default_gauge_dir(), inputs_dir = ZT84_SOURCE_GAUGES;
  int gallery_width = 1600;
  int gallery_timeout = 30;
  auto* gallery = app.add_subcommand(
      "gallery", "draw every built gauge module, driven by its gauges/<deliverable>/gallery.probe, labelled with its "
                 "title, on one sheet (exit status 1 when a gauge could not be loaded, its inputs failed, or it "
                 "crashed or hung; the sheet still shows the rest)");
  gallery->add_option("-t,--timeout", gallery_timeout, "seconds each gauge may take to be drawn")
      ->check(CLI::Range(1, 3600))
      ->capture_default_str();
  gallery->add_option("-o,--output", gallery_out, "the PNG file to write")->required();
  gallery->add_option("-g,--gauges", gauge_dir, "folder of the gauge modules (.gau)")->capture_default_str();
  gallery->add_option("-i,--inputs", inputs_dir, "folder holding <deliverable>/gallery.probe")->capture_default_str();
  gallery->add_option("-w,--width", gallery_width, "widest row of the sheet, in pixels")
      ->check(CLI::Range(200, 20000))
      ->capture_default_str();

  panelhost::sim::register_probe_commands();
  panelhost::fly::FlyOptions fly_options;
  auto* fly = panelhost::fly::add_fly_command(app, fly_options);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help text or the parse error and returns CLI11's code. --help yields 0,
    // and every other code becomes 2, the program's usage-error status.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (*probe) return run_script(script);
  if (*state) return run_state(modules, frames);
  if (*bitmaps) return run_bitmaps(module);
  if (*render) return run_render(render_modules, settings, render_frames, render_out);
  if (*fly) return panelhost::fly::run_fly(fly_options);
  if (*gallery) return run_gallery(gauge_dir, inputs_dir, gallery_width, gallery_timeout, gallery_out);
  return 2;
}
