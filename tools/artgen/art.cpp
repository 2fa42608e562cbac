/*
 * Holds the artwork generator's drawing kit, which builds on cairo. Each recipe registers itself
 * in a name-to-function map while static objects are being built; the generator later runs a
 * recipe on an Artwork. An Artwork keeps one RGB24 image surface and its context per bitmap id,
 * owns both, and releases them when it is destroyed. The free helpers take colours on a 0..255
 * scale and divide by 255 for cairo; they draw straight onto the context a recipe was given.
 */
#include "art.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace art {

// A function-local static, so a Register built during another file's static initialisation still
// finds the map already constructed, whatever the order across files.
std::map<std::string, Recipe>& registry() {
  static std::map<std::string, Recipe> r;
  return r;
}

const std::map<std::string, Recipe>& recipes() { return registry(); }

// A second recipe under the same deliverable name replaces the first, with no error.
Register::Register(const char* deliverable, Recipe recipe) { registry()[deliverable] = recipe; }

// Each context is destroyed before the surface it draws on.
Artwork::~Artwork() {
  for (auto& [id, e] : entries_) {
    cairo_destroy(e.cr);
    cairo_surface_destroy(e.surface);
  }
}

// An id may be started only once, and both sides must be at least one pixel; either failure throws
// before anything is allocated.
cairo_t* Artwork::bitmap(uint32_t id, int width, int height) {
  if (entries_.count(id) != 0) throw std::runtime_error("bitmap " + std::to_string(id) + " is drawn twice");
  if (width <= 0 || height <= 0) throw std::runtime_error("bitmap " + std::to_string(id) + " has no size");
  Entry e;
  e.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  e.cr = cairo_create(e.surface);
  fill_all(e.cr, kBlack);
  entries_[id] = e;
  return e.cr;
}

// The new bitmap takes the source's size, so a copy of a 147x147 bitmap is also 147x147. Copying
// an id onto itself throws in bitmap(), because that id is already in use.
cairo_t* Artwork::copy(uint32_t id, uint32_t from) {
  auto it = entries_.find(from);
  if (it == entries_.end()) throw std::runtime_error("bitmap " + std::to_string(from) + " is not drawn yet");
  cairo_surface_t* src = it->second.surface;
  // Pending drawing on the source context is written to its pixels before they are read.
  cairo_surface_flush(src);
  cairo_t* cr = bitmap(id, cairo_image_surface_get_width(src), cairo_image_surface_get_height(src));
  cairo_save(cr);
  cairo_set_source_surface(cr, src, 0, 0);
  // SOURCE replaces the black fill outright instead of blending over it; save and restore hand the
  // recipe back a context with its default operator.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  return cr;
}

void set_colour(cairo_t* cr, Colour c, double alpha) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void fill_all(cairo_t* cr, Colour c) {
  cairo_save(cr);
  // SOURCE writes the colour over every pixel whatever was there; the save and restore keep the
  // caller's operator and source.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  set_colour(cr, c);
  cairo_paint(cr);
  cairo_restore(cr);
}

void add_stop(cairo_pattern_t* gradient, double offset, Colour c) {
  // The Colour fields are doubles, so these divisions are not integer divisions.
  cairo_pattern_add_color_stop_rgb(gradient, offset, c.r / 255, c.g / 255, c.b / 255);
}

void disc(cairo_t* cr, double cx, double cy, double radius, Colour c) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  set_colour(cr, c);
  cairo_fill(cr);
}

void polygon(cairo_t* cr, std::initializer_list<Point> points) {
  cairo_new_path(cr);
  for (const Point& p : points) cairo_line_to(cr, p.x, p.y);  // the first one moves there
  cairo_close_path(cr);
}

void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void fill_rectangle(cairo_t* cr, double x, double y, double w, double h, Colour c) {
  cairo_rectangle(cr, x, y, w, h);
  set_colour(cr, c);
  cairo_fill(cr);
}

void frame(cairo_t* cr, double x, double y, double w, double h, double width, Colour c) {
  cairo_rectangle(cr, x, y, w, h);
  set_colour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void bezel(cairo_t* cr, double cx, double cy, double outer, double inner, Colour ring, Colour face) {
  // The ring disc is filled first and the face disc painted over it, leaving a band outer minus
  // inner wide.
  for (auto [radius, colour] : {std::pair{outer, ring}, std::pair{inner, face}}) {
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    set_colour(cr, colour);
    cairo_fill(cr);
  }
}

void box_bezel(cairo_t* cr, double x, double y, double w, double h, double border, Colour ring, Colour inside) {
  // With border 2 around a 10x10 box at (5, 5), the ring fills 14x14 from (3, 3), and the inside
  // then covers all but a 2-pixel band.
  fill_rectangle(cr, x - border, y - border, w + 2 * border, h + 2 * border, ring);
  fill_rectangle(cr, x, y, w, h, inside);
}

void screw(cairo_t* cr, double x, double y, const Screw& look) {
  cairo_arc(cr, x, y, look.radius, 0, 2 * M_PI);
  set_colour(cr, look.head);
  cairo_fill(cr);
  // The slot is drawn by line(), which saves and restores, so the caller's source and width
  // survive.
  line(cr, x - look.slot_reach, y - look.slot_reach, x + look.slot_reach, y + look.slot_reach, look.slot_width, look.slot);
}

void fill_and_outline(cairo_t* cr, Colour fill, Colour outline, double width) {
  set_colour(cr, fill);
  // The fill keeps the path, so the stroke that follows outlines the same shape.
  cairo_fill_preserve(cr);
  set_colour(cr, outline);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void knurled_rim(cairo_t* cr, double cx, double cy, double radius, double depth, int teeth, double width, Colour rim,
                 Colour grip) {
  disc(cr, cx, cy, radius, rim);
  // Teeth are 360/teeth degrees apart, for example 30 degrees for 12, starting at +x. When teeth
  // is zero, only the plain disc is drawn.
  for (int i = 0; i < teeth; ++i) radial_line(cr, cx, cy, i * (360.0 / teeth), radius - depth, radius, width, grip);
}

namespace {

void select_face(cairo_t* cr, Face face) {
  switch (face) {
    case Face::sans:
      cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      break;
    case Face::sans_bold:
      cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      break;
    case Face::condensed:
      cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      break;
    case Face::serif:
      cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      break;
  }
}

}  // namespace

void text_centred(cairo_t* cr, double x, double y, const std::string& text, double size, Colour c, Face face) {
  cairo_save(cr);
  select_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  set_colour(cr, c);
  // The extents' bearings shift the start point so that the ink's bounding box, not the origin, is
  // centred on (x, y).
  cairo_move_to(cr, x - ext.width / 2 - ext.x_bearing, y - ext.height / 2 - ext.y_bearing);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void text_left(cairo_t* cr, double x, double baseline, const std::string& text, double size, Colour c, Face face) {
  cairo_save(cr);
  select_face(cr, face);
  cairo_set_font_size(cr, size);
  set_colour(cr, c);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

// Cairo's y axis points down, so positive angles turn clockwise: 90 degrees at radius 10 from (0,
// 0) gives (0, 10).
void polar(double cx, double cy, double degrees, double radius, double& x, double& y) {
  double a = degrees * M_PI / 180.0;
  x = cx + radius * std::cos(a);
  y = cy + radius * std::sin(a);
}

// The inverse of polar(): the point (0, 10) seen from (0, 0) gives 90.
double direction(double cx, double cy, double x, double y) { return std::atan2(y - cy, x - cx) * 180.0 / M_PI; }

void radial_line(cairo_t* cr, double cx, double cy, double degrees, double r0, double r1, double width, Colour c) {
  double x0, y0, x1, y1;
  polar(cx, cy, degrees, r0, x0, y0);
  polar(cx, cy, degrees, r1, x1, y1);
  line(cr, x0, y0, x1, y1, width, c);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Colour c) {
  cairo_save(cr);
  set_colour(cr, c);
  cairo_set_line_width(cr, width);
  // Butt caps end the stroke exactly at its end points, so ticks between r0 and r1 do not overrun
  // either radius.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void seven_segment(cairo_t* cr, double x, double y, double w, double h, int digit, Colour on, const Colour* off) {
  // Segments a..g: top, upper right, lower right, bottom, lower left, upper left, middle.
  static const unsigned char patterns[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // Bit s of the pattern lights segment s, counting a through g. Digit 1 is 0x06, bits 1 and 2,
  // which are segments b and c. Any digit outside 0..9 lights no segment.
  unsigned char lit = digit >= 0 && digit <= 9 ? patterns[digit] : 0;
  // For w = 20, t = 3.2 and g = 0.8; below w = 12.5 the thickness holds at 2.
  double t = std::max(2.0, w * 0.16);  // stroke thickness
  double g = t * 0.25;                 // gap between segments
  double mid = y + h / 2;
  struct Seg {
    double x0, y0, x1, y1;
  };
  const Seg segs[7] = {
      {x + t / 2 + g, y + t / 2, x + w - t / 2 - g, y + t / 2},              // a
      {x + w - t / 2, y + t / 2 + g, x + w - t / 2, mid - g},                // b
      {x + w - t / 2, mid + g, x + w - t / 2, y + h - t / 2 - g},            // c
      {x + t / 2 + g, y + h - t / 2, x + w - t / 2 - g, y + h - t / 2},      // d
      {x + t / 2, mid + g, x + t / 2, y + h - t / 2 - g},                    // e
      {x + t / 2, y + t / 2 + g, x + t / 2, mid - g},                        // f
      {x + t / 2 + g, mid, x + w - t / 2 - g, mid},                          // g
  };
  for (int s = 0; s < 7; ++s) {
    bool is_on = (lit >> s) & 1;
    // An unlit segment is skipped unless an off colour was given.
    if (!is_on && off == nullptr) continue;
    const Seg& sg = segs[s];
    // A hexagonal segment: pointed ends along its length.
    bool horizontal = sg.y0 == sg.y1;
    cairo_new_path(cr);
    if (horizontal) {
      cairo_move_to(cr, sg.x0, sg.y0);
      cairo_line_to(cr, sg.x0 + t / 2, sg.y0 - t / 2);
      cairo_line_to(cr, sg.x1 - t / 2, sg.y0 - t / 2);
      cairo_line_to(cr, sg.x1, sg.y1);
      cairo_line_to(cr, sg.x1 - t / 2, sg.y0 + t / 2);
      cairo_line_to(cr, sg.x0 + t / 2, sg.y0 + t / 2);
    } else {
      cairo_move_to(cr, sg.x0, sg.y0);
      cairo_line_to(cr, sg.x0 + t / 2, sg.y0 + t / 2);
      cairo_line_to(cr, sg.x1 + t / 2, sg.y1 - t / 2);
      cairo_line_to(cr, sg.x1, sg.y1);
      cairo_line_to(cr, sg.x1 - t / 2, sg.y1 - t / 2);
      cairo_line_to(cr, sg.x0 - t / 2, sg.y0 + t / 2);
    }
    cairo_close_path(cr);
    set_colour(cr, is_on ? on : *off);
    cairo_fill(cr);
  }
}

void needle_shape(cairo_t* cr, double px, double py, double length, double width, double hub, Colour body,
                  Colour outline) {
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, px - hub * 0.5, py - width / 2);
  // The blade keeps its full width until 1.6 widths before the tip, then narrows to a point at px
  // + length.
  cairo_line_to(cr, px + length - width * 1.6, py - width / 2);
  cairo_line_to(cr, px + length, py);
  cairo_line_to(cr, px + length - width * 1.6, py + width / 2);
  cairo_line_to(cr, px - hub * 0.5, py + width / 2);
  cairo_close_path(cr);
  // The hub circle is a separate sub-path, so one fill covers both blade and hub, and one 0.8-wide
  // stroke outlines both.
  cairo_new_sub_path(cr);
  cairo_arc(cr, px, py, hub, 0, 2 * M_PI);
  set_colour(cr, body);
  cairo_fill_preserve(cr);
  set_colour(cr, outline);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// With no anti-aliasing, every pixel takes exactly the drawn colour and no edge pixel is blended
// with its neighbours.
void crisp(cairo_t* cr) { cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); }

}  // namespace art
