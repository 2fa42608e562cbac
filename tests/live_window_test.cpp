// The live panel in a real SDL window on a virtual display (Xvfb): a click pushed through SDL's
// event queue reaches the gauge under it, closing the window ends the run cleanly, and what the
// window shows is kept up to date by the changed rectangles alone.

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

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

// The window's pixels as the X server has them, 0x00RRGGBB (empty when they cannot be read);
// in live_window_pixels.cpp, away from the X headers' macros.
std::vector<uint32_t> window_pixels(uint32_t window_id, int w, int h);

namespace {

// A virtual X display for the test's life, on a display number that Xvfb chooses itself. It never
// resets: a server that resets when its last client goes (SDL's first look at the display opens
// and closes a connection) writes its display number to the closed pipe again and ends.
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
      execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset",
            (char*)nullptr);
      _exit(127);
    }
    close(fds[1]);
    // The display number, up to its newline, once the server is ready.
    std::string number;
    char c;
    while (pid_ > 0 && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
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

// A key pressed in the window, as SDL would report it.
void push_key(uint32_t window_id, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = window_id;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Each test flies in a window on a virtual display of its own.
class LiveWindow : public testing::Test {
 protected:
  void SetUp() override {
    zt84test::use_private_block();
    if (display_.name().empty()) GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
    setenv("DISPLAY", display_.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }

  // Flies the session in the window with the hook; its exit status (0: the window was opened and
  // the run ended), with what it printed in `printed_`.
  int fly(panelhost::fly::Session& session, const panelhost::fly::FlyOptions& o, const panelhost::live::FrameHook& hook) {
    testing::internal::CaptureStdout();
    int status;
    {
      WindowAllocations unchecked;
      status = panelhost::live::fly_live(session, o, &hook);
    }
    printed_ = testing::internal::GetCapturedStdout();
    return status;
  }

  VirtualDisplay display_;
  std::string printed_;
};

TEST_F(LiveWindow, ClickThroughSdlReachesTheGauge) {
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
  hook.after_frame = [&](const panelhost::live::Frame& f) {
    const long frame = f.number;
    if (frame == 2) {
      // The gauge is 240 wide for its 120: window point (40 + 20, 30 + 20) is its pixel (10, 10),
      // inside the area that sends key event 0x10001 on a press.
      auto [x, y] = f.to_window(0, 60, 50);
      for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
          e.motion.windowID = f.window_id;
          e.motion.x = x;
          e.motion.y = y;
        } else {
          e.button.windowID = f.window_id;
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
  ASSERT_EQ(fly(session, o, hook), 0) << "the window could not be opened on " << display_.name();
  EXPECT_TRUE(clicked) << "the click did not reach the gauge";
  EXPECT_EQ(closed_at, 4);
  EXPECT_NE(printed_.find("frame time: median"), std::string::npos) << printed_;
  EXPECT_GT(session.time(), 0.0) << "the simulator ran";
  EXPECT_EQ(session.sim->unknown_events(), std::vector<uint32_t>{0x10001}) << "the stand-in saw the event too";
  std::filesystem::remove_all(dir);
}

// A window with visible=0 starts closed; Shift+1..9 open and close the windows in the order of
// [Window Titles], as the simulator's keys do.
TEST_F(LiveWindow, ShiftDigitsOpenAndCloseWindowsInTitleOrder) {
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

  auto shift_digit = [](uint32_t window_id, SDL_Keycode digit) { push_key(window_id, digit, KMOD_LSHIFT); };
  // What each frame shows: whether each window has a place in the view.
  std::vector<std::pair<bool, bool>> shown;
  panelhost::live::FrameHook hook;
  hook.after_frame = [&](const panelhost::live::Frame& f) {
    shown.emplace_back(f.to_window(0, 1, 1).first >= 0, f.to_window(1, 1, 1).first >= 0);
    if (f.number == 1) shift_digit(f.window_id, SDLK_1);  // Radios, the first title: opens
    if (f.number == 2) shift_digit(f.window_id, SDLK_2);  // Main: closes
    if (f.number == 3) shift_digit(f.window_id, SDLK_1);  // Radios: closes
    if (f.number == 4) shift_digit(f.window_id, SDLK_9);  // no ninth window: nothing
    return f.number < 5;
  };
  ASSERT_EQ(fly(session, o, hook), 0) << "the window could not be opened on " << display_.name();
  const std::vector<std::pair<bool, bool>> expected = {
      {true, false}, {true, false}, {true, true}, {false, true}, {false, false}, {false, false}};
  EXPECT_EQ(shown, expected);
  std::filesystem::remove_all(dir);
}

// A picture compared with another: the pixels that differ, and the first of them.
std::string differences(const panelhost::Canvas& a, std::span<const uint32_t> b, uint32_t mask) {
  long differ = 0, first = -1;
  for (std::size_t i = 0; i < a.pixels.size() && i < b.size(); ++i)
    if ((a.pixels[i] & mask) != (b[i] & mask) && differ++ == 0) first = static_cast<long>(i);
  if (a.pixels.size() != b.size()) return "sizes differ";
  if (differ == 0) return "";
  return std::to_string(differ) + " pixels, the first at (" + std::to_string(first % a.width) + ", " +
         std::to_string(first / a.width) + ")";
}

// The window keeps its pixels up to date rectangle by rectangle. At each check the flight is
// paused; what the host keeps must be what the X server shows, and what drawing the whole window
// again (as on an expose) gives.
TEST_F(LiveWindow, ChangedRectanglesAddUpToTheWholeWindow) {
  panelhost::fly::FlyOptions o;
  o.panel = ZT84_PANEL_CFG;  // the shipped panel, scaled down to the 1280 x 800 screen
  o.gauge_dir = ZT84_MODULE_DIR;
  panelhost::fly::Session session(o, nullptr);

  struct Check {
    const char* after;
    long at;     // the frame whose pixels are checked (paused since a few frames)
    int width;   // the window's then (0: as it opened)
    panelhost::Canvas kept, whole;
    std::vector<uint32_t> on_server;
  };
  Check checks[] = {
      {"gauges changing under the keys' help (F1), laid over the panel", 45, 0, {}, {}, {}},
      {"the keys' help gone: the panel under it drawn again", 50, 0, {}, {}, {}},
      {"the window made smaller, and gauges changing in it", 75, 900, {}, {}, {}},
  };
  // Frame: the key pressed after it (P pauses and goes on).
  const std::pair<long, SDL_Keycode> keys[] = {{10, SDLK_F1}, {40, SDLK_p}, {47, SDLK_F1}, {55, SDLK_p}, {70, SDLK_p}};
  constexpr long kResizedAt = 53;
  panelhost::live::FrameHook hook;
  hook.unpaced = true;
  hook.after_frame = [&](const panelhost::live::Frame& f) {
    for (const auto& [at, key] : keys)
      if (f.number == at) push_key(f.window_id, key);
    if (f.number == kResizedAt) SDL_SetWindowSize(SDL_GetWindowFromID(f.window_id), 900, 420);
    for (Check& c : checks) {
      if (f.number == c.at) {
        c.kept = f.screen;
        c.on_server = window_pixels(f.window_id, c.kept.width, c.kept.height);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = f.window_id;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      }
      if (f.number == c.at + 1) c.whole = f.screen;
    }
    return f.number <= 76;
  };
  ASSERT_EQ(fly(session, o, hook), 0) << "the window could not be opened on " << display_.name();
  for (const Check& c : checks) {
    SCOPED_TRACE(c.after);
    ASSERT_GT(c.kept.width, 0);
    if (c.width > 0) {
      EXPECT_EQ(c.kept.width, c.width);
    }
    EXPECT_EQ(differences(c.kept, c.whole.pixels, 0xFFFFFFFFu), "") << "kept pixels differ from a whole redraw";
    EXPECT_EQ(differences(c.kept, c.on_server, 0xFFFFFFu), "") << "the server's pixels differ from the kept ones";
  }
}

}  // namespace
