// The live panel window: each panel window is kept as a picture in which only the boxes of the
// gauges redrawn are drawn again; those boxes are scaled once into the window's own pixels (kept
// here too, see screen.h), and only the rectangles they reach are sent to the window system; a
// frame in which nothing changed sends nothing. The mouse goes to the gauge under it (captured
// while the button is held, with repeats at the simulator's rate).

#include "panelhost/live.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "panelhost/box_scaler.h"
#include "panelhost/pointer_info.h"
#include "panelhost/render.h"
#include "panelhost/run_loop.h"
#include "panelhost/scenario.h"
#include "screen.h"

namespace panelhost::live {
namespace {

constexpr double kRepeatDelay = 0.5;  // seconds a button is held before it repeats
constexpr int kGap = 10;
constexpr int kTitle = 22;
constexpr uint32_t kBackground = 0xFF1A1B1Cu;  // around and between the panel windows

// Failure keys the pilot can set from the keyboard.
const std::pair<SDL_Keycode, int32_t> kFailureKeys[] = {{SDLK_F5, zt::failure::electrical},
                                                      {SDLK_F6, zt::failure::avionics},
                                                      {SDLK_F7, zt::failure::static_port},
                                                      {SDLK_F8, zt::failure::nav_receiver}};

struct Pane {
  std::size_t window = 0;
  int x = 0, y = 0;  // in the view's coordinates
};

struct View {
  std::vector<Pane> panes;
  int width = 1, height = 1;
};

// The windows open at start: those the layout marks visible.
std::vector<bool> visible_windows(const panel::Panel& p) {
  std::vector<bool> open;
  for (const auto& w : p.windows()) open.push_back(w.layout.visible);
  return open;
}

// The open windows side by side (solo < 0), or one window alone.
View view_of(const panel::Panel& p, int solo, const std::vector<bool>& open) {
  View v;
  int x = kGap;
  for (std::size_t i = 0; i < p.windows().size(); ++i) {
    const auto& w = p.windows()[i].layout;
    if (solo >= 0 ? static_cast<int>(i) != solo : !open[i]) continue;
    v.panes.push_back({i, x, kGap + kTitle});
    x += w.width + kGap;
    v.height = std::max(v.height, kGap + kTitle + w.height + kGap);
  }
  v.width = std::max(x, 1);
  if (v.panes.empty()) {  // every window closed: room for the status lines
    v.width = 480;
    v.height = 240;
  }
  return v;
}

// A label's picture (a window's title, the status lines), drawn at the screen's scale, and
// where it lies on the screen.
struct Label {
  Canvas picture;
  int x = 0, y = 0;
  SDL_Rect rect() const { return {x, y, picture.width, picture.height}; }
};

// Draws text lines into a label's picture (kept: its room is used again).
void draw_label(Canvas& into, const std::vector<std::string>& lines, double size) {
  int longest = 0;
  for (const auto& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
  into.reset(std::max(1, static_cast<int>(longest * size * 0.72) + 16),
             static_cast<int>(static_cast<double>(lines.size()) * size * 1.3 + 10));
  panel::draw_label(into, 0, 0, lines, size);
}

// A panel window as the live window shows it: its kept picture, drawn at the screen's scale (one
// picture pixel a screen pixel), the picture's place on the screen and the window's title.
struct Shown {
  panel::WindowPicture picture;
  int x = 0, y = 0;
  Label title;
};

SDL_SystemCursor cursor_for(panel::Cursor cursor) {
  switch (cursor) {
    case panel::Cursor::up_down: return SDL_SYSTEM_CURSOR_SIZENS;
    case panel::Cursor::left_right: return SDL_SYSTEM_CURSOR_SIZEWE;
    case panel::Cursor::hand: return SDL_SYSTEM_CURSOR_HAND;
    case panel::Cursor::arrow: break;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

std::string clock_text(double seconds) {
  char t[32];
  int s = static_cast<int>(seconds);
  std::snprintf(t, sizeof t, "%d:%02d", s / 60, s % 60);
  return t;
}

class LiveWindow {
 public:
  LiveWindow(fly::Session& s, SDL_Window* w)
      : s_(s), window_(w), screen_(w), open_(visible_windows(*s.panel)), keyed_(s.panel->title_order()) {
    for (int c = 0; c < SDL_NUM_SYSTEM_CURSORS; ++c) cursors_[c] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(c));
    for (std::size_t i = 0; i < s.panel->windows().size(); ++i) shown_.push_back(std::make_unique<Shown>());
    wanted_.reserve(64);
    status_lines_.reserve(64);
    set_view(-1);
  }
  ~LiveWindow() {
    for (const panel::PanelWindow& w : s_.panel->windows()) panel::size_pictures(w, 1.0);  // the panel's own sizes again
    for (SDL_Cursor* c : cursors_)
      if (c != nullptr) SDL_FreeCursor(c);
  }

  void set_view(int solo) {
    solo_ = solo;
    view_ = view_of(*s_.panel, solo, open_);
    redraw_all();
  }

  // Where a point of a panel window is in SDL window pixels ({-1, -1} for a window not shown).
  std::pair<int, int> to_window(std::size_t window, double x, double y) const {
    for (const Pane& p : view_.panes)
      if (p.window == window)
        return {static_cast<int>(std::lround(off_x_ + (p.x + x) * scale_)),
                static_cast<int>(std::lround(off_y_ + (p.y + y) * scale_))};
    return {-1, -1};
  }

  const Canvas& screen() const { return screen_.pixels(); }

  bool handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_SHOWN)
          redraw_all();
        break;
      case SDL_KEYDOWN:
        return key(e.key.keysym);
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_t) action("switch lamp_test off");
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) press(view_x(e.button.x), view_y(e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && captured_ != nullptr) {
          s_.panel->mouse(*captured_, local_x_(view_x(e.button.x)), local_y_(view_y(e.button.y)), zt::kMouseRelease);
          captured_ = nullptr;
        }
        break;
      case SDL_MOUSEMOTION:
        mouse_x_ = view_x(e.motion.x);
        mouse_y_ = view_y(e.motion.y);
        if (captured_ != nullptr) s_.panel->mouse(*captured_, local_x_(mouse_x_), local_y_(mouse_y_), zt::kMouseMove);
        break;
      default:
        break;
    }
    return true;
  }

  // One period of the simulator's frame: the ticks the speed asks for, with held-button repeats.
  void run_ticks() {
    if (paused_) return;
    ticks_due_ += speed_;
    while (ticks_due_ >= 1.0) {
      ticks_due_ -= 1.0;
      s_.tick();
      if (s_.feed)
        if (auto report = s_.feed->take_report()) std::cerr << "panelhost fly: " << *report << std::endl;
      if (captured_ != nullptr && s_.time() - pressed_at_ >= kRepeatDelay)
        s_.panel->mouse(*captured_, local_x_(mouse_x_), local_y_(mouse_y_), zt::kMouseRepeat);
    }
  }

  // Brings every shown panel window up to date, lays what changed into the screen's pixels and
  // sends those rectangles to the window. Returns false when the window has no surface.
  bool draw() {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    if (whole_ && !lay_out()) return false;
    for (const Pane& p : view_.panes) shown_[p.window]->picture.draw(*s_.panel, s_.panel->windows()[p.window]);
    under_mouse(under_);
    update_status(under_.help);
    update_cursor(under_.cursor);
    if (whole_) {
      compose(screen_.whole());
      whole_ = false;
    } else {
      for (const Pane& p : view_.panes) {
        const Shown& shown = *shown_[p.window];
        for (const Box& a : shown.picture.drawn()) compose({shown.x + a.x, shown.y + a.y, a.w, a.h});
      }
    }
    const auto drawn = clock::now();
    times_.drawing.add(std::chrono::duration<double, std::milli>(drawn - start).count());
    if (const int sent = screen_.present(times_.pixels); sent > 0) {
      ++times_.presents;
      times_.uploads += static_cast<uint64_t>(sent);
    } else if (sent < 0) {
      redraw_all();  // the window system refused them: all of it again, into a new surface
    }
    times_.present.add(std::chrono::duration<double, std::milli>(clock::now() - drawn).count());
    return true;
  }

  // Everything on the screen is drawn again on the next frame: the window was shown, exposed or
  // resized, or the view changed.
  void redraw_all() { whole_ = true; }

  // Where the frames' time went.
  LiveTimes& times() { return times_; }

 private:
  // The view fitted into the window's pixels, centred, at one scale; every panel window placed
  // and its picture drawn whole on the next frame.
  bool lay_out() {
    if (!screen_.fit()) return false;
    const Canvas& c = screen_.pixels();
    scale_ = std::min(static_cast<double>(c.width) / view_.width, static_cast<double>(c.height) / view_.height);
    if (!(scale_ > 0)) scale_ = 1;
    off_x_ = (c.width - view_.width * scale_) / 2;
    off_y_ = (c.height - view_.height * scale_) / 2;
    for (const Pane& p : view_.panes) {
      const auto& layout = s_.panel->windows()[p.window].layout;
      Shown& shown = *shown_[p.window];
      shown.x = static_cast<int>(std::lround(off_x_ + p.x * scale_));
      shown.y = static_cast<int>(std::lround(off_y_ + p.y * scale_));
      shown.picture.set_scale(scale_);  // the gauges drawn at the screen's size: scaled once
      shown.picture.invalidate();
      draw_label(shown.title.picture, {layout.title}, 12 * scale_);
      shown.title.x = shown.x;
      shown.title.y = static_cast<int>(std::lround(off_y_ + (p.y - kTitle + 2) * scale_));
    }
    status_lines_.clear();  // drawn again at this scale
    return true;
  }

  double view_x(int x) const { return (x - off_x_) / scale_; }
  double view_y(int y) const { return (y - off_y_) / scale_; }
  double local_x_(double x) const { return x - pane_of_capture_.x; }
  double local_y_(double y) const { return y - pane_of_capture_.y; }

  const Pane* pane_at(double x, double y) const {
    for (const Pane& p : view_.panes) {
      const auto& w = s_.panel->windows()[p.window].layout;
      if (x >= p.x && y >= p.y && x < p.x + w.width && y < p.y + w.height) return &p;
    }
    return nullptr;
  }

  void press(double x, double y) {
    const Pane* p = pane_at(x, y);
    if (p == nullptr) return;
    panel::PanelWindow& w = s_.panel->windows()[p->window];
    panel::PlacedGauge* g = s_.panel->gauge_at(w, x - p->x, y - p->y);
    if (g == nullptr) return;
    captured_ = g;
    pane_of_capture_ = *p;
    pressed_at_ = s_.time();
    s_.panel->mouse(*g, x - p->x, y - p->y, zt::kMousePress);
  }

  // The cursor and help text of the area under the mouse.
  void under_mouse(panel::PointerInfo& into) const {
    const Pane* p = pane_at(mouse_x_, mouse_y_);
    if (p == nullptr) {
      into.cursor = panel::Cursor::arrow;
      into.help.clear();
      return;
    }
    panel::pointer_info(*s_.panel, s_.panel->windows()[p->window], mouse_x_ - p->x, mouse_y_ - p->y, into);
  }

  void update_cursor(panel::Cursor cursor) {
    SDL_Cursor* c = cursors_[cursor_for(cursor)];
    if (c != nullptr && c != SDL_GetCursor()) SDL_SetCursor(c);
  }

  // A rectangle of the screen drawn again from what lies there: the background, the panel
  // windows' pictures in their places, their titles and the status lines over them.
  void compose(const SDL_Rect& r) {
    fill(screen_.pixels(), r, kBackground);
    for (const Pane& p : view_.panes) {
      const Shown& shown = *shown_[p.window];
      lay(shown.picture.canvas(), shown.x, shown.y, r);
      lay(shown.title.picture, shown.title.x, shown.title.y, r);
    }
    lay(status_.picture, status_.x, status_.y, r);
    screen_.changed(r);
  }

  // A picture laid over the screen at (x, y), within r.
  void lay(const Canvas& picture, int x, int y, const SDL_Rect& r) {
    layer_.draw(screen_.pixels(), picture, x, y, picture.width, picture.height, r.x, r.y, r.x + r.w, r.y + r.h);
  }

  // The status lines: the clock, the phase, the speed and the whole frame's times (these once a
  // second), the feed's status, the help text under the mouse and, with F1, the keys. Put
  // together in kept room; drawn again only when they changed.
  void update_status(const std::string& help) {
    const int second = static_cast<int>(s_.time());
    if (second != status_second_) {
      status_second_ = second;
      const fly::FrameTimes& whole = times_.whole;
      std::snprintf(frame_text_, sizeof frame_text_, "frame %.2f ms, 99%% %.2f ms, worst %.1f ms", whole.median(),
                    whole.p99(), whole.worst());
    }
    char clock[32];
    std::snprintf(clock, sizeof clock, "%d:%02d", second / 60, second % 60);
    char speed[24] = "";
    if (speed_ != 1.0) std::snprintf(speed, sizeof speed, "  x%g", speed_);
    std::size_t n = 0;
    auto line = [&]() -> std::string& {
      if (wanted_.size() <= n) wanted_.emplace_back();
      return wanted_[n++];
    };
    std::string& first = line();
    first.assign(clock);
    first.append("  ").append(s_.flight->phase()).append(paused_ ? "  PAUSED" : "").append(speed);
    first.append("   ").append(frame_text_).append("   F1: keys");
    if (s_.feed) line() = s_.status();
    if (!help.empty()) line().assign(help);
    if (show_keys_) {
      for (const KeyHelp& k : key_help()) line().assign(k.key).append(": ").append(k.action);
      for (std::size_t k = 0; k < keyed_.size() && k < 9; ++k)
        line()
            .assign("  Shift+")
            .append(1, static_cast<char>('1' + k))
            .append(": ")
            .append(s_.panel->windows()[keyed_[k]].layout.title)
            .append(open_[keyed_[k]] ? " (open)" : " (closed)");
    }
    if (n == status_lines_.size() && std::equal(wanted_.begin(), wanted_.begin() + static_cast<long>(n), status_lines_.begin()))
      return;
    // Kept strings assigned in place: their room is used again.
    status_lines_.resize(n);
    for (std::size_t i = 0; i < n; ++i) status_lines_[i].assign(wanted_[i]);
    const SDL_Rect before = status_.rect();
    draw_label(status_.picture, status_lines_, 11 * scale_);
    status_.x = static_cast<int>(std::lround(off_x_ + 4 * scale_));
    status_.y = static_cast<int>(std::lround(off_y_ + (view_.height - 4) * scale_)) - status_.picture.height;
    if (whole_) return;
    compose(before);
    compose(status_.rect());
  }

  void action(const std::string& a) {
    try {
      sim::run_action(s_.host, *s_.sim, a, "key");
    } catch (const std::exception& e) {
      std::cerr << "panelhost fly: " << e.what() << "\n";
    }
  }

  void heading_bug(int step, double now) {
    if (step == 1) action("event HEADING_BUG_INC");
    else if (step == -1) action("event HEADING_BUG_DEC");
    else action("event HEADING_BUG_SET " + std::to_string(static_cast<int>(std::lround(now)) + step));
  }

  bool key(const SDL_Keysym& k) {
    bool shift = (k.mod & KMOD_SHIFT) != 0;
    const sim::SimState& st = s_.sim->state();
    if (shift && k.sym >= SDLK_1 && k.sym <= SDLK_9) {
      // The simulator's keys: Shift+N opens or closes the N-th window of [Window Titles].
      std::size_t n = static_cast<std::size_t>(k.sym - SDLK_1);
      if (n < keyed_.size()) {
        open_[keyed_[n]] = !open_[keyed_[n]];
        set_view(-1);
      }
      return true;
    }
    switch (k.sym) {
      case SDLK_ESCAPE: return false;
      case SDLK_q: if ((k.mod & KMOD_CTRL) != 0) return false; break;
      case SDLK_TAB: set_view(static_cast<int>((solo_ + 1) % static_cast<int>(s_.panel->windows().size()))); break;
      case SDLK_a:
        std::fill(open_.begin(), open_.end(), true);
        set_view(-1);
        break;
      case SDLK_p: paused_ = !paused_; break;
      case SDLK_EQUALS:
      case SDLK_PLUS:
      case SDLK_KP_PLUS: speed_ = std::min(speed_ * 2, 16.0); break;
      case SDLK_MINUS:
      case SDLK_KP_MINUS: speed_ = std::max(speed_ / 2, 0.25); break;
      case SDLK_t: action("switch lamp_test on"); break;
      case SDLK_l:
        action(shift ? std::string("switch flood_lights ") + (st.flood_lights_on ? "off" : "on")
                     : std::string("switch panel_lights ") + (st.panel_lights_on ? "off" : "on"));
        break;
      case SDLK_b: action(std::string("switch battery ") + (st.battery ? "off" : "on")); break;
      case SDLK_g: action(std::string("switch generator1 ") + (st.generator1 ? "off" : "on")); break;
      // The heading bug turns by key events, answered by the simulator (and sent on to a feed's).
      case SDLK_LEFTBRACKET: heading_bug(shift ? -10 : -1, st.heading_bug); break;
      case SDLK_RIGHTBRACKET: heading_bug(shift ? 10 : 1, st.heading_bug); break;
      case SDLK_F1: show_keys_ = !show_keys_; break;
      default:
        for (const auto& [sym, failure] : kFailureKeys)
          if (k.sym == sym) s_.set_failure(failure, !s_.failure(failure));
        break;
    }
    return true;
  }

  fly::Session& s_;
  SDL_Window* window_;
  Screen screen_;
  View view_;
  int solo_ = -1;
  std::vector<bool> open_;           // per window: open (shown side by side with the others open)
  std::vector<std::size_t> keyed_;   // the windows in the order of [Window Titles]: Shift+1, Shift+2, ...
  std::vector<std::unique_ptr<Shown>> shown_;  // per panel window
  double scale_ = 1, off_x_ = 0, off_y_ = 0;   // the view on the screen: x * scale + off
  bool whole_ = true;                          // the whole screen to draw on the next frame
  BoxScaler layer_;                            // lays pictures over, at their own size
  Label status_;
  std::vector<std::string> wanted_, status_lines_;  // the status lines wanted, and shown
  int status_second_ = -1;
  char frame_text_[96] = "";
  LiveTimes times_;
  panel::PointerInfo under_;  // under the mouse (kept: its text's room is used again)
  SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
  panel::PlacedGauge* captured_ = nullptr;
  Pane pane_of_capture_;
  double pressed_at_ = 0;
  double mouse_x_ = -1e9, mouse_y_ = -1e9;  // in the view's units
  bool paused_ = false;
  bool show_keys_ = false;
  double speed_ = 1.0;
  double ticks_due_ = 0;
};

}  // namespace

bool display_available() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

// On X11 the window's pixels go to the server as shared-memory images of the changed rectangles
// only; SDL would otherwise send them through a GL texture, the whole window a frame.
// SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
void use_window_system_pixels() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

const std::vector<KeyHelp>& key_help() {
  static const std::vector<KeyHelp> keys = {
      {"Shift+1..9", "open or close a panel window, in the order of [Window Titles]"},
      {"Tab / A", "next window alone / every window open, side by side"},
      {"P", "pause"},
      {"+ / -", "simulation speed x2 / /2 (1/4 to 16)"},
      {"T (held)", "lamp test"},
      {"L / Shift+L", "panel lights / flood lights"},
      {"B / G", "battery / generator 1 switch"},
      {"[ / ]", "heading bug -1 / +1 degree (with Shift: 10)"},
      {"F5 F6 F7 F8", "failure of the electrical system (key 20), avionics (21), static port (3), nav receiver (14) on or off"},
      {"F1", "show these keys"},
      {"Esc / Ctrl+Q", "quit"},
  };
  return keys;
}

namespace {

// The window's turn of the run loop: its events, the simulation's ticks at the window's speed,
// the drawing, and the hook of a test or benchmark.
class WindowTurns : public fly::FrontEnd {
 public:
  WindowTurns(LiveWindow& live, SDL_Window* window, const fly::FlyOptions& options, const FrameHook* hook)
      : live_(live), window_(window), options_(options), hook_(hook) {}
  bool paced() const override { return hook_ == nullptr || !hook_->unpaced; }
  bool shown() const { return shown_; }
  bool turn(fly::Session& session) override {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (SDL_Event e; SDL_PollEvent(&e);)
      if (!live_.handle(e)) return false;
    const auto ticks = clock::now();
    live_.run_ticks();
    live_.times().simulation.add(std::chrono::duration<double, std::milli>(clock::now() - ticks).count());
    if (!live_.draw()) {
      std::cerr << "panelhost fly: the window has no pixels to draw into: " << SDL_GetError() << "\n";
      shown_ = false;
      return false;
    }
    live_.times().whole.add(std::chrono::duration<double, std::milli>(clock::now() - start).count());
    if (options_.seconds > 0 && session.time() >= options_.seconds) return false;
    if (hook_ != nullptr && hook_->after_frame) {
      const Frame f{frame_, SDL_GetWindowID(window_),
                    [&](std::size_t w, double x, double y) { return live_.to_window(w, x, y); }, live_.screen(),
                    live_.times()};
      if (!hook_->after_frame(f)) return false;
    }
    ++frame_;
    return true;
  }

 private:
  LiveWindow& live_;
  SDL_Window* window_;
  const fly::FlyOptions& options_;
  const FrameHook* hook_;
  long frame_ = 0;
  bool shown_ = true;
};

}  // namespace

int fly_live(fly::Session& session, const fly::FlyOptions& options, const FrameHook* hook) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return -1;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
  use_window_system_pixels();
  const std::vector<bool> open = visible_windows(*session.panel);
  View all = view_of(*session.panel, -1, open);
  SDL_DisplayMode mode{};
  int screen_w = 1600, screen_h = 900;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    screen_w = mode.w;
    screen_h = mode.h;
  }
  // Side by side when the screen allows (at half size or more); else the first window alone.
  double scale = std::min({1.0, 0.92 * screen_w / all.width, 0.88 * screen_h / all.height});
  int solo = scale >= 0.5 ? -1 : 0;
  View first = view_of(*session.panel, solo, open);
  scale = std::min({1.0, 0.92 * screen_w / first.width, 0.88 * screen_h / first.height});
  SDL_Window* window = SDL_CreateWindow("ZT-84 panel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, static_cast<int>(first.width * scale)),
                                        std::max(1, static_cast<int>(first.height * scale)), SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return -1;
  }
  LiveTimes times;
  bool shown = true;
  {
    LiveWindow live(session, window);
    live.set_view(solo);
    WindowTurns turns(live, window, options, hook);
    fly::run_frames(session, options, turns, "fly");
    shown = turns.shown();
    times = live.times();
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!shown) return -1;
  std::string no_picture;
  const bool written = fly::write_end_outputs(session, options, false, no_picture);
  std::cout << "panelhost fly: flew " << clock_text(session.time()) << " (" << session.flight->phase() << ") live\n"
            << "panelhost fly: simulation and gauges, " << session.times.summary() << "\n"
            << "panelhost fly: whole frame with drawing, " << times.whole.summary() << "; " << times.presents
            << " frames presented, " << times.uploads << " rectangles (" << times.pixels << " pixels) sent\n";
  if (hook != nullptr && hook->times != nullptr) *hook->times = times;
  return written ? 0 : 2;
}

}  // namespace panelhost::live
