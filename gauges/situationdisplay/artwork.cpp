// Horizontal situation indicator artwork: the screen, the compass card and its window with the
// lubber triangle, the heading bug, the two bearing pointers, the course pointer with its
// deviation dots and the deviation bar, the source annunciations and the pointer symbols.
//
// Needles point up from their pivot, which the host puts on the face centre (150, 150); the card
// and the deviation bar are drawn about their texture centre, which the host puts there too. The
// card's window is 256 x 256 at (23, 23), so its centre (128, 128) is the face centre as well.

#include <cmath>
#include <string>

#include "art.h"
#include "compass_art.h"

namespace {

using art::Colour;
using art::polygon;

constexpr Colour kScreen{4, 4, 6};
constexpr Colour kMarking{240, 240, 240};
constexpr Colour kOrange{255, 140, 0};
constexpr Colour kGreen{60, 235, 90};
constexpr Colour kYellow{245, 225, 20};
constexpr Colour kRed{225, 30, 30};
constexpr Colour kOutline{20, 20, 20};

// Radii on the face, from the centre.
constexpr double kRoseRadius = 112;    // outer end of the card's ticks
constexpr double kBugOuter = 121.5;    // the bug sits outside the ticks (its pivot row is 121)
constexpr double kBugDepth = 9;

void fill(cairo_t* cr, Colour c) {
  art::set_colour(cr, c);
  cairo_fill(cr);
}

void fill_outlined(cairo_t* cr, Colour c) {
  art::set_colour(cr, c);
  cairo_fill_preserve(cr);
  art::set_colour(cr, kOutline);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// ---- screen and card ----------------------------------------------------------------------------

void screen(art::Artwork& art) {
  cairo_t* cr = art.bitmap(0x1000, 300, 300);
  art::rounded_rectangle(cr, 0, 0, 300, 300, 9);
  fill(cr, Colour{64, 64, 68});
  art::rounded_rectangle(cr, 1.5, 1.5, 297, 297, 8);
  fill(cr, Colour{40, 40, 44});
  art::rounded_rectangle(cr, 3, 3, 294, 294, 7);
  fill(cr, kScreen);
}

void card(art::Artwork& art) {
  constexpr double c = 366 / 2.0;
  cairo_t* cr = art.bitmap(0x1001, 366, 366);
  compass::rose(cr, c, c,
                {.radius = kRoseRadius, .tick_5 = 6, .tick_10 = 11, .label_radius = 92, .label_size = 14,
                 .cardinal_size = 16, .marking = kMarking, .cardinal = kMarking});
}

// The card's window: wholly window, with the fixed lubber triangle and the 45-degree marks on top.
void card_window(art::Artwork& art) {
  constexpr double c = 128;
  cairo_t* cr = art.bitmap(0x1004, 256, 256);
  art::fill_all(cr, art::kWindow);
  for (int a = 45; a < 360; a += 90) art::radial_line(cr, c, c, a - 90, kRoseRadius + 2, kRoseRadius + 12, 2.5, kMarking);
  polygon(cr, {{c - 6, c - kRoseRadius - 12}, {c + 6, c - kRoseRadius - 12}, {c, c - kRoseRadius - 1}});
  fill(cr, kOrange);
  art::fill_all(art.bitmap(0x1008, 256, 256), art::kWindow);
}

// ---- needles (pointing up from the pivot) --------------------------------------------------------

void heading_bug(art::Artwork& art) {
  cairo_t* cr = art.bitmap(0x1112, 21, 123);
  constexpr double x = 10.5, top = 121.5 - kBugOuter;
  constexpr double bottom = top + kBugDepth;
  polygon(cr, {{x - 7, top}, {x - 2, top}, {x, top + 4}, {x + 2, top}, {x + 7, top}, {x + 7, bottom},
               {x - 7, bottom}});
  fill_outlined(cr, kOrange);
}

// A bearing pointer: head and tail segments on the outer part of the card, the centre left clear
// for the course pointer. The pivot is at (8, pivot_y).
void bearing_pointer(art::Artwork& art, uint32_t id, double pivot_y, bool double_bar, Colour c) {
  const int h = static_cast<int>(2 * pivot_y) + 1;
  cairo_t* cr = art.bitmap(id, 17, h);
  constexpr double x = 8.5;
  const double tip = 0.5, tail = h - 0.5, inner = 28;
  const double head_end = pivot_y + 0.5 - inner, tail_start = pivot_y + 0.5 + inner;
  cairo_set_line_width(cr, 2.2);
  art::set_colour(cr, c);
  if (double_bar) {
    polygon(cr, {{x, tip}, {x + 7, tip + 12}, {x - 7, tip + 12}});
    cairo_stroke(cr);
    for (double dx : {-3.0, 3.0}) {
      art::line(cr, x + dx, tip + 12, x + dx, head_end, 2.2, c);
      art::line(cr, x + dx, tail_start, x + dx, tail, 2.2, c);
    }
  } else {
    polygon(cr, {{x, tip}, {x + 6, tip + 12}, {x - 6, tip + 12}});
    fill(cr, c);
    art::line(cr, x, tip + 10, x, head_end, 2.6, c);
    art::line(cr, x, tail_start, x, tail - 4, 2.6, c);
    art::line(cr, x - 6, tail, x, tail - 8, 2.2, c);
    art::line(cr, x + 6, tail, x, tail - 8, 2.2, c);
  }
}

// Deviation dots lie this far apart across the course pointer; the bar's scale (0.5 px per unit of
// the deviation, which runs to 127) puts two dots at 116 units.
constexpr double kDotSpacing = 29;
constexpr double kBarHalfLength = 31;

void course_pointer(art::Artwork& art) {
  cairo_t* cr = art.bitmap(0x1005, 123, 139);
  constexpr double x = 61.5, pivot = 69.5;
  // Deviation dots across the pivot.
  for (int k : {-2, -1, 1, 2}) {
    cairo_new_path(cr);
    cairo_arc(cr, x + k * kDotSpacing, pivot, 3, 0, 2 * M_PI);
    art::set_colour(cr, kMarking);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  // Head: arrow and shaft down to the deviation bar's reach; tail below it.
  const double head_end = pivot - kBarHalfLength - 3, tail_start = pivot + kBarHalfLength + 3;
  polygon(cr, {{x, 0.5}, {x + 8, 16}, {x + 2.5, 16}, {x + 2.5, head_end}, {x - 2.5, head_end}, {x - 2.5, 16},
               {x - 8, 16}});
  fill_outlined(cr, kGreen);
  cairo_rectangle(cr, x - 2.5, tail_start, 5, 138.5 - tail_start);
  fill_outlined(cr, kGreen);
}

void deviation_bar(art::Artwork& art) {
  constexpr double c = 366 / 2.0;
  cairo_t* cr = art.bitmap(0x1100, 366, 366);
  cairo_rectangle(cr, c - 2.5, c - kBarHalfLength, 5, 2 * kBarHalfLength);
  fill_outlined(cr, kGreen);
  art::fill_all(art.bitmap(0x1103, 256, 256), art::kWindow);
}

// ---- annunciations and symbols ------------------------------------------------------------------

void source_annunciator(art::Artwork& art) {
  const char* const texts[] = {"", "LOC1", "VOR1", "GPS", "HDG"};
  for (int k = 0; k < 5; ++k) {
    cairo_t* cr = art.bitmap(0x1010 + 3 * k, 20, 90);
    std::string text = texts[k];
    for (std::size_t i = 0; i < text.size(); ++i)
      art::text_centred(cr, 10, 9 + 16.0 * i, std::string(1, text[i]), 13, kYellow, art::Face::sans_bold);
  }
}

// A small upright pointer symbol, centred on column x of images `width` wide. The second pointer's
// symbol stands 8 pixels from the face's right edge, so its images are 8 wide and end there.
void symbols(art::Artwork& art, uint32_t id, int width, double x, bool double_bar, Colour lit) {
  art.bitmap(id, width, 26);
  for (int k = 1; k <= 2; ++k) {
    cairo_t* cr = art.bitmap(id + 3 * k, width, 26);
    Colour c = k == 1 ? lit : kRed;
    polygon(cr, {{x, 1}, {x + 3.5, 8}, {x - 3.5, 8}});
    fill(cr, c);
    if (double_bar) {
      for (double dx : {-2.0, 2.0}) art::line(cr, x + dx, 8, x + dx, 25, 1.6, c);
    } else {
      art::line(cr, x, 7, x, 25, 2, c);
    }
  }
}

}  // namespace

ZT84_ARTWORK(situationdisplay) {
  screen(art);
  card(art);
  card_window(art);
  heading_bug(art);
  bearing_pointer(art, 0x1009, 92, false, kMarking);
  bearing_pointer(art, 0x100A, 89, true, kYellow);
  course_pointer(art);
  deviation_bar(art);
  source_annunciator(art);
  symbols(art, 0x1104, 13, 6.5, false, kMarking);
  symbols(art, 0x110B, 8, 4, true, kYellow);
}
