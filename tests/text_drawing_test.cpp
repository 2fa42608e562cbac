// The host lays text over the picture itself, from glyphs that Cairo renders once: the pixels
// must be Cairo's own, for every face, size, colour and placement (cut to the box and to the
// picture), over a picture that already holds something.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render_text.h"

namespace {

namespace text = panelhost::text;

struct Case {
  const char* face;
  int32_t weight;
  int box_w, box_h;
  const char* content;
  uint32_t colour;  // 0x00BBGGRR
  int x, y;         // the box's top-left on a 120 x 60 picture
};

constexpr int kW = 120, kH = 60;

std::vector<uint32_t> ground() {
  std::vector<uint32_t> p(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      p[static_cast<size_t>(y) * kW + x] = (x + y) % 3 == 0 ? 0u : (x * 7 % 2 == 0 ? 0xFF203040u : 0x80402010u);
  return p;
}

// The same layout drawn by Cairo, clipped to the box, as the host drew text before.
std::vector<uint32_t> drawn_by_cairo(const text::Layout& l, const Case& c) {
  std::vector<uint32_t> p = ground();
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(p.data()),
                                                           CAIRO_FORMAT_ARGB32, kW, kH, kW * 4);
  cairo_t* cr = cairo_create(s);
  cairo_rectangle(cr, c.x, c.y, l.box_w, l.box_h);
  cairo_clip(cr);
  cairo_translate(cr, c.x, c.y);
  cairo_set_scaled_font(cr, l.font);
  cairo_set_source_rgb(cr, (c.colour & 0xFF) / 255.0, ((c.colour >> 8) & 0xFF) / 255.0, ((c.colour >> 16) & 0xFF) / 255.0);
  cairo_show_glyphs(cr, l.glyphs.data(), static_cast<int>(l.glyphs.size()));
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  return p;
}

TEST(TextDrawing, PixelsAreCairosOwn) {
  const Case cases[] = {
      {"Quartz", 400, 60, 20, "1234", 0x0000FFFF, 10, 10},         // LCD digits
      {"Quartz", 700, 45, 13, "-88.8", 0x0000FF00, 3, 40},
      {"MS Serif", 400, 80, 18, "Wg ALT 1013", 0x00F0F0F0, 20, 5},  // serif text, overlapping ink
      {"MS Serif", 700, 30, 30, "WWWWWW", 0x00123456, 50, 20},     // wider than its box: cut
      {"Arial", 0, 70, 16, "crs 110", 0x000080FF, -12, -5},        // off the picture's corner
      {"Arial", 400, 50, 25, "LOC", 0x00FFFFFF, 95, 45},           // off two edges
  };
  for (const Case& c : cases) {
    text::Layout l;
    ASSERT_TRUE(text::layout(l, c.face, c.weight, c.box_w, c.box_h, c.content)) << c.face;
    ASSERT_FALSE(l.glyphs.empty()) << c.content;
    const std::vector<uint32_t> want = drawn_by_cairo(l, c);
    std::vector<uint32_t> got = ground();
    text::draw(panelhost::raster::Target{got.data(), kW, kH}, l, c.x, c.y, c.colour);
    const std::vector<uint32_t> before = ground();
    int differing = 0, changed = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      differing += got[i] != want[i];
      changed += want[i] != before[i];
    }
    EXPECT_EQ(differing, 0) << c.face << " \"" << c.content << "\"";
    EXPECT_GT(changed, 10) << c.face << " \"" << c.content << "\": the case should draw";
  }
}

// A text that changes keeps its layout's buffers: once laid out at a length, shorter and equal
// texts reuse the glyph array.
TEST(TextDrawing, ChangingTextReusesTheGlyphArray) {
  text::Layout l;
  ASSERT_TRUE(text::layout(l, "Quartz", 400, 60, 20, "88888"));
  const cairo_glyph_t* glyphs = l.glyphs.data();
  for (const char* s : {"1", "2345", "67890", "", "12"}) {
    ASSERT_TRUE(text::layout(l, "Quartz", 400, 60, 20, s));
    EXPECT_EQ(l.glyphs.size(), std::string(s).size()) << s;
    if (!l.glyphs.empty()) {
      EXPECT_EQ(l.glyphs.data(), glyphs) << s;
    }
  }
}

// The host warns of a text that its box cuts; what counts is the ink, not the advance: a face's
// side bearings may reach past the box without a visible pixel being lost.
TEST(TextDrawing, InkExtentSaysWhetherTheBoxCutsTheText) {
  struct InkCase {
    const char* face;
    int32_t weight;
    int box_w, box_h;
    const char* content;
    bool advance_past_box;  // the fixture's point: its advance is wider than the box
  } cases[] = {
      {"Quartz", 500, 50, 20, "----", true},   // the situation display's empty distance: fits
      {"Quartz", 400, 60, 20, "1234", false},  // fits with room to spare
      {"MS Serif", 700, 30, 30, "WWWWWW", true},  // cut on both sides
      {"Quartz", 500, 20, 20, "1000", true},    // cut
  };
  constexpr int kLeft = 100, kWide = 300;
  for (const InkCase& c : cases) {
    SCOPED_TRACE(c.content);
    text::Layout l;
    ASSERT_TRUE(text::layout(l, c.face, c.weight, c.box_w, c.box_h, c.content));
    ASSERT_EQ(l.width > c.box_w, c.advance_past_box);
    // Cairo's own drawing, unclipped, with the box at kLeft: does any ink fall outside it?
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, kWide, c.box_h);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, kLeft, 0);
    cairo_set_scaled_font(cr, l.font);
    cairo_show_glyphs(cr, l.glyphs.data(), static_cast<int>(l.glyphs.size()));
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    bool outside = false;
    for (int y = 0; y < c.box_h; ++y)
      for (int x = 0; x < kWide; ++x)
        if ((x < kLeft || x >= kLeft + c.box_w) && data[y * stride + x] != 0) outside = true;
    cairo_surface_destroy(s);
    EXPECT_EQ(l.ink_left < -0.5 || l.ink_right > c.box_w + 0.5, outside)
        << "ink " << l.ink_left << " to " << l.ink_right << " in a " << c.box_w << "-pixel box";
  }
}

}  // namespace
