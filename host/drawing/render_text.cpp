#include "render_text.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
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

std::map<std::tuple<std::string, int32_t, int>, ScaledEntry>& scaled_fonts() {
  static std::map<std::tuple<std::string, int32_t, int>, ScaledEntry> m;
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

const ScaledEntry* scaled_for(const std::string& name, int32_t weight, double size) {
  int size64 = static_cast<int>(std::lround(size * 64));
  auto key = std::make_tuple(name, weight, size64);
  auto it = scaled_fonts().find(key);
  if (it != scaled_fonts().end()) return it->second.font != nullptr ? &it->second : nullptr;
  ScaledEntry entry;
  const FaceEntry& face = face_for(name, weight);
  if (face.face != nullptr) {
    cairo_matrix_t font_matrix, ctm;
    cairo_matrix_init_scale(&font_matrix, size64 / 64.0, size64 / 64.0);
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
std::string utf8_of(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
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
  return out;
}

}  // namespace

// The em size of a string's face: four fifths of the box height, so that a line of digits fills
// the box with a margin above and below.
constexpr double kEmPerBoxHeight = 0.8;

bool layout(Layout& l, const char* face, int32_t weight, int box_w, int box_h, const std::string& text) {
  if (l.font != nullptr && l.weight == weight && l.box_w == box_w && l.box_h == box_h && l.text == text && l.face == face)
    return true;
  l.face = face;
  l.weight = weight;
  l.box_w = box_w;
  l.box_h = box_h;
  l.text = text;
  l.glyphs.clear();
  l.width = 0;
  l.font = nullptr;
  if (box_h <= 0) return true;
  const ScaledEntry* scaled = scaled_for(l.face, weight, std::max(1.0, box_h * kEmPerBoxHeight));
  if (scaled == nullptr) return false;
  l.font = scaled->font;
  if (text.empty()) return true;
  std::string utf8 = utf8_of(text);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(l.font, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()), &glyphs, &count,
                                       nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
    return true;
  }
  cairo_text_extents_t ext;
  cairo_scaled_font_glyph_extents(l.font, glyphs, count, &ext);
  l.width = ext.x_advance;
  double x0 = std::round((box_w - l.width) / 2);
  double baseline = std::round(box_h / 2.0 + scaled->digit_centre);
  l.glyphs.assign(glyphs, glyphs + count);
  cairo_glyph_free(glyphs);
  for (cairo_glyph_t& g : l.glyphs) {
    g.x += x0;
    g.y += baseline;
  }
  return true;
}

void draw(cairo_t* cr, const Layout& l, int x, int y, uint32_t colour) {
  if (l.font == nullptr || l.glyphs.empty() || l.box_w <= 0 || l.box_h <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, l.box_w, l.box_h);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_set_scaled_font(cr, l.font);
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0);
  cairo_show_glyphs(cr, l.glyphs.data(), static_cast<int>(l.glyphs.size()));
  cairo_restore(cr);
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
