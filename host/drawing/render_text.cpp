#include "render_text.h"

#include "pixel_loops.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <tuple>

namespace panelhost::text {
namespace {

// The families a gauge's face name stands for, in order of preference, and the generic family
// that fontconfig falls back on.
struct Families {
  std::vector<std::string> names;
  const char* generic;
  const char* expected;  // the family we look for; a note is given once when another is used
  const char* package;
};

Families families_for(const std::string& face) {
  if (face == "Quartz") return {{"DSEG7 Classic"}, "monospace", "DSEG7", "fonts-dseg"};
  if (face == "MS Serif") return {{"Liberation Serif", "DejaVu Serif"}, "serif", nullptr, nullptr};
  return {{face}, "sans-serif", nullptr, nullptr};
}

int fontconfig_weight(int32_t weight) {
  // Windows weights: 0 is "any", read as normal.
  double w = weight <= 0 ? 400.0 : std::min(1000.0, static_cast<double>(weight));
  return static_cast<int>(std::lround(FcWeightFromOpenTypeDouble(w)));
}

struct FaceEntry {
  cairo_font_face_t* face = nullptr;
  std::string family;
};

// Resolved faces and their scaled fonts live as long as the process.
std::map<std::pair<std::string, int32_t>, FaceEntry>& faces() {
  static std::map<std::pair<std::string, int32_t>, FaceEntry> m;
  return m;
}

struct ScaledEntry {
  cairo_scaled_font_t* font = nullptr;
  double digit_centre = 0;  // from the baseline, upward positive: the middle of a digit's ink
};

std::map<std::tuple<std::string, int32_t, int, int>, ScaledEntry>& scaled_fonts() {
  static std::map<std::tuple<std::string, int32_t, int, int>, ScaledEntry> m;
  return m;
}

const FaceEntry& face_for(const std::string& name, int32_t weight) {
  auto key = std::make_pair(name, weight);
  auto it = faces().find(key);
  if (it != faces().end()) return it->second;
  FaceEntry entry;
  Families fam = families_for(name);
  FcPattern* pattern = FcPatternCreate();
  for (const std::string& f : fam.names) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.generic));
  FcPatternAddInteger(pattern, FC_WEIGHT, fontconfig_weight(weight));
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match != nullptr) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
      entry.family = reinterpret_cast<const char*>(family);
    entry.face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (entry.face != nullptr && cairo_font_face_status(entry.face) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(entry.face);
      entry.face = nullptr;
    }
  }
  if (fam.expected != nullptr && entry.family.rfind(fam.expected, 0) != 0) {
    std::cerr << "panelhost: the face for \"" << name << "\" strings, " << fam.expected << " (Debian package "
              << fam.package << "), is not installed; they are drawn in "
              << (entry.family.empty() ? "no face" : entry.family) << "\n";
  }
  return faces().emplace(key, std::move(entry)).first->second;
}

// A face at an em of `size` pixels, its glyphs `stretch` times as wide as they are drawn.
const ScaledEntry* scaled_for(const std::string& name, int32_t weight, double size, double stretch) {
  int size64 = static_cast<int>(std::lround(size * 64));
  int across64 = static_cast<int>(std::lround(size * stretch * 64));
  auto key = std::make_tuple(name, weight, size64, across64);
  auto it = scaled_fonts().find(key);
  if (it != scaled_fonts().end()) return it->second.font != nullptr ? &it->second : nullptr;
  ScaledEntry entry;
  const FaceEntry& face = face_for(name, weight);
  if (face.face != nullptr) {
    cairo_matrix_t font_matrix, ctm;
    cairo_matrix_init_scale(&font_matrix, across64 / 64.0, size64 / 64.0);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    entry.font = cairo_scaled_font_create(face.face, &font_matrix, &ctm, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(entry.font) != CAIRO_STATUS_SUCCESS) {
      cairo_scaled_font_destroy(entry.font);
      entry.font = nullptr;
    } else {
      cairo_text_extents_t ext;
      cairo_scaled_font_text_extents(entry.font, "8", &ext);
      if (ext.height > 0) {
        entry.digit_centre = -(ext.y_bearing + ext.height / 2);
      } else {
        cairo_font_extents_t fe;
        cairo_scaled_font_extents(entry.font, &fe);
        entry.digit_centre = (fe.ascent - fe.descent) / 2;
      }
    }
  }
  auto& stored = scaled_fonts().emplace(key, entry).first->second;
  return stored.font != nullptr ? &stored : nullptr;
}

// The gauge's bytes as UTF-8: bytes from 0x80 read as Latin-1, control bytes as spaces.
void utf8_of(const std::string& bytes, std::string& out) {
  out.clear();
  for (unsigned char c : bytes) {
    if (c < 0x20 || c == 0x7F) {
      out.push_back(' ');
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

// A glyph's coverage as Cairo renders it, kept for the life of the process: `coverage` is
// width x height, its top-left `left`, `top` pixels from the glyph's origin pixel.
struct GlyphImage {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

const GlyphImage& glyph_image(cairo_scaled_font_t* font, unsigned long index) {
  static std::map<std::pair<cairo_scaled_font_t*, unsigned long>, GlyphImage> images;
  auto found = images.find({font, index});
  if (found != images.end()) return found->second;
  GlyphImage image;
  cairo_glyph_t glyph{index, 0, 0};
  cairo_text_extents_t ext;
  cairo_scaled_font_glyph_extents(font, &glyph, 1, &ext);
  if (ext.width > 0 && ext.height > 0) {
    // A margin of two pixels around the ink's extents holds the filtered edges.
    image.left = static_cast<int>(std::floor(ext.x_bearing)) - 2;
    image.top = static_cast<int>(std::floor(ext.y_bearing)) - 2;
    image.width = static_cast<int>(std::ceil(ext.x_bearing + ext.width)) + 2 - image.left;
    image.height = static_cast<int>(std::ceil(ext.y_bearing + ext.height)) + 2 - image.top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, image.width, image.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, font);
    glyph.x = -image.left;
    glyph.y = -image.top;
    cairo_show_glyphs(cr, &glyph, 1);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    image.coverage.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
      std::memcpy(image.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width),
                  data + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(image.width));
    cairo_surface_destroy(surface);
  }
  return images.emplace(std::make_pair(font, index), std::move(image)).first->second;
}

// Cairo's rounding of a glyph position to its pixel (halves up).
int pixel_of(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

// The em size of a string's face: four fifths of the box height, so that a line of digits fills
// the box with a margin above and below.
constexpr double kEmPerBoxHeight = 0.8;

bool layout(Layout& l, const char* face, int32_t weight, int box_w, int box_h, const std::string& text, double stretch) {
  if (l.font != nullptr && l.weight == weight && l.box_w == box_w && l.box_h == box_h && l.stretch == stretch &&
      l.text == text && l.face == face)
    return true;
  l.face = face;
  l.weight = weight;
  l.box_w = box_w;
  l.box_h = box_h;
  l.stretch = stretch;
  l.text = text;
  l.glyphs.clear();
  l.width = 0;
  l.ink_left = l.ink_right = 0;
  l.font = nullptr;
  if (box_h <= 0) return true;
  const ScaledEntry* scaled = scaled_for(l.face, weight, std::max(1.0, box_h * kEmPerBoxHeight), stretch);
  if (scaled == nullptr) return false;
  l.font = scaled->font;
  if (text.empty()) return true;
  utf8_of(text, l.utf8);
  // Cairo fills the layout's own glyph array when it is long enough (a character gives at most
  // one glyph), so a text that changes from frame to frame allocates nothing once it has been
  // as long before.
  l.glyphs.resize(std::max(l.glyphs.capacity(), l.utf8.size()));
  cairo_glyph_t* glyphs = l.glyphs.data();
  int count = static_cast<int>(l.glyphs.size());
  if (cairo_scaled_font_text_to_glyphs(l.font, 0, 0, l.utf8.c_str(), static_cast<int>(l.utf8.size()), &glyphs, &count,
                                       nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
    l.glyphs.clear();
    return true;
  }
  if (glyphs != l.glyphs.data()) {
    l.glyphs.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
  } else {
    l.glyphs.resize(static_cast<size_t>(count));
  }
  cairo_text_extents_t ext;
  cairo_scaled_font_glyph_extents(l.font, l.glyphs.data(), count, &ext);
  l.width = ext.x_advance;
  double x0 = std::round((box_w - l.width) / 2);
  if (ext.width > 0) {
    l.ink_left = x0 + ext.x_bearing;
    l.ink_right = l.ink_left + ext.width;
  }
  double baseline = std::round(box_h / 2.0 + scaled->digit_centre);
  for (cairo_glyph_t& g : l.glyphs) {
    g.x += x0;
    g.y += baseline;
  }
  return true;
}

void draw(const raster::Target& target, const Layout& l, int x, int y, uint32_t colour) {
  if (l.font == nullptr || l.glyphs.empty() || l.box_w <= 0 || l.box_h <= 0) return;
  // The glyphs' coverage added up over the box (as Cairo gathers a line of glyphs into one mask),
  // then the colour laid through it over the picture.
  static std::vector<uint8_t> mask;
  const int bw = l.box_w, bh = l.box_h;
  mask.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
  for (const cairo_glyph_t& g : l.glyphs) {
    const GlyphImage& image = glyph_image(l.font, g.index);
    const int gx = pixel_of(g.x) + image.left, gy = pixel_of(g.y) + image.top;
    const int x0 = std::max(0, gx), x1 = std::min(bw, gx + image.width);
    for (int row = std::max(0, gy); row < std::min(bh, gy + image.height); ++row) {
      const uint8_t* from = image.coverage.data() + static_cast<size_t>(row - gy) * static_cast<size_t>(image.width) - gx;
      uint8_t* to = mask.data() + static_cast<size_t>(row) * static_cast<size_t>(bw);
      for (int col = x0; col < x1; ++col) to[col] = static_cast<uint8_t>(std::min(255, to[col] + from[col]));
    }
  }
  const uint32_t source = 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
  const raster::Rect area = raster::Rect{x, y, x + bw, y + bh}.intersect(target.bounds());
  const raster::lay::Tint tint = raster::loops().tint;
  for (int py = area.y0; py < area.y1; ++py) {
    const uint8_t* m = mask.data() + static_cast<size_t>(py - y) * static_cast<size_t>(bw) - x;
    uint32_t* row = target.pixels + static_cast<size_t>(py) * static_cast<size_t>(target.width);
    tint(row + area.x0, source, m + area.x0, static_cast<size_t>(area.x1 - area.x0));
  }
}

std::string resolved_family(const char* face, int32_t weight) { return face_for(face, weight).family; }

}  // namespace panelhost::text

#if defined(__SANITIZE_ADDRESS__)
// fontconfig leaks a few blocks once per process while it parses its configuration files (inside
// FcInitLoadConfigAndFonts, under expat); every program that draws text would report them. Only
// leaks allocated inside libfontconfig are passed over.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
