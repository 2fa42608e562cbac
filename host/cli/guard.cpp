// The program's guard process: the command runs in a child, and what it leaves is removed after.

#include "guard.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "zt84/platform.h"

namespace panelhost::cli {
namespace {

volatile sig_atomic_t g_child = 0;

void pass_on(int signal) {
  if (g_child > 0) kill(static_cast<pid_t>(g_child), signal);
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
  zt::platform::remove_unused_block();
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
    return 128 + WTERMSIG(status);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

}  // namespace panelhost::cli
