// The program's guard process: the command runs in a child, and what it leaves is removed after.

#include "guard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "zt84/platform.h"

namespace panelhost::cli {
namespace {

volatile sig_atomic_t g_child = 0;

void pass_on(int signal) {
  if (g_child > 0) kill(static_cast<pid_t>(g_child), signal);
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

}  // namespace

int run_guarded(const std::function<int()>& command) {
  std::cout.flush();
  std::cerr.flush();
  pid_t guard = getpid();
  pid_t child = fork();
  if (child < 0) return command();  // no guard to be had: run unguarded
  if (child == 0) {
    // The command does not outlive its guard (killed outright, the guard passes nothing on).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != guard) std::exit(2);
    std::exit(command());
  }
  g_child = child;
  struct sigaction action {};
  action.sa_handler = &pass_on;
  sigemptyset(&action.sa_mask);
  // SIGUSR1 too: `fly --feed` writes its dump on it.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) sigaction(s, &action, nullptr);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  remove_block_left(WIFSIGNALED(status));
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
    return 128 + WTERMSIG(status);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

}  // namespace panelhost::cli
