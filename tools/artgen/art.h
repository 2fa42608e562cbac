#pragma once

// The artwork generator's drawing kit. Each gauge folder holds an artwork recipe that draws the
// gauge's bitmaps at build time:
//
//   ZT84_ARTWORK(climbrate) {
//     cairo_t* cr = art.bitmap(0x1000, 147, 147);
//     ...
//   }
//
// Bitmaps start pure black, the colour that image flag 0x1 leaves undrawn. Mask windows are
// painted in kWindow (1, 1, 1).

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace art {

struct Colour {
  double r, g, b;  // 0..255
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWindow{1, 1, 1};
inline constexpr Colour kWhite{255, 255, 255};

class Artwork {
 public:
  ~Artwork();
  // Starts bitmap `id`, width x height, filled pure black; the context stays valid until the
  // recipe returns.
  cairo_t* bitmap(uint32_t id, int width, int height);
  // Starts bitmap `id` as a copy of an earlier bitmap of this recipe.
  cairo_t* copy(uint32_t id, uint32_t from);

  struct Entry {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
  };
  const std::map<uint32_t, Entry>& entries() const { return entries_; }

 private:
  std::map<uint32_t, Entry> entries_;
};

using Recipe = void (*)(Artwork&);

struct Register {
  Register(const char* deliverable, Recipe recipe);
};

const std::map<std::string, Recipe>& recipes();

// ---- helpers -----------------------------------------------------------------------------------

void set_colour(cairo_t* cr, Colour c, double alpha = 1.0);
void fill_all(cairo_t* cr, Colour c);
// A colour stop of a gradient.
void add_stop(cairo_pattern_t* gradient, double offset, Colour c);

struct Point {
  double x, y;
};

// ---- paths, to fill or stroke as the picture needs ----------------------------------------------

// A closed polygon through `points`, as a new path (whatever path was begun is dropped).
void polygon(cairo_t* cr, std::initializer_list<Point> points);
// The box (x, y, w, h) with its corners rounded to radius r, as a closed sub-path of its own (a
// path already begun is kept: several boxes make one path).
void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r);

// ---- filled shapes -----------------------------------------------------------------------------

// A filled disc.
void disc(cairo_t* cr, double cx, double cy, double radius, Colour c);
// A filled rectangle.
void fill_rectangle(cairo_t* cr, double x, double y, double w, double h, Colour c);
// A rectangle's outline, `width` wide, centred on the edges of (x, y, w, h).
void frame(cairo_t* cr, double x, double y, double w, double h, double width, Colour c);
// A round bezel about (cx, cy): a ring in `ring` out to radius `outer`, and within radius `inner`
// the face in `face` (pure black leaves a hole through which the panel shows). Like cairo_arc, the
// ring's outline continues a path already begun (a text's end point among them).
void bezel(cairo_t* cr, double cx, double cy, double outer, double inner, Colour ring, Colour face);
// A square bezel round the box (x, y, w, h): a band `border` wide in `ring` outside it, and the box
// filled with `inside`.
void box_bezel(cairo_t* cr, double x, double y, double w, double h, double border, Colour ring, Colour inside);

// A slotted screw head seen from the front: a disc with a diagonal slot across it, from the upper
// left to the lower right. Like cairo_arc, the head's outline continues a path already begun.
struct Screw {
  double radius;
  double slot_reach;  // the slot's ends, from the centre along each axis
  double slot_width;
  Colour head, slot;
};
void screw(cairo_t* cr, double x, double y, const Screw& look);

// Fills the current path in `fill` and outlines it `width` wide in `outline`.
void fill_and_outline(cairo_t* cr, Colour fill, Colour outline, double width);
// The knurled rim of a knob seen from the front: a disc of `radius` in `rim`, with `teeth` grip
// lines `width` wide in `grip`, evenly round it from `depth` inside its edge out to the edge.
void knurled_rim(cairo_t* cr, double cx, double cy, double radius, double depth, int teeth, double width, Colour rim,
                 Colour grip);

enum class Face { sans, sans_bold, serif, condensed };
// Text centred on (x, y) (both directions), `size` pixels high.
void text_centred(cairo_t* cr, double x, double y, const std::string& text, double size, Colour c,
                  Face face = Face::sans_bold);
void text_left(cairo_t* cr, double x, double baseline, const std::string& text, double size, Colour c,
               Face face = Face::sans_bold);

// A straight line from (x0, y0) to (x1, y1) with butt ends.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Colour c);

// A tick along the ray from (cx, cy) at `degrees` clockwise from +x, between radii r0 and r1.
void radial_line(cairo_t* cr, double cx, double cy, double degrees, double r0, double r1, double width, Colour c);

// The point at `radius` along the ray from (cx, cy) at `degrees` clockwise from +x.
void polar(double cx, double cy, double degrees, double radius, double& x, double& y);

// Degrees clockwise from +x of the direction from (cx, cy) to (x, y).
double direction(double cx, double cy, double x, double y);

// A lit seven-segment digit (0..9) in a box of w x h at (x, y); unlit segments are drawn in `off`
// when given.
void seven_segment(cairo_t* cr, double x, double y, double w, double h, int digit, Colour on,
                   const Colour* off = nullptr);

// A needle pointing toward +x from its pivot (px, py): hub of radius `hub`, a tapered blade to
// `length` px from the pivot.
void needle_shape(cairo_t* cr, double px, double py, double length, double width, double hub, Colour body,
                  Colour outline);

// Turns off anti-aliasing: colours that must stay exact (mask windows, colour keys).
void crisp(cairo_t* cr);

}  // namespace art

#define ZT84_ARTWORK(deliverable)                                                     \
  static void zt84_draw_##deliverable(art::Artwork& art);                            \
  static const art::Register zt84_register_##deliverable(#deliverable, &zt84_draw_##deliverable); \
  static void zt84_draw_##deliverable(art::Artwork& art)
