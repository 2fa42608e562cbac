// Each module is validated in a child process: the child runs the checks and sends each check's
// result to the parent as a line of JSON; what it is doing (the step, the fuzzed frame and that
// frame's inputs) stands in memory shared with the parent, so that a crash or a hang is reported
// with the seed and frame that reproduce it, and the run goes on with the next module.
//
// The children's hosts keep a shared state block of the run's own (named in Options). Whatever
// becomes of a child (it ends, crashes, leaves a mapping open or is stopped), the parent removes
// the block object after it; a signal that stops the parent stops the child first, and a child
// never outlives its parent.

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "panelhost/activity.h"
#include "panelhost/input_file.h"
#include "panelhost/output_file.h"
#include "allocation_count.h"
#include "checks.h"
#include "declarations.h"
#include "fuzz.h"
#include "lifecycle.h"
#include "validate/validate.h"
#include "watch.h"
#include "zt84/platform.h"

namespace panelhost::validate {

AllocationCount g_allocations;

namespace {

using nlohmann::json;
using steady = std::chrono::steady_clock;

// The signals that stop the run: the child is killed, its block removed, and the run ends with the
// signal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_child = 0;

void stop(int signal) {
  g_stop = signal;
  if (g_child > 0) {
    kill(-static_cast<pid_t>(g_child), SIGKILL);  // its process group: what its module started too
    kill(static_cast<pid_t>(g_child), SIGKILL);
  }
}

constexpr int64_t kFrames[] = {1000, 3000, 10000, 30000, 60000, 100000, 200000, 400000, 700000, 1000000};

struct ModuleReport {
  std::string path;
  std::string name;
  Results results;
  double seconds = 0.0;
  bool ok() const {
    for (const CheckResult& c : results.all())
      if (c.failures > 0) return false;
    return true;
  }
};

void send(int fd, const json& j) {
  std::string line = j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    ssize_t n = write(fd, line.data() + sent, line.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void send_checks(int fd, Results& r, std::initializer_list<const char*> names) {
  for (const char* n : names) send(fd, r.at(n).to_json());
}

// The child: runs every check on one module.
void validate_module(const std::string& path, const Options& options, Progress& progress, int fd) {
  auto step = [&](const std::string& s) {
    std::snprintf(progress.step, sizeof progress.step, "%s", s.c_str());
    ++progress.beat;
  };
  Results r;
  step("reading its declarations");
  check_declarations(path, r);
  send_checks(fd, r, {kExports, kHeader, kElementTree, kCalibration, kFailureLists});
  // What is not a file to load (a pipe, a device) is not opened again.
  if (!unreadable_file(path, UINTMAX_MAX).empty()) {
    send(fd, json{{"finished", true}});
    return;
  }

  {
    Host host;
    host.set_drawing(true);
    check_lifecycle(host, path, rounds_at_level(options.level), r, step);
  }
  send_checks(fd, r, {kLifecycle, kResources});

  Host host;
  step("loading for the fuzzed frames");
  Gauge* g = nullptr;
  try {
    g = &host.load(path);
  } catch (const HostError& e) {
    if (r.at(kLifecycle).failures == 0 && r.at(kBitmaps).failures == 0) file_load_error(e.what(), r);
  }
  if (g != nullptr) {
    check_installed(*g, r);
    send_checks(fd, r, {kBitmaps, kMouseAreas, kStringBoxes});
    Watch watch;
    std::string note = watch.attach(*g);
    step("running the fuzzed frames");
    fuzz_frames(host, *g, watch, FuzzPlan{options.seed, frames_at_level(options.level)}, r, progress);
    if (!note.empty()) r.at(kTextBounds).note = note;
  }
  step("done");
  // Every check again: a refusal by the host is filed under the check it concerns, a declaration's
  // among them.
  for (const char* name : kAllChecks) send(fd, r.at(name).to_json());
  // The last line: a process that ends without it (a module that ends it) did not finish.
  send(fd, json{{"finished", true}});
}

std::string signal_name(int sig) {
  const char* s = strsignal(sig);
  return s != nullptr ? s : "signal " + std::to_string(sig);
}

// The parent: runs the child and gathers its results, or what became of it.
ModuleReport validate_isolated(const std::string& path, const Options& options) {
  ModuleReport report;
  report.path = path;
  report.name = path.substr(path.find_last_of('/') + 1);
  auto started = steady::now();
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  int fds[2];
  if (shared == MAP_FAILED || pipe(fds) != 0) {
    report.results.fail(kSurvives, Finding{"could not start a process to validate it"});
    return report;
  }
  Progress& progress = *new (shared) Progress();
  std::cout.flush();
  std::cerr.flush();
  // No stop signal between the fork and knowing the child.
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int s : kStopSignals) sigaddset(&stops, s);
  sigprocmask(SIG_BLOCK, &stops, &before);
  const pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    for (int s : kStopSignals) signal(s, SIG_DFL);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    // Killed with the parent rather than left running, recreating the block, with no one to remove it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    // A process group of its own: whatever the module starts is ended with it.
    setpgid(0, 0);
    set_activity_buffer(nullptr, 0);  // the progress below says what this process is doing
    set_module_calls(nullptr);
    close(fds[0]);
    validate_module(path, options, progress, fds[1]);
    close(fds[1]);
    std::cout.flush();
    std::cerr.flush();
    _exit(0);
  }
  if (child > 0) {
    g_child = child;
    setpgid(child, child);  // as the child does, whichever comes first
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    munmap(shared, sizeof(Progress));
    report.results.fail(kSurvives, Finding{"could not start a process to validate it"});
    return report;
  }
  std::string data;
  bool hung = false;
  bool ended = false;  // the child was reaped (status holds how it ended)
  int status = 0;
  uint64_t beat = progress.beat;
  auto last_beat = steady::now();
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    int ready = poll(&p, 1, 250);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      char buf[65536];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
    }
    // A process the module started may hold the pipe open after the child ended: the child's end
    // ends the wait, with what it wrote.
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      for (;;) {
        char buf[65536];
        pollfd rest{fds[0], POLLIN, 0};
        if (poll(&rest, 1, 0) <= 0) break;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
      }
      break;
    }
    if (progress.beat != beat) {
      beat = progress.beat;
      last_beat = steady::now();
    } else if (steady::now() - last_beat > std::chrono::seconds(options.hang_seconds)) {
      hung = true;
      kill(child, SIGKILL);
      break;
    }
  }
  close(fds[0]);
  while (!ended && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // What the module started in the child's process group ends with it (the child's pid is the
  // group's id).
  kill(-child, SIGKILL);
  for (int wait = 0; wait < 40 && kill(-child, 0) == 0; ++wait) usleep(25000);  // gone, and their mappings
  g_child = 0;
  // Removed whatever became of the child: a crash, a kill or a mapping the module left open keeps
  // the block's last user from removing it.
  zt::platform::remove_unused_block();
  std::istringstream lines(data);
  std::string line;
  bool finished = false;
  while (std::getline(lines, line)) {
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    if (j.contains("finished")) {
      finished = true;
      continue;
    }
    CheckResult c = CheckResult::from_json(j);
    report.results.at(c.name) = c;
  }
  bool survived = !hung && finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (survived) {
    report.results.pass(kSurvives);
  } else {
    std::string what = hung ? "made no progress for " + std::to_string(options.hang_seconds) + " s"
                       : WIFSIGNALED(status) ? "crashed (" + signal_name(WTERMSIG(status)) + ")"
                       : finished            ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                             : "ended (status " + std::to_string(WEXITSTATUS(status)) + ") before it reported";
    Finding f{what + " while " + std::string(progress.step, strnlen(progress.step, sizeof progress.step))};
    f.frame = progress.frame;
    if (progress.frame >= 0) f.inputs = actions_json(progress.actions, progress.action_count);
    report.results.fail(kSurvives, std::move(f));
  }
  munmap(shared, sizeof(Progress));
  report.seconds = std::chrono::duration<double>(steady::now() - started).count();
  return report;
}

std::string reproducer(const ModuleReport& m, const Options& o) {
  return o.program + " validate " + m.path + " --level " + std::to_string(o.level) + " --seed " + std::to_string(o.seed);
}

void order(ModuleReport& m) {
  Results ordered;
  for (const char* name : kAllChecks) ordered.at(name) = m.results.at(name);
  m.results = ordered;
}

void print(const ModuleReport& m, const Options& o, std::ostream& out) {
  char head[256];
  std::snprintf(head, sizeof head, "%s: %s in %.1f s (seed %llu, level %d, %lld frames)\n", m.name.c_str(),
                m.ok() ? "PASS" : "FAIL", m.seconds, static_cast<unsigned long long>(o.seed), o.level,
                static_cast<long long>(frames_at_level(o.level)));
  out << head;
  for (const CheckResult& c : m.results.all()) {
    if (c.failures > 0) {
      out << "  FAIL  " << c.name << ": " << c.first->message;
      if (c.first->frame >= 0) out << " [frame " << c.first->frame << "]";
      if (c.failures > 1) out << " (" << c.failures << " failures)";
      out << "\n        inputs: " << (c.first->inputs.is_null() ? "none" : c.first->inputs.dump()) << "\n";
      out << "        reproduce: " << reproducer(m, o) << "\n";
    } else if (c.run) {
      out << "  pass  " << c.name << (c.note.empty() ? "" : ": " + c.note) << "\n";
    } else {
      out << "  ----  " << c.name << ": " << (c.note.empty() ? "not run" : c.note) << "\n";
    }
  }
}

json report_json(const ModuleReport& m, const Options& o) {
  json checks = json::array();
  for (const CheckResult& c : m.results.all()) checks.push_back(c.to_json());
  return {{"module", m.name},    {"path", m.path},     {"ok", m.ok()},
          {"seconds", m.seconds}, {"checks", checks},   {"reproduce", reproducer(m, o)}};
}

// Ends the run with the signal that stopped it, as the default action would have.
void end_stopped() {
  if (g_stop == 0) return;
  signal(g_stop, SIG_DFL);
  raise(g_stop);
  _exit(128 + g_stop);
}

}  // namespace

int64_t frames_at_level(int level) { return kFrames[std::clamp(level, 1, 10) - 1]; }

int rounds_at_level(int level) { return std::clamp(level, 1, 10); }

int run(const std::vector<std::string>& modules, const Options& options, std::ostream& out) {
  // A shared state block of the run's own, apart from any panel running on this machine.
  std::string block = options.block_name.empty() ? "zt84-validate-" + std::to_string(getpid()) : options.block_name;
  setenv("ZT84_BLOCK_NAME", block.c_str(), 1);
  struct sigaction action {};
  action.sa_handler = &stop;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
  bool ok = true;
  json all = json::array();
  for (const std::string& path : modules) {
    end_stopped();
    ModuleReport m = validate_isolated(path, options);
    end_stopped();
    order(m);
    print(m, options, out);
    out.flush();
    ok = ok && m.ok();
    all.push_back(report_json(m, options));
  }
  out << (ok ? "validate: every module passed" : "validate: FAILED") << " (" << modules.size() << " module"
      << (modules.size() == 1 ? "" : "s") << ", seed " << options.seed << ", level " << options.level << ")\n";
  if (!options.json_path.empty()) {
    json doc = {{"ok", ok}, {"seed", options.seed}, {"level", options.level},
                {"frames", frames_at_level(options.level)}, {"modules", all}};
    try {
      write_file(options.json_path, doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
    } catch (const OutputError& e) {
      std::cerr << "panelhost: " << e.what() << "\n";
      return 2;
    }
  }
  return ok ? 0 : 1;
}

}  // namespace panelhost::validate
