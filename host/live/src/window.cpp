// The live panel window: SDL2 draws the panel windows scaled to the window's size, one texture
// per gauge that is uploaded only when the gauge's picture was redrawn; the mouse goes to the
// gauge under it (captured while the button is held, with repeats at the simulator's rate).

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

#include "panelhost/render.h"
#include "panelhost/scenario.h"

namespace panelhost::live {
namespace {

constexpr double kRepeatDelay = 0.5;  // seconds a button is held before it repeats
constexpr int kGap = 10;
constexpr int kTitle = 22;

// The host's help texts for the help ids the gauges carry.
const std::map<uint32_t, const char*> kHelpTexts = {
    {0xAB02, "Airspeed index knob"},       {0xAB07, "Altimeter"},
    {0xAB08, "Barometric setting knob"},   {0xAB0D, "Attitude indicator"},
    {0xAB0F, "AVIONIC 1 / GEN 2 TIE switch"}, {0xAB13, "Battery switch"},
    {0xAB23, "Inter-turbine temperature"}, {0xAB24, "Flaps"},
    {0xAB25, "Flap lever"},                {0xAB26, "Fuel quantity"},
    {0xAB2F, "Gas-generator speed (NG)"},  {0xAB36, "Horizontal situation indicator"},
    {0xAB5A, "Radio magnetic indicator"},  {0xAB6A, "Condition lever"},
    {0xAB6C, "Power control lever"},       {0xAB70, "Torque"},
    {0xAB72, "Stand-by VOR course knob"},  {0xAB76, "Vertical speed"},
    {0xAB7F, "Generator switch"},
};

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

// The visible windows side by side (solo < 0), or one window alone.
View view_of(const panel::Panel& p, int solo) {
  View v;
  int x = kGap;
  for (std::size_t i = 0; i < p.windows().size(); ++i) {
    const auto& w = p.windows()[i].layout;
    if (solo >= 0 ? static_cast<int>(i) != solo : !w.visible) continue;
    v.panes.push_back({i, x, kGap + kTitle});
    x += w.width + kGap;
    v.height = std::max(v.height, kGap + kTitle + w.height + kGap);
  }
  v.width = std::max(x, 1);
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

SDL_SystemCursor cursor_for(int32_t cursor) {
  switch (cursor) {
    case 1: return SDL_SYSTEM_CURSOR_SIZENS;   // increase
    case 2: return SDL_SYSTEM_CURSOR_SIZEWE;   // decrease
    case 5: return SDL_SYSTEM_CURSOR_HAND;     // switches, push areas and levers
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

std::string clock_text(double seconds) {
  char t[32];
  int s = static_cast<int>(seconds);
  std::snprintf(t, sizeof t, "%d:%02d", s / 60, s % 60);
  return t;
}

class LiveWindow {
 public:
  LiveWindow(fly::Session& s, SDL_Window* w, SDL_Renderer* r) : s_(s), window_(w), renderer_(r) {
    for (int c = 0; c < SDL_NUM_SYSTEM_CURSORS; ++c) cursors_[c] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(c));
    set_view(-1);
  }
  ~LiveWindow() {
    textures_.clear();
    labels_.clear();
    for (SDL_Cursor* c : cursors_)
      if (c != nullptr) SDL_FreeCursor(c);
  }

  void set_view(int solo) {
    solo_ = solo;
    view_ = view_of(*s_.panel, solo);
    SDL_RenderSetLogicalSize(renderer_, view_.width, view_.height);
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

  void draw() {
    SDL_SetRenderDrawColor(renderer_, 26, 27, 28, 255);
    SDL_RenderClear(renderer_);
    for (const Pane& p : view_.panes) {
      panel::PanelWindow& w = s_.panel->windows()[p.window];
      const auto& bg = w.layout.background;
      SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(bg.r), static_cast<Uint8>(bg.g), static_cast<Uint8>(bg.b), 255);
      SDL_Rect rect{p.x, p.y, w.layout.width, w.layout.height};
      SDL_RenderFillRect(renderer_, &rect);
      SDL_RenderSetClipRect(renderer_, &rect);
      for (panel::PlacedGauge& g : w.gauges) {
        Texture& t = textures_[&g];
        if (g.gauge != nullptr) {
          if (!g.gauge->installed) continue;
          plot(s_.host, *g.gauge);
          if (t.redraws != g.gauge->redraws) {
            upload(renderer_, t, picture(*g.gauge));
            t.redraws = g.gauge->redraws;
            ++uploads_;
          }
        } else if (t.texture == nullptr) {
          Canvas c;
          c.reset(g.w, g.h);
          panel::PlacedGauge local = g;
          local.placement.x = local.placement.y = 0;
          panel::draw_missing(c, local);
          upload(renderer_, t, c);
        }
        if (t.texture == nullptr || t.empty) continue;
        SDL_Rect dst{p.x + g.placement.x, p.y + g.placement.y, g.w, g.h};
        SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
      }
      SDL_RenderSetClipRect(renderer_, nullptr);
      draw_text("title" + std::to_string(p.window), {w.layout.title}, p.x, p.y - kTitle + 2, 12);
    }
    std::string status = clock_text(s_.time()) + "  " + s_.flight->phase() + (paused_ ? "  PAUSED" : "") +
                         (speed_ != 1.0 ? "  x" + speed_text() : "") + "   F1: keys";
    std::vector<std::string> lines = {status};
    if (s_.feed) lines.push_back(s_.status());
    if (std::string help = help_text(); !help.empty()) lines.push_back(help);
    if (show_keys_)
      for (const KeyHelp& k : key_help()) lines.push_back(std::string(k.key) + ": " + k.action);
    draw_text("status", lines, 4, view_.height - static_cast<int>(lines.size() * 16 + 12), 11);
    update_cursor();
    SDL_RenderPresent(renderer_);
  }

  uint64_t uploads() const { return uploads_; }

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

  // The help text and cursor of the area under the mouse.
  const AreaLayout* area_under(bool children) const {
    const Pane* p = pane_at(mouse_x_, mouse_y_);
    if (p == nullptr) return nullptr;
    panel::PanelWindow& w = s_.panel->windows()[p->window];
    panel::PlacedGauge* g = s_.panel->gauge_at(w, mouse_x_ - p->x, mouse_y_ - p->y);
    if (g == nullptr || !g->gauge->areas_registered) return nullptr;
    auto [gx, gy] = g->to_gauge(mouse_x_ - p->x, mouse_y_ - p->y);
    if (children) return child_at(g->gauge->regions, gx, gy);
    const AreaLayout* best = nullptr;
    for (const AreaLayout& a : g->gauge->regions)
      if (a.row->area_type == zt::kAreaParent && a.row->help_id != 0 && a.box.contains(gx, gy) &&
          (best == nullptr || a.depth >= best->depth))
        best = &a;
    return best;
  }

  std::string help_text() const {
    const AreaLayout* a = area_under(false);
    if (a == nullptr) return {};
    auto it = kHelpTexts.find(a->row->help_id);
    if (it != kHelpTexts.end()) return it->second;
    char t[32];
    std::snprintf(t, sizeof t, "help 0x%X", a->row->help_id);
    return t;
  }

  void update_cursor() {
    const AreaLayout* a = area_under(true);
    SDL_Cursor* c = cursors_[cursor_for(a != nullptr ? a->row->cursor : -1)];
    if (c != nullptr && c != SDL_GetCursor()) SDL_SetCursor(c);
  }

  void draw_text(const std::string& key, const std::vector<std::string>& lines, int x, int y, double size) {
    auto& [shown, texture] = labels_[key];
    if (shown != lines || texture.texture == nullptr) {
      shown = lines;
      upload(renderer_, texture, label_picture(lines, size));
    }
    if (texture.texture == nullptr) return;
    SDL_Rect dst{x, y, texture.w, texture.h};
    SDL_RenderCopy(renderer_, texture.texture, nullptr, &dst);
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
      int n = static_cast<int>(k.sym - SDLK_1);
      if (n < static_cast<int>(s_.panel->windows().size())) set_view(solo_ == n ? -1 : n);
      return true;
    }
    switch (k.sym) {
      case SDLK_ESCAPE: return false;
      case SDLK_q: if ((k.mod & KMOD_CTRL) != 0) return false; break;
      case SDLK_TAB: set_view(static_cast<int>((solo_ + 1) % static_cast<int>(s_.panel->windows().size()))); break;
      case SDLK_a: set_view(-1); break;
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
  std::map<const panel::PlacedGauge*, Texture> textures_;
  std::map<std::string, std::pair<std::vector<std::string>, Texture>> labels_;
  SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
  panel::PlacedGauge* captured_ = nullptr;
  Pane pane_of_capture_;
  double pressed_at_ = 0;
  int mouse_x_ = -1, mouse_y_ = -1;
  bool paused_ = false;
  bool show_keys_ = false;
  double speed_ = 1.0;
  double ticks_due_ = 0;
  uint64_t uploads_ = 0;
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
      {"Shift+1..9", "show that panel window alone (again: all side by side)"},
      {"Tab / A", "next window alone / all windows side by side"},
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
  View all = view_of(*session.panel, -1);
  SDL_DisplayMode mode{};
  int screen_w = 1600, screen_h = 900;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    screen_w = mode.w;
    screen_h = mode.h;
  }
  // Side by side when the screen allows (at half size or more); else the first window alone.
  double scale = std::min({1.0, 0.92 * screen_w / all.width, 0.88 * screen_h / all.height});
  int solo = scale >= 0.5 ? -1 : 0;
  View first = view_of(*session.panel, solo);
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
  fly::FrameTimes whole;
  uint64_t uploads = 0;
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
      live.run_ticks();
      live.draw();
      whole.add(std::chrono::duration<double, std::milli>(clock::now() - start).count());
      if (options.seconds > 0 && session.time() >= options.seconds) break;
      auto to_window = [&](std::size_t w, double x, double y) { return live.to_window(w, x, y); };
      if (hook != nullptr && hook->after_frame && !hook->after_frame(frame, SDL_GetWindowID(window), to_window)) break;
      next += std::chrono::duration_cast<clock::duration>(period);
      auto now = clock::now();
      if (next > now) SDL_Delay(static_cast<Uint32>(std::chrono::duration<double, std::milli>(next - now).count()));
      else next = now;
    }
    uploads = live.uploads();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::cout << "panelhost fly: flew " << clock_text(session.time()) << " (" << session.flight->phase() << ") live\n"
            << "panelhost fly: simulation and gauges, " << session.times.summary() << "\n"
            << "panelhost fly: whole frame with drawing, " << whole.summary() << "; " << uploads << " gauge uploads\n";
  return 0;
}

}  // namespace panelhost::live
