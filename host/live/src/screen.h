#pragma once

// The live window's pixels, kept by the host and sent to the window system only where they
// changed: through the window's own surface, which on X11 is a shared-memory image put rectangle
// by rectangle. A rectangle is a copy when the surface's pixels are 32-bit (A)RGB words, as the
// host's are; any other format is converted by SDL.

#include <SDL.h>

#include <vector>

#include "panelhost/render.h"

namespace panelhost::live {

class Screen {
 public:
  explicit Screen(SDL_Window* window);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Takes the window's surface (made again by SDL after a resize) and keeps pixels of its size.
  // False when the window has no surface.
  bool fit();
  Canvas& pixels() { return pixels_; }
  const Canvas& pixels() const { return pixels_; }
  SDL_Rect whole() const { return {0, 0, pixels_.width, pixels_.height}; }

  // A rectangle whose pixels changed, clipped to the screen.
  void changed(SDL_Rect r);
  // Sends the changed rectangles to the window; returns how many were sent (-1 when the window
  // system refused them), and adds their pixels to `pixels`.
  int present(uint64_t& pixels);

 private:
  static constexpr std::size_t kMostRects = 64;  // more are sent as the one rectangle around them

  SDL_Window* window_;
  Canvas pixels_;
  SDL_Surface* source_ = nullptr;  // pixels_ as an SDL surface, for a window of another format
  std::vector<SDL_Rect> changed_;
};

// One colour over a rectangle of a picture (clipped to it).
void fill(Canvas& c, const SDL_Rect& r, uint32_t colour);

}  // namespace panelhost::live
