#include "render_raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "pixel_loops.h"

namespace panelhost::raster {
namespace {

// The vector versions address texels in 16 bits; a texture too large for that is drawn plainly.
span::Kernel kernel_for(const Texture& t) {
  if (t.stride > 32767 || t.height > 32767) return &span::plain;
  return loops().turned;
}

int clamp_to_int(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

// Runs of pixels per row where `inside(x, y)` holds.
template <typename Inside>
Runs runs_of(int width, int height, Inside inside) {
  Runs r;
  r.first.reserve(static_cast<size_t>(height) + 1);
  for (int y = 0; y < height; ++y) {
    r.first.push_back(static_cast<uint32_t>(r.runs.size()));
    int x = 0;
    while (x < width) {
      while (x < width && !inside(x, y)) ++x;
      if (x == width) break;
      int start = x;
      while (x < width && inside(x, y)) ++x;
      r.runs.push_back({start, x});
    }
  }
  r.first.push_back(static_cast<uint32_t>(r.runs.size()));
  return r;
}

// The whole numbers x (as a half-open range) for which lo <= k * x + s0 < hi.
void solve_range(double k, double s0, double lo, double hi, double& x_lo, double& x_hi) {
  if (std::fabs(k) < 1e-12) {
    if (s0 >= lo && s0 < hi) {
      x_lo = -std::numeric_limits<double>::infinity();
      x_hi = std::numeric_limits<double>::infinity();
    } else {
      x_lo = x_hi = 0;
    }
    return;
  }
  double a = (lo - s0) / k, b = (hi - s0) / k;
  if (k > 0) {
    x_lo = std::ceil(a);
    x_hi = std::ceil(b);
  } else {
    // lo <= k x + s0 < hi  <=>  b < x <= a
    x_lo = std::floor(b) + 1;
    x_hi = std::floor(a) + 1;
  }
}

// A run of picture pixels ready for the inner loop.
struct Run {
  uint32_t* out;
  int n;
  span::Line line;
};

// Sets up the runs of one draw of a texture through a map; what is the same for every run (the
// steps, the inner loop) is worked out once.
class RunMaker {
 public:
  RunMaker(const Texture& src, const Affine& m)
      : src_(src),
        m_(m),
        kernel_(kernel_for(src)),
        ds_(static_cast<int32_t>(nearest(m.a * kOne))),
        dt_(static_cast<int32_t>(nearest(m.d * kOne))) {}

  // One run of a row: picture pixels [x0, x1) of row y, sampled through the inverse map, to be
  // laid over `out` (pixel x0 at out[0]). False where no pixel of it shows the texture.
  bool set_up(Run& run, uint32_t* out, int y, int x0, int x1) const {
    const double py = y + 0.5;
    // Sample coordinates in texel-centre space (texel i's centre at i): s = u - 0.5.
    const double s0 = m_.a * 0.5 + m_.b * py + m_.c - 0.5;
    const double t0 = m_.d * 0.5 + m_.e * py + m_.f - 0.5;
    double lo_s, hi_s, lo_t, hi_t;
    solve_range(m_.a, s0, -1.0, src_.width, lo_s, hi_s);
    solve_range(m_.d, t0, -1.0, src_.height, lo_t, hi_t);
    double from = std::max({static_cast<double>(x0), lo_s, lo_t});
    double to = std::min({static_cast<double>(x1), hi_s, hi_t});
    if (!(from < to)) return false;
    const int xs = static_cast<int>(from), xe = static_cast<int>(to);
    // The transparent border keeps every read in storage: the range above holds the sample points
    // within (-1, w) x (-1, h), fixed-point drift stays far below the border's width, and the
    // kernel clamps even against rounding at the range's ends.
    run.out = out + (xs - x0);
    run.n = xe - xs;
    run.line = {src_.origin(),
                src_.stride,
                src_.width,
                src_.height,
                static_cast<int32_t>(nearest((s0 + m_.a * xs) * kOne)),
                static_cast<int32_t>(nearest((t0 + m_.d * xs) * kOne)),
                ds_,
                dt_};
    return true;
  }

  void draw(const Run& run) const { kernel_(run.out, run.n, run.line); }

  // Draws one run of a row (as set_up takes it).
  void draw(uint32_t* out, int y, int x0, int x1) const {
    Run run;
    if (set_up(run, out, y, x0, x1)) draw(run);
  }

 private:
  static constexpr double kOne = 65536.0;
  const Texture& src_;
  const Affine& m_;
  span::Kernel kernel_;
  int32_t ds_, dt_;
};

// Runs set up a few at a time and then drawn: setting up a run is a long chain of dependent
// steps (divisions, rounding), which the processor overlaps when several are set up together.
class Batch {
 public:
  explicit Batch(const RunMaker& runs) : runs_(runs) {}

  void add(uint32_t* out, int y, int x0, int x1) {
    if (runs_.set_up(batch_[size_], out, y, x0, x1) && ++size_ == kSize) draw();
  }
  void draw() {  // the runs added since the last time
    for (int i = 0; i < size_; ++i) runs_.draw(batch_[i]);
    size_ = 0;
  }

 private:
  static constexpr int kSize = 16;
  const RunMaker& runs_;
  Run batch_[kSize];
  int size_ = 0;
};

// The pixels of row y that a shrunk window covers in part: each sampled, then laid over by the
// part of it that the window covers.
void draw_partial(uint32_t* row, const RunMaker& runs, const Window& w, int y, int my, int ox, const Rect& area) {
  constexpr int kChunk = 64;
  uint32_t sample[kChunk];
  for (uint32_t i = w.partial.first[my]; i < w.partial.first[my + 1]; ++i) {
    const int a = std::max(w.partial.runs[i].x0 + ox, area.x0);
    const int b = std::min(w.partial.runs[i].x1 + ox, area.x1);
    for (int x = a; x < b; x += kChunk) {
      const int n = std::min(kChunk, b - x);
      std::fill(sample, sample + n, 0u);
      runs.draw(sample, y, x, x + n);
      const uint8_t* cover = w.coverage.data() + static_cast<size_t>(my) * static_cast<size_t>(w.width) + (x - ox);
      loops().through(row + x, sample, cover, static_cast<size_t>(n));
    }
  }
}

}  // namespace

Rect Rect::intersect(const Rect& o) const {
  Rect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  if (r.empty()) return {};
  return r;
}

namespace {

// A texture of width x height whose rows `row(y, out)` writes as 0x00RRGGBB words, straight into
// the texture's storage.
template <typename RowReader>
Texture texture_of(int width, int height, bool colour_key, RowReader row) {
  Texture t;
  t.width = width;
  t.height = height;
  t.stride = t.width + 2 * Texture::kBorder;
  zeroed_pixels(t.storage, static_cast<size_t>(t.stride) * static_cast<size_t>(t.height + 2 * Texture::kBorder));
  uint32_t* origin = t.storage.data() + Texture::kBorder * t.stride + Texture::kBorder;
  int ix0 = t.width, iy0 = t.height, ix1 = 0, iy1 = 0;
  for (int y = 0; y < t.height; ++y) {
    uint32_t* out = origin + static_cast<std::ptrdiff_t>(y) * t.stride;
    row(y, out);
    int first = t.width, last = -1;
    for (int x = 0; x < t.width; ++x) {
      const uint32_t rgb = out[x] & 0x00FFFFFFu;
      if (colour_key && rgb == 0) {
        out[x] = 0;
        continue;
      }
      out[x] = 0xFF000000u | rgb;
      first = std::min(first, x);
      last = x;
    }
    if (last >= 0) {
      ix0 = std::min(ix0, first);
      ix1 = std::max(ix1, last + 1);
      iy0 = std::min(iy0, y);
      iy1 = y + 1;
    }
  }
  t.ink = ix0 < ix1 ? Rect{ix0, iy0, ix1, iy1} : Rect{};
  t.visible = runs_of(t.width, t.height, [&](int x, int y) { return origin[y * t.stride + x] != 0; });
  return t;
}

}  // namespace

Texture make_texture(const Image& image, bool colour_key) {
  return texture_of(image.width, image.height, colour_key, [&](int y, uint32_t* out) { image.read_row(y, out); });
}

Window make_window(const Image& mask) {
  Window w;
  w.width = mask.width;
  w.height = mask.height;
  const size_t mw = static_cast<size_t>(mask.width);
  std::vector<uint32_t> pixels(mw * static_cast<size_t>(mask.height));
  for (int y = 0; y < mask.height; ++y) mask.read_row(y, pixels.data() + static_cast<size_t>(y) * mw);
  auto pixel = [&](int x, int y) { return pixels[static_cast<size_t>(y) * mw + static_cast<size_t>(x)] & 0x00FFFFFFu; };
  w.inside = runs_of(w.width, w.height, [&](int x, int y) { return pixel(x, y) != 0; });
  // The markings: the mask's colours other than the window colour.
  w.markings = texture_of(mask.width, mask.height, true, [&](int y, uint32_t* out) {
    for (int x = 0; x < mask.width; ++x) {
      const uint32_t p = pixel(x, y);
      out[x] = p == 0x010101u ? 0u : p;
      if (out[x] != 0) w.has_markings = true;
    }
  });
  return w;
}

namespace {

// For each pixel of a shrunk row, the source pixels it covers and the share of it each covers.
struct AreaTaps {
  int size = 0;
  std::vector<int> first;      // per shrunk pixel: its first source pixel
  std::vector<int> start;      // per shrunk pixel: where its shares start (size + 1 entries)
  std::vector<float> share;

  AreaTaps(int source, double s, double phase) {
    size = std::max(1, static_cast<int>(std::ceil(phase + source * s - 1e-9)));
    for (int i = 0; i < size; ++i) {
      const double lo = (i - phase) / s, hi = (i + 1 - phase) / s;
      const int j0 = std::max(0, static_cast<int>(std::floor(lo)));
      const int j1 = std::min(source, static_cast<int>(std::ceil(hi)));
      first.push_back(j0);
      start.push_back(static_cast<int>(share.size()));
      for (int j = j0; j < j1; ++j)
        share.push_back(static_cast<float>((std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j))) * s));
    }
    start.push_back(static_cast<int>(share.size()));
  }
};

// Shrinks a width x height picture of c floats a pixel, row by row: `read(y, out)` gives
// source row y, `write(r, row)` takes shrunk row r. Each source row is read once (shrunk rows
// share at most one source row with the row before), and only a few rows are held at a time.
template <size_t c, typename RowReader, typename RowWriter>
void area_shrink(int width, int height, const Shrink& by, RowReader read, RowWriter write) {
  const AreaTaps tx(width, by.sx, by.phase_x), ty(height, by.sy, by.phase_y);
  const size_t out_w = static_cast<size_t>(tx.size);
  std::vector<float> line(static_cast<size_t>(width) * c), across(out_w * c), row(out_w * c);
  int have = -1;       // the source row that `across` holds
  bool inked = false;  // whether any of its pixels is not all zero
  // Sums are never negative, so a pixel of zeros adds nothing (x + w * 0 is x): the transparent
  // parts of a bitmap, often most of it, are skipped without changing a bit of the result.
  std::vector<unsigned char> zero(static_cast<size_t>(width));
  for (int r = 0; r < ty.size; ++r) {
    std::fill(row.begin(), row.end(), 0.f);
    for (int k = ty.start[static_cast<size_t>(r)]; k < ty.start[static_cast<size_t>(r) + 1]; ++k) {
      const int y = ty.first[static_cast<size_t>(r)] + (k - ty.start[static_cast<size_t>(r)]);
      if (y != have) {
        read(y, line.data());
        inked = false;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
          bool z = true;
          for (size_t ch = 0; ch < c; ++ch) z = z && line[x * c + ch] == 0.f;
          zero[x] = z;
          inked = inked || !z;
        }
        std::fill(across.begin(), across.end(), 0.f);
        for (size_t i = 0; inked && i < out_w; ++i)
          for (int j = tx.start[i]; j < tx.start[i + 1]; ++j) {
            const size_t x = static_cast<size_t>(tx.first[i] + (j - tx.start[i]));
            if (zero[x]) continue;
            const float* in = line.data() + x * c;
            const float w = tx.share[static_cast<size_t>(j)];
            for (size_t ch = 0; ch < c; ++ch) across[i * c + ch] += w * in[ch];
          }
        have = y;
      }
      if (!inked) continue;
      const float w = ty.share[static_cast<size_t>(k)];
      for (size_t i = 0; i < out_w * c; ++i) row[i] += w * across[i];
    }
    write(r, row.data());
  }
}

uint32_t to_byte(float v) { return static_cast<uint32_t>(std::clamp(v + 0.5f, 0.f, 255.f)); }

// A premultiplied pixel from four averaged channels (alpha, red, green, blue).
uint32_t pixel_of(const float* argb) {
  const uint32_t a = to_byte(argb[0]);
  if (a == 0) return 0;
  uint32_t p = a << 24;
  for (int ch = 1; ch < 4; ++ch) p |= std::min(a, to_byte(argb[ch])) << (24 - 8 * ch);
  return p;
}

// Channels of a premultiplied pixel as floats: alpha, red, green, blue.
void channels_of(uint32_t p, float* out) {
  for (int ch = 0; ch < 4; ++ch) out[ch] = static_cast<float>((p >> (24 - 8 * ch)) & 0xFFu);
}

// An empty texture of width x height.
Texture blank_texture(int width, int height) {
  Texture t;
  t.width = width;
  t.height = height;
  t.stride = t.width + 2 * Texture::kBorder;
  zeroed_pixels(t.storage, static_cast<size_t>(t.stride) * static_cast<size_t>(t.height + 2 * Texture::kBorder));
  return t;
}

uint32_t* row_of(Texture& t, int y) {
  return t.storage.data() + static_cast<std::ptrdiff_t>(y + Texture::kBorder) * t.stride + Texture::kBorder;
}

// Fills a texture's ink box and its runs of opaque and of partly transparent pixels.
void find_ink(Texture& t) {
  const uint32_t* origin = t.origin();
  auto alpha = [&](int x, int y) { return origin[y * t.stride + x] >> 24; };
  int ix0 = t.width, iy0 = t.height, ix1 = 0, iy1 = 0;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      if (alpha(x, y) == 0) continue;
      ix0 = std::min(ix0, x), ix1 = std::max(ix1, x + 1);
      iy0 = std::min(iy0, y), iy1 = y + 1;
    }
  t.ink = ix0 < ix1 ? Rect{ix0, iy0, ix1, iy1} : Rect{};
  t.visible = runs_of(t.width, t.height, [&](int x, int y) { return alpha(x, y) == 255; });
  t.blended = runs_of(t.width, t.height, [&](int x, int y) { return alpha(x, y) != 0 && alpha(x, y) != 255; });
}

// A texture shrunk from premultiplied rows that `read(y, out)` gives.
template <typename RowReader>
Texture shrunk_texture(int width, int height, const Shrink& by, RowReader read) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width));
  Texture t = blank_texture(AreaTaps(width, by.sx, by.phase_x).size, AreaTaps(height, by.sy, by.phase_y).size);
  area_shrink<4>(
      width, height, by,
      [&](int y, float* out) {
        read(y, pixels.data());
        for (int x = 0; x < width; ++x) channels_of(pixels[static_cast<size_t>(x)], out + 4 * x);
      },
      [&](int r, const float* row) {
        uint32_t* out = row_of(t, r);
        for (int x = 0; x < t.width; ++x) out[x] = pixel_of(row + 4 * x);
      });
  find_ink(t);
  return t;
}

}  // namespace

Texture shrink(const Image& image, bool colour_key, const Shrink& by) {
  return shrunk_texture(image.width, image.height, by, [&](int y, uint32_t* out) {
    image.read_row(y, out);
    for (int x = 0; x < image.width; ++x) {
      const uint32_t rgb = out[x] & 0x00FFFFFFu;
      out[x] = colour_key && rgb == 0 ? 0u : 0xFF000000u | rgb;
    }
  });
}

Window shrink(const Image& mask, const Shrink& by) {
  Window w;
  w.width = AreaTaps(mask.width, by.sx, by.phase_x).size;
  w.height = AreaTaps(mask.height, by.sy, by.phase_y).size;
  w.coverage.resize(static_cast<size_t>(w.width) * static_cast<size_t>(w.height));
  w.markings = blank_texture(w.width, w.height);
  std::vector<uint32_t> pixels(static_cast<size_t>(mask.width));
  // Five channels a pixel: the window's cover, then its markings' alpha, red, green and blue.
  area_shrink<5>(
      mask.width, mask.height, by,
      [&](int y, float* out) {
        mask.read_row(y, pixels.data());
        for (int x = 0; x < mask.width; ++x) {
          const uint32_t p = pixels[static_cast<size_t>(x)] & 0x00FFFFFFu;
          out[5 * x] = p != 0 ? 1.f : 0.f;
          channels_of(p == 0 || p == 0x010101u ? 0u : 0xFF000000u | p, out + 5 * x + 1);
        }
      },
      [&](int r, const float* row) {
        uint8_t* cover = w.coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(w.width);
        uint32_t* marks = row_of(w.markings, r);
        for (int x = 0; x < w.width; ++x) {
          cover[x] = static_cast<uint8_t>(to_byte(row[5 * x] * 255.f));
          marks[x] = pixel_of(row + 5 * x + 1);
        }
      });
  auto cover = [&](int x, int y) {
    return w.coverage[static_cast<size_t>(y) * static_cast<size_t>(w.width) + static_cast<size_t>(x)];
  };
  w.inside = runs_of(w.width, w.height, [&](int x, int y) { return cover(x, y) == 255; });
  w.partial = runs_of(w.width, w.height, [&](int x, int y) { return cover(x, y) != 0 && cover(x, y) != 255; });
  find_ink(w.markings);
  w.has_markings = !w.markings.ink.empty();
  return w;
}

void blit(const Target& dst, const Texture& src, int64_t x, int64_t y, const Rect& clip) {
  if (src.ink.empty()) return;
  Rect placed{clamp_to_int(x + src.ink.x0), clamp_to_int(y + src.ink.y0), clamp_to_int(x + src.ink.x1),
              clamp_to_int(y + src.ink.y1)};
  Rect area = placed.intersect(clip).intersect(dst.bounds());
  if (area.empty()) return;
  const int ox = static_cast<int>(x), oy = static_cast<int>(y);  // in range: area is not empty
  for (int py = area.y0; py < area.y1; ++py) {
    int ty = py - oy;
    uint32_t* row = dst.pixels + static_cast<size_t>(py) * static_cast<size_t>(dst.width);
    const uint32_t* srow = src.origin() + static_cast<std::ptrdiff_t>(ty) * src.stride;
    for (uint32_t i = src.visible.first[ty]; i < src.visible.first[ty + 1]; ++i) {
      int a = std::max(src.visible.runs[i].x0 + ox, area.x0);
      int b = std::min(src.visible.runs[i].x1 + ox, area.x1);
      if (a < b) std::memcpy(row + a, srow + (a - ox), static_cast<size_t>(b - a) * sizeof(uint32_t));
    }
    if (src.blended.first.empty()) continue;
    for (uint32_t i = src.blended.first[ty]; i < src.blended.first[ty + 1]; ++i) {
      int a = std::max(src.blended.runs[i].x0 + ox, area.x0);
      int b = std::min(src.blended.runs[i].x1 + ox, area.x1);
      if (a < b) loops().over(row + a, srow + (a - ox), static_cast<size_t>(b - a));
    }
  }
}

Rect forward_bounds(const Affine& m, const Rect& r) {
  double det = m.a * m.e - m.b * m.d;
  if (std::fabs(det) < 1e-12) return {std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::min() / 2,
                                      std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max() / 2};
  // x = inverse * (u - c, v - f)
  double ia = m.e / det, ib = -m.b / det, id = -m.d / det, ie = m.a / det;
  double xs[4], ys[4];
  const double us[4] = {double(r.x0), double(r.x1), double(r.x0), double(r.x1)};
  const double vs[4] = {double(r.y0), double(r.y0), double(r.y1), double(r.y1)};
  for (int i = 0; i < 4; ++i) {
    double du = us[i] - m.c, dv = vs[i] - m.f;
    xs[i] = ia * du + ib * dv;
    ys[i] = id * du + ie * dv;
  }
  auto lim = [](double v) { return std::clamp(v, -1e9, 1e9); };
  return {static_cast<int>(std::floor(lim(*std::min_element(xs, xs + 4)))) - 1,
          static_cast<int>(std::floor(lim(*std::min_element(ys, ys + 4)))) - 1,
          static_cast<int>(std::ceil(lim(*std::max_element(xs, xs + 4)))) + 1,
          static_cast<int>(std::ceil(lim(*std::max_element(ys, ys + 4)))) + 1};
}

void draw_affine(const Target& dst, const Texture& src, const Affine& m, const Rect& clip, const Window* window,
                 int64_t wx, int64_t wy) {
  if (src.ink.empty()) return;
  Rect area = clip.intersect(dst.bounds()).intersect(forward_bounds(m, src.ink));
  if (window != nullptr) {
    Rect placed{clamp_to_int(wx), clamp_to_int(wy), clamp_to_int(wx + window->width), clamp_to_int(wy + window->height)};
    area = area.intersect(placed);
  }
  if (area.empty()) return;
  const RunMaker runs(src, m);
  Batch batch(runs);
  for (int y = area.y0; y < area.y1; ++y) {
    uint32_t* row = dst.pixels + static_cast<size_t>(y) * static_cast<size_t>(dst.width);
    if (window == nullptr) {
      batch.add(row + area.x0, y, area.x0, area.x1);
      continue;
    }
    const int my = y - static_cast<int>(wy), ox = static_cast<int>(wx);
    for (uint32_t i = window->inside.first[my]; i < window->inside.first[my + 1]; ++i) {
      int a = std::max(window->inside.runs[i].x0 + ox, area.x0);
      int b = std::min(window->inside.runs[i].x1 + ox, area.x1);
      if (a < b) batch.add(row + a, y, a, b);
    }
    if (!window->partial.first.empty()) draw_partial(row, runs, *window, y, my, ox, area);
  }
  batch.draw();
}

long nearest(double v) {
  if (!(std::fabs(v) < 0x1p62)) return std::lround(v);
  long whole = static_cast<long>(v);                   // towards zero
  const double rest = v - static_cast<double>(whole);  // exact
  if (rest >= 0.5) ++whole;
  if (rest <= -0.5) --whole;
  return whole;
}

void fill(const Target& dst, const Rect& rect, uint32_t colour) {
  Rect area = rect.intersect(dst.bounds());
  for (int y = area.y0; y < area.y1; ++y) {
    uint32_t* row = dst.pixels + static_cast<size_t>(y) * static_cast<size_t>(dst.width);
    loops().tint(row + area.x0, colour, nullptr, static_cast<size_t>(area.x1 - area.x0));
  }
}

}  // namespace panelhost::raster
