// panelhost against hostile inputs and faulty modules, as a campaign of them found it failing: a
// panel with no window to draw, files without end and layouts without bound, a file-size limit, a
// module stuck in its update routine under SIGTERM, a module that starts a process of its own
// under the validator, modules that abort, fault or never return in every command that loads them,
// and a gallery with a module refused at load.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gauge_test.h"
#include "panelhost_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zt84test::Outcome;

class HostileInputsTest : public ::testing::Test {
 protected:
  void SetUp() override { zt84test::use_private_block(); }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  Outcome panelhost(const std::string& arguments) { return zt84test::run_panelhost(arguments, dir, dir); }
  // The same through the shell, with what goes before the program ("ulimit -f 1;", "X=1").
  Outcome shell(const std::string& before, const std::string& arguments) {
    return zt84test::run_panelhost(arguments, dir, dir, before);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static bool block_object_exists() { return fs::exists(fs::path("/dev/shm") / std::getenv("ZT84_BLOCK_NAME")); }

  zt84test::TempDir temp{"hostile-inputs"};
  const fs::path& dir = temp.path();
  pid_t pid = -1;
};

// ---- 1: a panel without a window that can be drawn -------------------------------------------------

TEST_F(HostileInputsTest, APanelWithNoDrawableWindowIsRefusedNotCrashed) {
  write("none.cfg", "[Window Titles]\nWindow00=Main\n[Window00]\nfile=missing.bmp\n");
  write("two.cfg",
        "[Window Titles]\nWindow00=Main\nWindow01=Gone\n[Window00]\nsize_mm=100,100\n[Window01]\nident=GONE\n"
        "file=missing.bmp\n");
  const struct {
    std::string arguments, message;
  } cases[] = {
      {"fly --headless --panel none.cfg --seconds 1 --out out", "none.cfg:3: no window of the layout can be drawn"},
      {"fly --headless --panel two.cfg --window GONE --seconds 1 --out out",
       "two.cfg:6: no window chosen with --window can be drawn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome r = panelhost(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    EXPECT_TRUE(has(r.err, "missing.bmp: no such file")) << r.err;
  }
  // The drawable window of the same layout flies.
  Outcome r = panelhost("fly --headless --panel two.cfg --seconds 1 --out out");
  EXPECT_EQ(r.status, 0) << r.err;
  // describe says so too.
  r = panelhost("describe none.cfg");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "none.cfg:3: [Main] has no size_mm and no day background file to take its size from")) << r.err;
  EXPECT_TRUE(has(r.err, "none.cfg:3: no window of the layout can be drawn")) << r.err;
  r = panelhost("describe two.cfg");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "two.cfg:6: [Gone] has no size_mm")) << r.err;
}

// ---- 2: files without end, windows and layouts without bound ---------------------------------------

TEST_F(HostileInputsTest, ScriptsAreReadWithinBounds) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string before, arguments, message;
  } cases[] = {
      {"", "probe /dev/zero", "cannot read /dev/zero: it is not a regular file"},
      {"", "probe fifo", "cannot read fifo: it is not a regular file"},
      {"", "probe - < /dev/zero", "-:1: the line is longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome r = shell(c.before, c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
  }
}

TEST_F(HostileInputsTest, LayoutsAreBoundedWhateverGivesTheirSize) {
  // Eight windows of a screen each, in a file of a few hundred bytes.
  std::string eight = "[Window Titles]\n";
  for (int i = 0; i < 8; ++i) eight += "Window0" + std::to_string(i) + "=W" + std::to_string(i) + "\n";
  for (int i = 0; i < 8; ++i) eight += "[Window0" + std::to_string(i) + "]\nsize_mm=8192,8192\n";
  write("eight.cfg", eight);
  Outcome r = panelhost("describe eight.cfg");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "eight.cfg:13: size_mm 8192,8192: the windows side by side come to 16384 x 8192 pixels")) << r.err;

  // A window without size_mm takes its background's size, within a screen's too: a background of
  // 8193 x 1 is not drawn at that size.
  std::string bmp = "BM";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const uint32_t stride = (8193 * 3 + 3) & ~3u;
  put32(14 + 40 + stride);
  put32(0);
  put32(14 + 40);
  put32(40);
  put32(8193);
  put32(1);
  bmp += std::string("\x01\x00\x18\x00", 4);
  for (int i = 0; i < 6; ++i) put32(0);
  bmp += std::string(stride, '\x40');
  write("wide.bmp", bmp);
  write("wide.cfg", "[Window Titles]\nWindow00=Wide\nWindow01=Small\n[Window00]\nfile=wide.bmp\n[Window01]\nsize_mm=50,50\n");
  r = panelhost("fly --headless --panel wide.cfg --seconds 1 --out out --dump dump.json");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "wide.cfg:5: the day background is 8193 x 1, larger than a screen (8192 a side)")) << r.err;
  r = panelhost("fly --headless --panel wide.cfg --window Wide --seconds 1 --out out");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "no window chosen with --window can be drawn")) << r.err;
}

// ---- 3: signals and limits -------------------------------------------------------------------------

// Under a file-size limit the write fails with the file's name and the system's reason, and no
// temporary file is left.
TEST_F(HostileInputsTest, AFileSizeLimitIsAWriteErrorNamingTheFile) {
  Outcome r = shell("ulimit -f 1;", "render " + zt84test::module_path("climbrate") + " -o out.png");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "cannot write out.png: File too large")) << r.err;
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_FALSE(has(entry.path().filename().string(), ".tmp-")) << entry.path();
  EXPECT_FALSE(fs::exists(dir / "out.png"));
}

// A flight whose module never returns from its update routine still ends on one SIGTERM, and the
// shared block goes with it.
TEST_F(HostileInputsTest, OneTermEndsAFlightHeldByAModule) {
  fs::create_directories(dir / "gauges");
  fs::copy_file(zt84test::test_module_path("hostile_stuck"), dir / "gauges" / "hostile_stuck.gau");
  write("panel.cfg", "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=100,100\n"
                     "gauge00=hostile_stuck!Hostile Module, 0, 0\n");
  pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(ZT84_PANELHOST, ZT84_PANELHOST, "fly", "--headless", "--panel", "panel.cfg", "--gauges", "gauges", "--out", "out",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Until the module holds the flight: its block is there.
  for (auto until = std::chrono::steady_clock::now() + 120s; !block_object_exists() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(block_object_exists());
  std::this_thread::sleep_for(200ms);
  kill(pid, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (auto until = std::chrono::steady_clock::now() + 60s; ended == 0 && std::chrono::steady_clock::now() < until;) {
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(ended, pid) << "the flight did not end on one SIGTERM";
  pid = -1;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_FALSE(block_object_exists());
}

// A module that starts a process of its own does not hold the validator up, and that process ends
// with the module's.
TEST_F(HostileInputsTest, TheValidatorEndsWhatAModuleStarted) {
  const fs::path strays = dir / "strays";
  Outcome r = shell("ZT84_TEST_STRAY_FILE='" + strays.string() + "'",
                    "validate " + zt84test::test_module_path("hostile_fork") + " --level 1 --seed 1");
  EXPECT_FALSE(has(r.out, "made no progress")) << r.out;
  EXPECT_TRUE(has(r.out, "hostile_fork.gau")) << r.out;
  std::ifstream in(strays);
  int stray = 0, seen = 0;
  while (in >> stray) {
    ++seen;
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      gone = !zt84test::alive(stray);
      if (!gone) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone) << "process " << stray << " that the module started still runs";
  }
  EXPECT_GT(seen, 0);
}

// ---- 4: modules that crash or never return ---------------------------------------------------------

TEST_F(HostileInputsTest, AModuleThatCrashesIsSaidWithTheSignal) {
  const std::string abort_module = zt84test::test_module_path("hostile_abort");
  const std::string fault_module = zt84test::test_module_path("hostile_fault");
#if defined(__SANITIZE_ADDRESS__)
  const std::string fault = "the command ended before it finished (exit status 1) while loading " + fault_module;
#else
  const std::string fault = "the command crashed (SIGSEGV: Segmentation fault) while loading " + fault_module;
#endif
  const std::string aborted = "the command crashed (SIGABRT: Aborted) while loading " + abort_module;
  write("abort.probe", "load " + abort_module + "\n");
  write("fault.probe", "load " + fault_module + "\n");
  write("midframe.probe", "load " + zt84test::test_module_path("misbehave") + "\nvar 950 1\nframe\n");
  const struct {
    std::string arguments, message;
  } cases[] = {
      {"describe " + abort_module, aborted},
      {"state " + abort_module, aborted},
      {"render " + abort_module + " -o out.png", aborted},
      {"bitmaps " + abort_module, aborted},
      {"probe abort.probe", aborted},
      {"describe " + fault_module, fault},
      {"state " + fault_module, fault},
      {"render " + fault_module + " -o out.png", fault},
      {"bitmaps " + fault_module, fault},
      {"probe fault.probe", fault},
      {"probe midframe.probe", "the command crashed (SIGABRT: Aborted) in module misbehave while running panelhost probe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome r = panelhost(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    EXPECT_FALSE(block_object_exists());
  }
  // A flight too.
  fs::create_directories(dir / "gauges");
  fs::copy_file(abort_module, dir / "gauges" / "hostile_abort.gau");
  write("panel.cfg", "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=100,100\n"
                     "gauge00=hostile_abort!Hostile Module, 0, 0\n");
  Outcome r = panelhost("fly --headless --panel panel.cfg --gauges gauges --seconds 1 --out out");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "the command crashed (SIGABRT: Aborted) while loading")) << r.err;
}

// describe, probe, state, render and bitmaps stop a module that does not return (after
// ZT84_MODULE_TIMEOUT seconds, 30 unless set), saying which.
TEST_F(HostileInputsTest, AModuleThatNeverReturnsIsStopped) {
  const std::string hang = zt84test::test_module_path("hostile_hang");
  write("hang.probe", "load " + zt84test::test_module_path("misbehave") + "\nvar 950 2\nframe\n");
  const std::string at_load = "stopped: the command made no progress for 1 s while loading " + hang;
  const struct {
    std::string arguments, message;
  } cases[] = {
      {"describe " + hang, at_load},
      {"state " + hang, at_load},
      {"render " + hang + " -o out.png", at_load},
      {"bitmaps " + hang, at_load},
      {"probe hang.probe", "stopped: the command made no progress for 1 s in module misbehave while running panelhost probe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome r = shell("ZT84_MODULE_TIMEOUT=1", c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    EXPECT_FALSE(block_object_exists());
  }
  Outcome r = shell("ZT84_MODULE_TIMEOUT=0", "describe " + hang);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "ZT84_MODULE_TIMEOUT '0' is not a number of seconds from 1 to 3600")) << r.err;
}

// The gallery fails (status 1) when a module is refused at load, as its help says, and draws the
// rest; the refused one's empty picture is passed between its processes without a fault.
TEST_F(HostileInputsTest, TheGalleryFailsWhenAModuleIsRefused) {
  fs::create_directories(dir / "gauges");
  fs::create_directories(dir / "inputs");
  fs::copy_file(zt84test::module_path("climbrate"), dir / "gauges" / "climbrate.gau");
  fs::copy_file(zt84test::test_module_path("badversion"), dir / "gauges" / "badversion.gau");
  Outcome r = panelhost("gallery -g gauges -i inputs -o gallery.png");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "badversion.gau")) << r.err;
  EXPECT_TRUE(fs::exists(dir / "gallery.png"));
}

}  // namespace
