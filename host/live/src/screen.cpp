/*
 * Keeps the live window's pixels in a host Canvas and sends only the rectangles reported as
 * changed. Call fit first and again after a resize, draw into pixels(), report each changed
 * rectangle, then present. When the window surface already holds 0xAARRGGBB words, present copies
 * rows straight across. For any other format it blits through source_, a surface over the Canvas's
 * own buffer, and lets SDL convert. Either way it updates only those rectangles and empties the
 * list.
 */
#include "screen.h"

#include <algorithm>
#include <cstring>

namespace panelhost::live {

namespace {

// Whether a surface's pixels are the host's 0xAARRGGBB words (the alpha byte unused by XRGB).
bool host_words(const SDL_Surface* s) {
  return s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

Screen::Screen(SDL_Window* window) : window_(window) { changed_.reserve(kMostRects); }

Screen::~Screen() {
  if (source_ != nullptr) SDL_FreeSurface(source_);
}

bool Screen::fit() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr) return false;
  // source_ points into pixels_' buffer, so it is made again whenever reset may move that buffer.
  // Rectangles kept for the old size are dropped.
  if (s->w != pixels_.width || s->h != pixels_.height || source_ == nullptr) {
    pixels_.reset(s->w, s->h);
    if (source_ != nullptr) SDL_FreeSurface(source_);
    // The pitch is width * 4 because the Canvas rows are packed 32-bit words.
    source_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.pixels.data(), pixels_.width, pixels_.height, 32,
                                                 pixels_.width * 4, SDL_PIXELFORMAT_ARGB8888);
    // With no blending, the blit copies pixels instead of mixing them by alpha.
    if (source_ != nullptr) SDL_SetSurfaceBlendMode(source_, SDL_BLENDMODE_NONE);
    changed_.clear();
  }
  return true;
}

void Screen::changed(SDL_Rect r) {
  const SDL_Rect all = whole();
  // SDL_IntersectRect clips r in place; a rectangle wholly off the screen is dropped.
  if (!SDL_IntersectRect(&r, &all, &r)) return;
  // At 64 rectangles, the new one and all the kept ones collapse into their bounding box. Further
  // rectangles then append again after that single box.
  if (changed_.size() == kMostRects) {
    SDL_Rect around = r;
    for (const SDL_Rect& c : changed_) SDL_UnionRect(&around, &c, &around);
    changed_.assign(1, around);
    return;
  }
  changed_.push_back(r);
}

int Screen::present(uint64_t& pixels) {
  if (changed_.empty()) return 0;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  // A -1 tells the caller to lay out again, since the kept pixels no longer match the surface.
  if (s == nullptr || s->w != pixels_.width || s->h != pixels_.height) {  // resized since: laid out again
    changed_.clear();
    return -1;
  }
  if (host_words(s)) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    auto* to = static_cast<unsigned char*>(s->pixels);
    // Surface rows are pitch bytes apart, while Canvas rows are width words apart; r.w * 4 bytes
    // are copied per row.
    for (const SDL_Rect& r : changed_)
      for (int y = r.y; y < r.y + r.h; ++y)
        std::memcpy(to + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch) + static_cast<std::size_t>(r.x) * 4,
                    pixels_.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels_.width) + r.x,
                    static_cast<std::size_t>(r.w) * 4);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  } else if (source_ != nullptr) {
    for (SDL_Rect r : changed_) {
      SDL_Rect to = r;
      SDL_BlitSurface(source_, &r, s, &to);
    }
  }
  const int sent = static_cast<int>(changed_.size());
  for (const SDL_Rect& r : changed_) pixels += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
  // The pixel count is added even when the update fails.
  const int status = SDL_UpdateWindowSurfaceRects(window_, changed_.data(), sent);
  changed_.clear();
  return status == 0 ? sent : -1;
}

void fill(Canvas& c, const SDL_Rect& r, uint32_t colour) {
  // Clipped bounds; when the rectangle misses the canvas vertically, the loop simply never runs.
  const int x0 = std::max(0, r.x), x1 = std::min(c.width, r.x + r.w);
  const int y0 = std::max(0, r.y), y1 = std::min(c.height, r.y + r.h);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = c.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width);
    std::fill(row + x0, row + x1, colour);
  }
}

}  // namespace panelhost::live
