// Signals to panelhost: a request to stop (INT, TERM, HUP) ends a stand-in flight as its end
// would, with its pictures and dump; USR1 writes a flight's dump and is ignored where there is
// none; the guard killed outright leaves its command to end and remove the shared block.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gauge_test.h"
#include "panelhost_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block = "zt84-signals-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = fs::temp_directory_path() / block;
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (pid > 0) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir);
    fs::remove(fs::path("/dev/shm") / block);
  }

  // Starts panelhost in a process group of its own, its stdin a pipe kept open (stdin_fd).
  void start(std::vector<std::string> arguments) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    arguments.insert(arguments.begin(), ZT84_PANELHOST);
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      dup2(fds[0], 0);
      close(fds[1]);
      int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      dup2(out, 1);
      setenv("ZT84_BLOCK_NAME", block.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      std::vector<char*> argv;
      for (std::string& a : arguments) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[0]);
    stdin_fd = fds[1];
  }

  // A signal to one process, never to -1 or 0 (every process, or the test's own group).
  static void send(pid_t to, int signal) {
    if (to > 0) kill(to, signal);
  }

  // Until `what` holds, within a minute.
  static bool until(const std::function<bool()>& what) {
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms))
      if (what()) return true;
    return false;
  }
  bool block_exists() const { return fs::exists(fs::path("/dev/shm") / block); }
  // Until the command has its block and has loaded its gauges (the flight says it flies).
  bool running() {
    return until([&] { return block_exists(); }) && (std::this_thread::sleep_for(1500ms), true);
  }
  int wait_exit() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    if (stdin_fd >= 0) close(stdin_fd);
    stdin_fd = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string err() const {
    std::stringstream s;
    s << std::ifstream(dir / "err").rdbuf();
    return s.str();
  }
  // The command's process: the guard's only child.
  pid_t command_process() const { return zt84test::child_of(pid); }

  std::string block;
  fs::path dir;
  pid_t pid = -1;
  int stdin_fd = -1;
};

// INT, TERM and HUP end a stand-in flight as its end would, in every command that flies: its
// pictures and its dump are written.
TEST_F(SignalsTest, AStopRequestEndsAFlightWithItsPicturesAndDump) {
  const std::string out = dir.string(), dump = (dir / "dump.json").string();
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<const char*> outputs;
  } cases[] = {
      {"fly", {"fly", "--headless", "--seconds", "86400", "--out", out, "--dump", dump}, {"panel.png", "flight.png", "dump.json"}},
      {"serve", {"serve", "--port", "0", "--seconds", "86400", "--out", out, "--dump", dump}, {"panel.png", "dump.json"}},
  };
  for (const auto& c : cases)
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.what) + " " + strsignal(signal));
      for (const char* f : {"panel.png", "flight.png", "dump.json"}) fs::remove(dir / f);
      start(c.arguments);
      ASSERT_TRUE(running()) << err();
      send(pid, signal);
      EXPECT_EQ(wait_exit(), 0) << err();
      for (const char* f : c.outputs) EXPECT_TRUE(fs::exists(dir / f)) << f << "\n" << err();
      EXPECT_FALSE(block_exists());
    }
}

// USR1 writes a flight's dump at once and the flight goes on; a command without one ignores it.
TEST_F(SignalsTest, Usr1WritesAFlightsDumpAndIsIgnoredElsewhere) {
  start({"fly", "--headless", "--seconds", "86400", "--out", dir.string(), "--dump", (dir / "dump.json").string()});
  ASSERT_TRUE(running()) << err();
  send(pid, SIGUSR1);
  EXPECT_TRUE(until([&] { return fs::exists(dir / "dump.json"); })) << err();
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the flight ended";
  send(pid, SIGTERM);
  EXPECT_EQ(wait_exit(), 0) << err();

  start({"validate", zt84test::module_path("climbrate"), "--level", "1", "--seed", "1"});
  pid_t command = -1;
  ASSERT_TRUE(until([&] { return (command = command_process()) > 0; }));
  std::this_thread::sleep_for(200ms);
  // A pid of the command's, never -1 or 0: those would signal every process, or the test's group.
  send(pid, SIGUSR1);
  send(command, SIGUSR1);
  EXPECT_EQ(wait_exit(), 0) << err();
}

// The guard killed outright: its command notices, ends as a stop request would and removes the
// block (a flight writes its outputs too).
TEST_F(SignalsTest, TheGuardsDeathLeavesNoBlock) {
  const std::string module = zt84test::module_path("climbrate");
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string script;  // written to the command's stdin, which stays open
  } cases[] = {
      {"probe", {"probe", "-"}, "load " + module + "\nframe\n"},
      {"fly", {"fly", "--headless", "--seconds", "86400", "--out", dir.string()}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "panel.png");
    start(c.arguments);
    ASSERT_EQ(write(stdin_fd, c.script.data(), c.script.size()), static_cast<ssize_t>(c.script.size()));
    ASSERT_TRUE(running()) << err();
    pid_t command = command_process();
    ASSERT_GT(command, 0);
    send(pid, SIGKILL);
    wait_exit();
    EXPECT_TRUE(until([&] { return !zt84test::alive(command); })) << "the command goes on";
    EXPECT_FALSE(block_exists());
    if (std::string(c.what) == "fly") {
      EXPECT_TRUE(fs::exists(dir / "panel.png"));
    }
  }
}

}  // namespace
