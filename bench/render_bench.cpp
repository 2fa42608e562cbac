// Drawing benchmarks. Run on one core, for example:
//   taskset -c 2 build/native/bench/render_bench
// Targets: the vertical speed indicator's full redraw within 0.2 ms, the synthetic situation
// display's within 1.5 ms, a frame that changes nothing on screen (update, no drawing) within 2 us.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "panelhost/host.h"
#include "panelhost/render.h"
#include "render_raster.h"

#ifdef ZT84_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace {

struct Subject {
  const char* module;
  bool test_only;
  // Sets the inputs for frame n; every n gives a different picture.
  void (*inputs)(panelhost::Host& host, int64_t n);
};

void vsi_inputs(panelhost::Host& host, int64_t n) {
  host.set_variable(zt::token::vertical_speed, static_cast<double>(n % 4000) - 2000);
}

void hsi_inputs(panelhost::Host& host, int64_t n) {
  double a = static_cast<double>(n % 3600) / 10.0 + 0.37;
  host.set_variable(1100, a);
  host.set_variable(1101, std::fmod(a, 20.0) - 10);
  host.set_variable(1102, a + 30);
  for (int t = 1103; t <= 1106; ++t) host.set_variable(t, a * (t - 1100));
  host.set_variable(1107, static_cast<double>(n % 100000));
}

const Subject kVsi{"climbrate", false, vsi_inputs};
const Subject kHsi{"synthhsi", true, hsi_inputs};

struct Loaded {
  std::unique_ptr<panelhost::Host> host;
  panelhost::Gauge* gauge = nullptr;
};

Loaded load(const Subject& s) {
  static bool named = false;
  if (!named) {
    setenv("ZT84_BLOCK_NAME", ("zt84-bench-" + std::to_string(getpid())).c_str(), 1);
    named = true;
  }
  Loaded l;
  l.host = std::make_unique<panelhost::Host>();
  std::string dir = s.test_only ? ZT84_TEST_MODULE_DIR : ZT84_MODULE_DIR;
  l.gauge = &l.host->load(dir + "/" + s.module + ".gau");
  s.inputs(*l.host, 1);
  l.host->frame();
  return l;
}

// A frame whose inputs leave the picture as it is: update, generate, and a draw routine that
// finds nothing to draw.
void BM_FrameUnchanged(benchmark::State& state, const Subject* s) {
  Loaded l = load(*s);
  uint64_t before = l.gauge->redraws;
  for (auto _ : state) l.host->frame();
  if (l.gauge->redraws != before) state.SkipWithError("an unchanged frame drew");
}

// The update routine alone (the host's drawing turned off).
void BM_Update(benchmark::State& state, const Subject* s) {
  Loaded l = load(*s);
  l.host->set_drawing(false);
  int64_t n = 0;
  for (auto _ : state) {
    s->inputs(*l.host, ++n);
    l.host->frame();
  }
}

// A frame whose inputs change the picture: update and full redraw.
void BM_FrameRedraw(benchmark::State& state, const Subject* s) {
  Loaded l = load(*s);
  int64_t n = 1;
  uint64_t before = l.gauge->redraws;
  for (auto _ : state) {
    s->inputs(*l.host, ++n);
    l.host->frame();
  }
  if (l.gauge->redraws - before != static_cast<uint64_t>(state.iterations())) state.SkipWithError("a frame did not redraw");
}

// The full redraw alone.
void BM_Redraw(benchmark::State& state, const Subject* s) {
  Loaded l = load(*s);
  for (auto _ : state) panelhost::redraw(*l.host, *l.gauge);
}

BENCHMARK_CAPTURE(BM_Update, climbrate, &kVsi);
BENCHMARK_CAPTURE(BM_FrameUnchanged, climbrate, &kVsi);
BENCHMARK_CAPTURE(BM_FrameRedraw, climbrate, &kVsi);
BENCHMARK_CAPTURE(BM_Redraw, climbrate, &kVsi);
BENCHMARK_CAPTURE(BM_Update, synthetic_hsi, &kHsi);
BENCHMARK_CAPTURE(BM_FrameUnchanged, synthetic_hsi, &kHsi);
BENCHMARK_CAPTURE(BM_FrameRedraw, synthetic_hsi, &kHsi);
BENCHMARK_CAPTURE(BM_Redraw, synthetic_hsi, &kHsi);

// ---- the composite that dominates a redraw ---------------------------------------------------
// A 366 x 366 opaque texture turned about the centre of a 256 x 256 window and filtered
// bilinearly, on a 300 x 300 picture: the same work done three ways.

constexpr int kTex = 366, kWin = 256, kPic = 300, kWinAt = 22;

// state.range(0): 0 a texture whose every pixel differs from its neighbours (the worst case for
// filtering), 1 a dial card (a plain face with ticks and figures, as gauge artwork is).
std::vector<uint32_t> texture_pixels(int64_t kind) {
  std::vector<uint32_t> p(static_cast<size_t>(kTex) * kTex);
  if (kind == 0) {
    for (int y = 0; y < kTex; ++y)
      for (int x = 0; x < kTex; ++x)
        p[static_cast<size_t>(y) * kTex + x] = 0xFF000000u | ((x * 5) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | 0x40;
    return p;
  }
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(p.data()), CAIRO_FORMAT_RGB24,
                                                           kTex, kTex, kTex * 4);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.13, 0.14, 0.16);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  for (int d = 0; d < 360; d += 5) {
    double a = d * M_PI / 180, r0 = d % 30 == 0 ? 104 : 114;
    cairo_move_to(cr, 183.5 + r0 * std::cos(a), 183.5 + r0 * std::sin(a));
    cairo_line_to(cr, 183.5 + 122 * std::cos(a), 183.5 + 122 * std::sin(a));
  }
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_set_font_size(cr, 16);
  for (int k = 0; k < 12; ++k) {
    cairo_move_to(cr, 178 + 90 * std::cos(k * M_PI / 6), 189 + 90 * std::sin(k * M_PI / 6));
    cairo_show_text(cr, std::to_string(k * 3).c_str());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  for (auto& px : p) px |= 0xFF000000u;
  return p;
}

double angle_of(int64_t n) { return static_cast<double>(n) * 0.37; }

// state.range(1): the version of the inner loop (panelhost::raster::Path: 0 plain, 1 SSE2, 2 AVX2,
// 3 AVX-512).
void BM_TurnedWindowHost(benchmark::State& state) {
  const auto path = static_cast<panelhost::raster::Path>(state.range(1));
  const panelhost::raster::Path before = panelhost::raster::path();
  if (!panelhost::raster::use_path(path)) {
    state.SkipWithError("this processor cannot run that version");
    return;
  }
  state.SetLabel(panelhost::raster::path_name(path));
  panelhost::Image image{kTex, kTex, texture_pixels(state.range(0))};
  for (auto& p : image.pixels) p &= 0xFFFFFF;
  panelhost::raster::Texture t = panelhost::raster::make_texture(image, true);
  panelhost::Image mask{kWin, kWin, std::vector<uint32_t>(static_cast<size_t>(kWin) * kWin, 0x010101)};
  panelhost::raster::Window w = panelhost::raster::make_window(mask);
  std::vector<uint32_t> pic(static_cast<size_t>(kPic) * kPic, 0xFF202020u);
  panelhost::raster::Target target{pic.data(), kPic, kPic};
  int64_t n = 0;
  for (auto _ : state) {
    double a = angle_of(++n) * M_PI / 180, c = std::cos(a), s = std::sin(a);
    double o = kWinAt + kWin / 2 + 0.5, tc = kTex / 2 + 0.5;
    panelhost::raster::Affine m{c, -s, -c * o + s * o + tc, s, c, -s * o - c * o + tc};
    panelhost::raster::draw_affine(target, t, m, target.bounds(), &w, kWinAt, kWinAt);
    benchmark::DoNotOptimize(pic.data());
  }
  state.SetItemsProcessed(state.iterations() * kWin * kWin);
  panelhost::raster::use_path(before);
}
BENCHMARK(BM_TurnedWindowHost)->ArgsProduct({{0, 1}, {0, 1, 2, 3}});

void BM_TurnedWindowCairo(benchmark::State& state) {
  std::vector<uint32_t> tex = texture_pixels(state.range(0));
  std::vector<uint32_t> pic(static_cast<size_t>(kPic) * kPic, 0xFF202020u);
  cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(tex.data()),
                                                             CAIRO_FORMAT_ARGB32, kTex, kTex, kTex * 4);
  cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pic.data()),
                                                             CAIRO_FORMAT_ARGB32, kPic, kPic, kPic * 4);
  cairo_t* cr = cairo_create(dst);
  int64_t n = 0;
  for (auto _ : state) {
    cairo_save(cr);
    cairo_rectangle(cr, kWinAt, kWinAt, kWin, kWin);
    cairo_clip(cr);
    double o = kWinAt + kWin / 2 + 0.5;
    cairo_translate(cr, o, o);
    cairo_rotate(cr, -angle_of(++n) * M_PI / 180);
    cairo_translate(cr, -(kTex / 2 + 0.5), -(kTex / 2 + 0.5));
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_flush(dst);
    benchmark::DoNotOptimize(pic.data());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(dst);
  cairo_surface_destroy(src);
  state.SetItemsProcessed(state.iterations() * kWin * kWin);
}
BENCHMARK(BM_TurnedWindowCairo)->Arg(0)->Arg(1);

#ifdef ZT84_BENCH_PIXMAN
// pixman with the window as an a8 mask, as a masked (not rectangular) window needs.
void BM_TurnedWindowPixman(benchmark::State& state) {
  std::vector<uint32_t> tex = texture_pixels(state.range(0));
  std::vector<uint32_t> pic(static_cast<size_t>(kPic) * kPic, 0xFF202020u);
  std::vector<uint32_t> mask_bits(static_cast<size_t>(kWin) * kWin / 4, 0xFFFFFFFFu);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTex, kTex, tex.data(), kTex * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPic, kPic, pic.data(), kPic * 4);
  pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kWin, kWin, mask_bits.data(), kWin);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  int64_t n = 0;
  for (auto _ : state) {
    double a = angle_of(++n) * M_PI / 180, c = std::cos(a), s = std::sin(a);
    double o = kWinAt + kWin / 2 + 0.5, tc = kTex / 2 + 0.5;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(c);
    t.matrix[0][1] = pixman_double_to_fixed(-s);
    t.matrix[0][2] = pixman_double_to_fixed(-c * o + s * o + tc);
    t.matrix[1][0] = pixman_double_to_fixed(s);
    t.matrix[1][1] = pixman_double_to_fixed(c);
    t.matrix[1][2] = pixman_double_to_fixed(-s * o - c * o + tc);
    pixman_image_set_transform(src, &t);
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, kWinAt, kWinAt, 0, 0, kWinAt, kWinAt, kWin, kWin);
    benchmark::DoNotOptimize(pic.data());
  }
  pixman_image_unref(mask);
  pixman_image_unref(dst);
  pixman_image_unref(src);
  state.SetItemsProcessed(state.iterations() * kWin * kWin);
}
BENCHMARK(BM_TurnedWindowPixman)->Arg(0)->Arg(1);
#endif

}  // namespace

BENCHMARK_MAIN();
