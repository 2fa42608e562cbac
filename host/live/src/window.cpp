// The live panel window: each panel window is kept as a picture in which only the boxes of the
// gauges redrawn are drawn again, scaled once to the screen's pixels and uploaded, only where it
// changed, into a texture of the renderer's own pixel format, which the renderer copies pixel for
// pixel; a frame in which nothing changed presents nothing. The mouse goes to the gauge under it
// (captured while the button is held, with repeats at the simulator's rate).

#include "panelhost/live.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "panelhost/box_scaler.h"
#include "panelhost/pointer_info.h"
#include "panelhost/render.h"
#include "panelhost/scenario.h"

namespace panelhost::live {
namespace {

constexpr double kRepeatDelay = 0.5;  // seconds a button is held before it repeats
constexpr int kGap = 10;
constexpr int kTitle = 22;

// Failure keys the pilot can set from the keyboard.
const std::pair<SDL_Keycode, int32_t> kFailureKeys[] = {{SDLK_F5, 20}, {SDLK_F6, 21}, {SDLK_F7, 3}, {SDLK_F8, 14}};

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

struct Texture {
  SDL_Texture* texture = nullptr;
  uint64_t redraws = ~0ull;
  int w = 0, h = 0;
  bool empty = false;  // wholly transparent (a lighting manager by day): not drawn at all
  ~Texture() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
};

SDL_BlendMode premultiplied() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// A panel window as the live window shows it: its kept picture (window units), that picture
// scaled to the screen's pixels, and the texture it is uploaded into.
struct Shown {
  panel::WindowPicture picture;
  BoxScaler scaler;
  Canvas scaled;
  SDL_Texture* texture = nullptr;
  Shown() = default;
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;
  ~Shown() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
};

// The renderer's own format among those whose bytes are the host's pixels (0xAARRGGBB words; an
// opaque picture's are the same in XRGB): an upload is then a copy, converting nothing.
Uint32 native_format(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) == 0)
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
      if (info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888 || info.texture_formats[i] == SDL_PIXELFORMAT_RGB888)
        return info.texture_formats[i];
  return SDL_PIXELFORMAT_ARGB8888;
}

// Uploads a picture into a texture (made or remade at the picture's size).
void upload(SDL_Renderer* r, Texture& t, const Canvas& c) {
  if (c.width <= 0 || c.height <= 0) return;
  if (t.texture == nullptr || t.w != c.width || t.h != c.height) {
    if (t.texture != nullptr) SDL_DestroyTexture(t.texture);
    t.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, c.width, c.height);
    if (t.texture == nullptr) return;
    SDL_SetTextureBlendMode(t.texture, premultiplied());
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    t.w = c.width;
    t.h = c.height;
  }
  SDL_UpdateTexture(t.texture, nullptr, c.pixels.data(), c.width * 4);
  t.empty = std::all_of(c.pixels.begin(), c.pixels.end(), [](uint32_t p) { return (p >> 24) == 0; });
}

Canvas label_picture(const std::vector<std::string>& lines, double size) {
  Canvas c;
  int longest = 0;
  for (const auto& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
  c.reset(std::max(1, static_cast<int>(longest * size * 0.72) + 16),
          static_cast<int>(static_cast<double>(lines.size()) * size * 1.3 + 10));
  panel::draw_label(c, 0, 0, lines, size);
  return c;
}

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
  LiveWindow(fly::Session& s, SDL_Window* w, SDL_Renderer* r)
      : s_(s), window_(w), renderer_(r), open_(visible_windows(*s.panel)), keyed_(s.panel->title_order()),
        format_(native_format(r)), titles_(s.panel->windows().size()) {
    for (int c = 0; c < SDL_NUM_SYSTEM_CURSORS; ++c) cursors_[c] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(c));
    for (std::size_t i = 0; i < s.panel->windows().size(); ++i) shown_.push_back(std::make_unique<Shown>());
    set_view(-1);
  }
  ~LiveWindow() {
    shown_.clear();
    titles_.clear();
    for (SDL_Cursor* c : cursors_)
      if (c != nullptr) SDL_FreeCursor(c);
  }

  void set_view(int solo) {
    solo_ = solo;
    view_ = view_of(*s_.panel, solo, open_);
    SDL_RenderSetLogicalSize(renderer_, view_.width, view_.height);
    dirty_ = true;
  }


  // Where a point of a panel window is in SDL window pixels.
  std::pair<int, int> to_window(std::size_t window, double x, double y) const {
    for (const Pane& p : view_.panes)
      if (p.window == window) {
        int wx = 0, wy = 0;
        SDL_RenderLogicalToWindow(renderer_, static_cast<float>(p.x + x), static_cast<float>(p.y + y), &wx, &wy);
        return {wx, wy};
      }
    return {-1, -1};
  }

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
        if (e.button.button == SDL_BUTTON_LEFT) press(e.button.x, e.button.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && captured_ != nullptr) {
          s_.panel->mouse(*captured_, local_x_(e.button.x), local_y_(e.button.y), kMouseRelease);
          captured_ = nullptr;
        }
        break;
      case SDL_MOUSEMOTION:
        mouse_x_ = e.motion.x;
        mouse_y_ = e.motion.y;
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

  // Brings every shown panel window up to date and presents the frame, when anything changed.
  void draw() {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    float scale_x = 1, scale_y = 1;
    SDL_RenderGetScale(renderer_, &scale_x, &scale_y);
    const float scale = scale_x > 0 ? scale_x : 1;
    for (const Pane& p : view_.panes) bring_up_to_date(p, scale);
    const panel::PointerInfo under = under_mouse();
    update_status(under.help);
    update_cursor(under.cursor);
    const auto drawn = clock::now();
    times_.drawing.add(std::chrono::duration<double, std::milli>(drawn - start).count());
    if (!dirty_) {
      times_.present.add(0);
      return;
    }
    dirty_ = false;
    SDL_SetRenderDrawColor(renderer_, 26, 27, 28, 255);
    SDL_RenderClear(renderer_);
    for (const Pane& p : view_.panes) {
      const Shown& shown = *shown_[p.window];
      if (shown.texture == nullptr) continue;
      // One texture pixel to one screen pixel.
      const SDL_FRect dst{static_cast<float>(p.x), static_cast<float>(p.y), shown.scaled.width / scale,
                          shown.scaled.height / scale};
      SDL_RenderCopyF(renderer_, shown.texture, nullptr, &dst);
      copy_label(title(p.window), p.x, p.y - kTitle + 2);
    }
    copy_label(status_, 4, view_.height - status_.h - 4);
    SDL_RenderPresent(renderer_);
    ++times_.presents;
    times_.present.add(std::chrono::duration<double, std::milli>(clock::now() - drawn).count());
  }

  // Something on the screen must be drawn again: the window was shown, exposed or resized.
  void redraw_all() {
    dirty_ = true;
    for (auto& shown : shown_) shown->picture.invalidate();
  }

  // Where the frames' time went.
  LiveTimes& times() { return times_; }


 private:
  double local_x_(int x) const { return x - pane_of_capture_.x; }
  double local_y_(int y) const { return y - pane_of_capture_.y; }

  const Pane* pane_at(int x, int y) const {
    for (const Pane& p : view_.panes) {
      const auto& w = s_.panel->windows()[p.window].layout;
      if (x >= p.x && y >= p.y && x < p.x + w.width && y < p.y + w.height) return &p;
    }
    return nullptr;
  }

  void press(int x, int y) {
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
  panel::PointerInfo under_mouse() const {
    const Pane* p = pane_at(mouse_x_, mouse_y_);
    if (p == nullptr) return {};
    return panel::pointer_info(*s_.panel, s_.panel->windows()[p->window], mouse_x_ - p->x, mouse_y_ - p->y);
  }

  void update_cursor(panel::Cursor cursor) {
    SDL_Cursor* c = cursors_[cursor_for(cursor)];
    if (c != nullptr && c != SDL_GetCursor()) SDL_SetCursor(c);
  }

  // The panel window of a pane brought up to date: the gauges redrawn, the boxes they changed
  // scaled to the screen's pixels and uploaded. The texture is (re)made at the pane's size on the
  // screen; all of it is drawn and uploaded then.
  void bring_up_to_date(const Pane& p, float scale) {
    const panel::PanelWindow& w = s_.panel->windows()[p.window];
    Shown& shown = *shown_[p.window];
    const int tw = std::max(1, static_cast<int>(std::lround(w.layout.width * scale)));
    const int th = std::max(1, static_cast<int>(std::lround(w.layout.height * scale)));
    if (shown.texture == nullptr || shown.scaled.width != tw || shown.scaled.height != th) {
      if (shown.texture != nullptr) SDL_DestroyTexture(shown.texture);
      shown.texture = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, tw, th);
      if (shown.texture == nullptr) return;
      SDL_SetTextureBlendMode(shown.texture, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(shown.texture, SDL_ScaleModeNearest);
      shown.scaled.reset(tw, th);
      shown.picture.invalidate();
    }
    shown.picture.draw(*s_.panel, w);
    const Canvas& from = shown.picture.canvas();
    if (from.width <= 0 || from.height <= 0) return;
    const double sx = static_cast<double>(tw) / from.width, sy = static_cast<double>(th) / from.height;
    for (const Box& a : shown.picture.drawn()) {
      // The screen pixels that the area's pixels reach, with one pixel more for the filter.
      const int x0 = std::max(0, static_cast<int>(std::floor(a.x * sx)) - 1);
      const int y0 = std::max(0, static_cast<int>(std::floor(a.y * sy)) - 1);
      const int x1 = std::min(tw, static_cast<int>(std::ceil((a.x + a.w) * sx)) + 1);
      const int y1 = std::min(th, static_cast<int>(std::ceil((a.y + a.h) * sy)) + 1);
      if (x0 >= x1 || y0 >= y1) continue;
      shown.scaler.draw(shown.scaled, from, 0, 0, tw, th, x0, y0, x1, y1);
      const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
      SDL_UpdateTexture(shown.texture, &rect, shown.scaled.pixels.data() + static_cast<std::size_t>(y0) * tw + x0,
                        tw * 4);
      ++times_.uploads;
      dirty_ = true;
    }
  }

  // A panel window's title, made once.
  const Texture& title(std::size_t window) {
    Texture& t = titles_[window];
    if (t.texture == nullptr) upload(renderer_, t, label_picture({s_.panel->windows()[window].layout.title}, 12));
    return t;
  }

  void copy_label(const Texture& t, int x, int y) {
    if (t.texture == nullptr) return;
    const SDL_Rect dst{x, y, t.w, t.h};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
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
    const bool same = n == shown_lines_ &&
                      std::equal(wanted_.begin(), wanted_.begin() + static_cast<long>(n), status_lines_.begin());
    if (same && status_.texture != nullptr) return;
    status_lines_.assign(wanted_.begin(), wanted_.begin() + static_cast<long>(n));
    shown_lines_ = n;
    upload(renderer_, status_, label_picture(status_lines_, 11));
    dirty_ = true;
  }

  std::string speed_text() const {
    char t[16];
    std::snprintf(t, sizeof t, "%g", speed_);
    return t;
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
  SDL_Renderer* renderer_;
  View view_;
  int solo_ = -1;
  std::vector<bool> open_;           // per window: open (shown side by side with the others open)
  std::vector<std::size_t> keyed_;   // the windows in the order of [Window Titles]: Shift+1, Shift+2, ...
  Uint32 format_;                              // the textures' pixel format
  std::vector<std::unique_ptr<Shown>> shown_;  // per panel window
  std::vector<Texture> titles_;                // per panel window
  Texture status_;
  std::vector<std::string> wanted_, status_lines_;  // the status lines wanted, and shown
  std::size_t shown_lines_ = 0;
  int status_second_ = -1;
  char frame_text_[96] = "";
  LiveTimes times_;
  bool dirty_ = true;  // something to present
  SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
  panel::PlacedGauge* captured_ = nullptr;
  Pane pane_of_capture_;
  double pressed_at_ = 0;
  int mouse_x_ = -1, mouse_y_ = -1;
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
      {"F5 F6 F7 F8", "failure keys 20, 21, 3, 14 on or off"},
      {"F1", "show these keys"},
      {"Esc / Ctrl+Q", "quit"},
  };
  return keys;
}

int fly_live(fly::Session& session, const fly::FlyOptions& options, const FrameHook* hook) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return -1;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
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
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return -1;
  }
  LiveTimes times;
  {
    LiveWindow live(session, window, renderer);
    live.set_view(solo);
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double>(1.0 / fly::kFrameRate);
    auto next = clock::now();
    session.host.frame();
    for (long frame = 0;; ++frame) {
      auto start = clock::now();
      bool running = true;
      for (SDL_Event e; running && SDL_PollEvent(&e);) running = live.handle(e);
      if (!running) break;
      const auto ticks = clock::now();
      live.run_ticks();
      live.times().simulation.add(std::chrono::duration<double, std::milli>(clock::now() - ticks).count());
      live.draw();
      live.times().whole.add(std::chrono::duration<double, std::milli>(clock::now() - start).count());
      if (options.seconds > 0 && session.time() >= options.seconds) break;
      auto to_window = [&](std::size_t w, double x, double y) { return live.to_window(w, x, y); };
      if (hook != nullptr && hook->after_frame && !hook->after_frame(frame, SDL_GetWindowID(window), to_window)) break;
      if (hook != nullptr && hook->unpaced) continue;
      next += std::chrono::duration_cast<clock::duration>(period);
      auto now = clock::now();
      if (next > now) SDL_Delay(static_cast<Uint32>(std::chrono::duration<double, std::milli>(next - now).count()));
      else next = now;
    }
    times = live.times();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::cout << "panelhost fly: flew " << clock_text(session.time()) << " (" << session.flight->phase() << ") live\n"
            << "panelhost fly: simulation and gauges, " << session.times.summary() << "\n"
            << "panelhost fly: whole frame with drawing, " << times.whole.summary() << "; " << times.uploads
            << " areas uploaded, " << times.presents << " frames presented\n";
  if (hook != nullptr && hook->times != nullptr) *hook->times = times;
  return 0;
}

}  // namespace panelhost::live
