// The live panel in a real SDL window on a virtual display (Xvfb): a click pushed through SDL's
// event queue reaches the gauge under it, and closing the window ends the run cleanly.

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gauge_test.h"
#include "panelhost/live.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The X libraries that SDL loads keep allocations for the process's life and are unloaded at
// the end, so the leak checker cannot even name them: what the window's run allocates is not
// checked for leaks (the rest of the session is, in the other tests).
struct WindowAllocations {
  WindowAllocations() { __lsan_disable(); }
  ~WindowAllocations() { __lsan_enable(); }
};
#else
struct WindowAllocations {
  WindowAllocations() {}  // nothing to do without the leak checker
};
#endif

namespace {

// A virtual X display for the test's life, on a display number that Xvfb chooses itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    const char* xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", (char*)nullptr);
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = pid_ > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;  // the display number, once it is ready
    close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buf, static_cast<size_t>(n - (buf[n - 1] == '\n' ? 1 : 0)));
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(LiveWindow, ClickThroughSdlReachesTheGauge) {
  zt84test::use_private_block();
  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");

  auto dir = std::filesystem::temp_directory_path() / ("zt84-live-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream((dir / "panel.cfg").string()) << "[Window Titles]\nWindow00=Test\nWindow01=Other\n"
                                                  "[Window00]\nsize_mm=300,200\n"
                                                  "gauge00=testpanel!Host Test Panel, 40, 30, 240\n"
                                                  "[Window01]\nsize_mm=100,100\n";
  panelhost::fly::FlyOptions o;
  o.panel = (dir / "panel.cfg").string();
  o.gauge_dir = std::filesystem::path(zt84test::test_module_path("testpanel")).parent_path().string();
  panelhost::fly::Session session(o, nullptr);
  panelhost::Gauge* gauge = session.host.find("testpanel");
  ASSERT_NE(gauge, nullptr);

  bool clicked = false;
  long closed_at = -1;
  panelhost::live::FrameHook hook;
  hook.after_frame = [&](long frame, uint32_t window_id, const panelhost::live::ToWindow& to_window) {
    if (frame == 2) {
      // The gauge is 240 wide for its 120: window point (40 + 20, 30 + 20) is its pixel (10, 10),
      // inside the area that sends key event 0x10001 on a press.
      auto [x, y] = to_window(0, 60, 50);
      for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
          e.motion.windowID = window_id;
          e.motion.x = x;
          e.motion.y = y;
        } else {
          e.button.windowID = window_id;
          e.button.button = SDL_BUTTON_LEFT;
          e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
          e.button.clicks = 1;
          e.button.x = x;
          e.button.y = y;
        }
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      }
    }
    if (frame == 4) {
      for (const auto& [event, value] : gauge->events) clicked = clicked || event == 0x10001;
      SDL_Event quit{};
      quit.type = SDL_QUIT;  // as the window's close button
      SDL_PushEvent(&quit);
      closed_at = frame;
    }
    return frame < 50;  // a safety net: the close must end the run first
  };
  testing::internal::CaptureStdout();
  int status;
  {
    WindowAllocations unchecked;
    status = panelhost::live::fly_live(session, o, &hook);
  }
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << "the window could not be opened on " << display.name();
  EXPECT_TRUE(clicked) << "the click did not reach the gauge";
  EXPECT_EQ(closed_at, 4);
  EXPECT_NE(out.find("frame time: median"), std::string::npos) << out;
  EXPECT_GT(session.time(), 0.0) << "the simulator ran";
  EXPECT_EQ(session.sim->unknown_events(), std::vector<uint32_t>{0x10001}) << "the stand-in saw the event too";
  std::filesystem::remove_all(dir);
}

// A window with visible=0 starts closed; Shift+1..9 open and close the windows in the order of
// [Window Titles], as the simulator's keys do.
TEST(LiveWindow, ShiftDigitsOpenAndCloseWindowsInTitleOrder) {
  zt84test::use_private_block();
  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");

  auto dir = std::filesystem::temp_directory_path() / ("zt84-live-keys-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream((dir / "panel.cfg").string()) << "[Window Titles]\nWindow03=Radios\nWindow00=Main\n"
                                                  "[Window00]\nsize_mm=200,100\n"
                                                  "[Window03]\nsize_mm=100,100\nvisible=0\n";
  panelhost::fly::FlyOptions o;
  o.panel = (dir / "panel.cfg").string();
  o.gauge_dir = std::filesystem::path(zt84test::test_module_path("testpanel")).parent_path().string();
  panelhost::fly::Session session(o, nullptr);
  ASSERT_EQ(session.panel->windows().size(), 2u);  // 0: Window00, 1: Window03

  auto shift_digit = [](uint32_t window_id, SDL_Keycode digit) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window_id;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = digit;
    e.key.keysym.mod = KMOD_LSHIFT;
    EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  // What each frame shows: whether each window has a place in the view.
  std::vector<std::pair<bool, bool>> shown;
  panelhost::live::FrameHook hook;
  hook.after_frame = [&](long frame, uint32_t window_id, const panelhost::live::ToWindow& to_window) {
    shown.emplace_back(to_window(0, 1, 1).first >= 0, to_window(1, 1, 1).first >= 0);
    if (frame == 1) shift_digit(window_id, SDLK_1);  // Radios, the first title: opens
    if (frame == 2) shift_digit(window_id, SDLK_2);  // Main: closes
    if (frame == 3) shift_digit(window_id, SDLK_1);  // Radios: closes
    if (frame == 4) shift_digit(window_id, SDLK_9);  // no ninth window: nothing
    return frame < 5;
  };
  testing::internal::CaptureStdout();
  int status;
  {
    WindowAllocations unchecked;
    status = panelhost::live::fly_live(session, o, &hook);
  }
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << "the window could not be opened on " << display.name();
  const std::vector<std::pair<bool, bool>> expected = {
      {true, false}, {true, false}, {true, true}, {false, true}, {false, false}, {false, false}};
  EXPECT_EQ(shown, expected);
  std::filesystem::remove_all(dir);
}

}  // namespace
