// The program's guard process: the command runs in a child, and what it leaves is removed after.

#include "guard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "panelhost/activity.h"
#include "zt84/platform.h"

namespace panelhost::cli {
namespace {

volatile sig_atomic_t g_child = 0;

// The signals that ask the program to stop.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// How long a command asked to stop may take to end on its own before the signal's own action.
constexpr unsigned kStopGraceSeconds = 5;

void pass_on(int signal) {
  if (g_child > 0) kill(static_cast<pid_t>(g_child), signal);
}

// In the command's process: remember the request and let the command end in its own time (its
// hosts unmapping the block as they go), ended by the alarm's default action if it does not.
// A second request, or the grace's end, ends it at once.
void stop_now(int) {
  int stop = stop_requested();
  signal(stop, SIG_DFL);
  raise(stop);
}
void stop_command(int signal) {
  if (stop_requested() != 0) stop_now(signal);
  request_stop(signal);
  ::signal(SIGALRM, &stop_now);
  alarm(kStopGraceSeconds);
}

bool block_named() {
  int fd = shm_open((std::string("/") + zt::platform::block_name()).c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Removes the block the command leaves. A command stopped by a signal may leave a process of its
// own behind for a moment (a validator's child, killed with it) that still holds the block: wait
// for it, up to a second.
void remove_block_left(bool stopped) {
  for (int wait = 0; !zt::platform::remove_unused_block() && stopped && wait < 40 && block_named(); ++wait)
    usleep(25000);
}

// What the guard and the command's process share: whether the command finished, what it was
// doing, and its calls into modules.
struct Shared {
  volatile sig_atomic_t finished = 0;
  char activity[512] = {};
  ModuleCalls calls;
};

// The signals of a crash (a module's fault, an abort), as opposed to a request to stop or a kill.
bool crash_signal(int s) {
  return s == SIGSEGV || s == SIGBUS || s == SIGILL || s == SIGFPE || s == SIGABRT || s == SIGSYS || s == SIGTRAP;
}

std::string signal_text(int s) {
  const char* abbrev = sigabbrev_np(s);
  const char* description = sigdescr_np(s);
  std::string text = abbrev != nullptr ? std::string("SIG") + abbrev : "signal " + std::to_string(s);
  if (description != nullptr) text += std::string(": ") + description;
  return text;
}

// Who was running when the command's process ended: the module whose code it was in, and the step
// it was at ("loading PATH" names the module whose load-time code ran, and is said alone).
std::string where(const Shared& shared) {
  std::string step(shared.activity, strnlen(shared.activity, sizeof shared.activity));
  std::string module(shared.calls.module, strnlen(shared.calls.module, sizeof shared.calls.module));
  std::string text;
  if (shared.calls.depth.load() > 0 && !module.empty() && step.rfind("loading ", 0) != 0) text = " in module " + module;
  if (!step.empty()) text += " while " + step;
  return text;
}

// The command's process.
[[noreturn]] void run_command(const std::function<int()>& command, pid_t guard, Shared* shared) {
  // The guard killed outright passes nothing on: the parent's death asks the command to stop, so
  // that it still removes what it holds.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != guard) std::exit(2);
  struct sigaction action {};
  action.sa_handler = &stop_command;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
  // SIGUSR1 asks `fly` for its dump; every other command has nothing to write.
  signal(SIGUSR1, SIG_IGN);
  if (shared != nullptr) {
    set_activity_buffer(shared->activity, sizeof shared->activity);
    set_module_calls(&shared->calls);
  }
  note_activity("starting");
  int status = command();
  std::cout.flush();
  std::cerr.flush();
  if (shared != nullptr) shared->finished = 1;
  std::exit(status);
}

}  // namespace

int run_guarded(const std::function<int()>& command, int hang_seconds) {
  std::cout.flush();
  std::cerr.flush();
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  Shared* shared = memory == MAP_FAILED ? nullptr : new (memory) Shared();
  pid_t guard = getpid();
  pid_t child = fork();
  if (child < 0) return command();  // no guard to be had: run unguarded
  if (child == 0) run_command(command, guard, shared);
  g_child = child;
  struct sigaction action {};
  action.sa_handler = &pass_on;
  sigemptyset(&action.sa_mask);
  // SIGUSR1 too: `fly` writes its dump on it.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) sigaction(s, &action, nullptr);
  int status = 0;
  bool hung = false;
  if (hang_seconds > 0 && shared != nullptr) {
    // The watchdog: a module's code that has not returned for hang_seconds (the count of calls
    // standing still while one is under way) is stopped.
    using steady = std::chrono::steady_clock;
    uint32_t count = shared->calls.count.load();
    auto since = steady::now();
    for (;;) {
      pid_t r = waitpid(child, &status, WNOHANG);
      if (r == child || (r < 0 && errno != EINTR)) break;
      usleep(100000);
      const uint32_t now_count = shared->calls.count.load();
      if (now_count != count || shared->calls.depth.load() == 0) {
        count = now_count;
        since = steady::now();
      } else if (steady::now() - since >= std::chrono::seconds(hang_seconds)) {
        hung = true;
        std::cerr << "panelhost: stopped: the command made no progress for " << hang_seconds << " s" << where(*shared)
                  << " (a module that does not return)\n";
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
    }
  } else {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  remove_block_left(WIFSIGNALED(status));
  if (hung) {
    munmap(shared, sizeof(Shared));
    return 2;
  }
  if (WIFSIGNALED(status) && crash_signal(WTERMSIG(status)) && shared != nullptr && !shared->finished) {
    // A crash in a module's code (or the host's) is said, naming the module and the signal.
    std::cerr << "panelhost: the command crashed (" << signal_text(WTERMSIG(status)) << ")" << where(*shared) << "\n";
    munmap(shared, sizeof(Shared));
    return 2;
  }
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
    return 128 + WTERMSIG(status);
  }
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
  // A process that ended without finishing its command (a module's own code ended it) failed,
  // whatever status it gave.
  if (shared != nullptr && !shared->finished) {
    std::cerr << "panelhost: the command ended before it finished (exit status " << code << ")" << where(*shared) << "\n";
    code = 2;
  }
  if (shared != nullptr) munmap(shared, sizeof(Shared));
  return code;
}

}  // namespace panelhost::cli
