#pragma once

// Artwork of the engine readouts. The bar, digit and cover pictures are the same in the three
// modules; each face differs only in its title, unit, numerals and range marks, which a module's
// recipe gives as a FaceDesign. Positions along the scale are in segments from its low end
// (0 at bottom right, 27 at the middle of the left side, 54 at top right), so marks and numerals
// stand exactly where the bars light for their values.

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "art.h"
#include "layout.h"

namespace engine_readout::artwork {

// The arc: centred on the face's left-right split of the bars, so the lower bar's first row is
// the horizontal through the centre. The scale starts 60 degrees clockwise from +x (bottom right)
// and sweeps 240 degrees round the left to the top right.
inline constexpr double kCx = 120.0;
inline constexpr double kCy = kLowerBarY;
inline constexpr double kStartDegrees = 60.0;
inline constexpr double kSweepDegrees = 240.0;
inline constexpr double kSegmentInner = 84.0;
inline constexpr double kSegmentOuter = 98.0;
inline constexpr double kSegmentGapDegrees = 1.15;
inline constexpr double kBandInner = 78.5;  // range band, inside the segments
inline constexpr double kBandOuter = 81.5;
inline constexpr double kTickInner = 72.0;
inline constexpr double kNumeralRadius = 61.0;

inline constexpr art::Colour kFace{8, 8, 8};  // also the cover's colour
inline constexpr art::Colour kBezel{54, 55, 58};
inline constexpr art::Colour kBezelEdge{92, 93, 97};
inline constexpr art::Colour kSegmentOff{36, 37, 39};
inline constexpr art::Colour kSegmentOn{236, 240, 228};
inline constexpr art::Colour kDigitOn{242, 244, 232};
inline constexpr art::Colour kMarking{226, 226, 222};
inline constexpr art::Colour kGreen{38, 184, 72};
inline constexpr art::Colour kYellow{240, 200, 32};
inline constexpr art::Colour kRed{228, 40, 34};

inline double angle_at(double position) { return kStartDegrees + position * kSweepDegrees / kSegments; }

// The ring sector between two scale positions and two radii, as a closed path.
inline void sector_path(cairo_t* cr, double from, double to, double inner, double outer) {
  double a0 = angle_at(from) * M_PI / 180.0, a1 = angle_at(to) * M_PI / 180.0;
  cairo_new_path(cr);
  cairo_arc(cr, kCx, kCy, outer, a0, a1);
  cairo_arc_negative(cr, kCx, kCy, inner, a1, a0);
  cairo_close_path(cr);
}

// Segment i (0..53) as a path; every picture of a segment uses this one shape.
inline void segment_path(cairo_t* cr, int i) {
  double half_gap = kSegmentGapDegrees / 2 * kSegments / kSweepDegrees;  // in segments
  sector_path(cr, i + half_gap, i + 1 - half_gap, kSegmentInner, kSegmentOuter);
}

inline void fill_segment(cairo_t* cr, int i, art::Colour c) {
  segment_path(cr, i);
  art::set_colour(cr, c);
  cairo_fill(cr);
}

// ---- the face --------------------------------------------------------------------------------

struct Numeral {
  double position;
  const char* text;
};

struct FaceDesign {
  const char* title;
  const char* unit;
  std::vector<Numeral> numerals;
  double green_from, green_to;    // positions of the green arc
  double yellow_from, yellow_to;  // positions of the yellow arc
  double red_at;                  // position of the red limit mark
  int ones_x;                     // left edge of the ones digit
  bool decimal_point;             // a point between the tens and ones digits
};

inline void draw_face(art::Artwork& art, const FaceDesign& d) {
  cairo_t* cr = art.bitmap(kFaceBitmap, kFaceWidth, kFaceHeight);
  // Bezel and face; the corners stay pure black so the panel shows through.
  art::rounded_rectangle(cr, 0.5, 0.5, kFaceWidth - 1, kFaceHeight - 1, 14);
  art::set_colour(cr, kBezel);
  cairo_fill_preserve(cr);
  art::set_colour(cr, kBezelEdge);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  art::rounded_rectangle(cr, 7, 7, kFaceWidth - 14, kFaceHeight - 14, 9);
  art::set_colour(cr, kFace);
  cairo_fill(cr);

  // Unlit segments, which the bars light over.
  for (int i = 0; i < kSegments; ++i) fill_segment(cr, i, kSegmentOff);

  // Range arcs and the red limit.
  auto band = [cr](double from, double to, art::Colour c) {
    if (to <= from) return;
    sector_path(cr, from, to, kBandInner, kBandOuter);
    art::set_colour(cr, c);
    cairo_fill(cr);
  };
  band(d.green_from, d.green_to, kGreen);
  band(d.yellow_from, d.yellow_to, kYellow);
  art::radial_line(cr, kCx, kCy, angle_at(d.red_at), kTickInner - 3, kSegmentInner - 2.0, 3.0, kRed);

  // Ticks and numerals.
  for (std::size_t n = 0; n < d.numerals.size(); ++n) {
    const Numeral& m = d.numerals[n];
    art::radial_line(cr, kCx, kCy, angle_at(m.position), kTickInner, kBandInner - 0.5, 2.0, kMarking);
    if (n + 1 < d.numerals.size()) {
      double half = (m.position + d.numerals[n + 1].position) / 2;
      art::radial_line(cr, kCx, kCy, angle_at(half), kTickInner + 3, kBandInner - 0.5, 1.2, kMarking);
    }
    double x, y;
    art::polar(kCx, kCy, angle_at(m.position), kNumeralRadius, x, y);
    art::text_centred(cr, x, y, m.text, 14, kMarking, art::Face::sans_bold);
  }

  // Title and unit above and below the digits.
  double digits_centre = (kHundredsX + d.ones_x + kDigitWidth) / 2.0;
  art::text_centred(cr, digits_centre, kDigitY - 17, d.title, 17, kMarking, art::Face::sans_bold);
  art::text_centred(cr, digits_centre, kDigitY + kDigitHeight + 16, d.unit, 10.5, kMarking, art::Face::condensed);

  if (d.decimal_point) {
    double x = (kTensX + kDigitWidth + d.ones_x) / 2.0;
    cairo_new_path(cr);
    cairo_arc(cr, x, kDigitY + kDigitHeight - 5.5, 2.3, 0, 2 * M_PI);
    art::set_colour(cr, kDigitOn);
    cairo_fill(cr);
  }
}

// ---- bars, digits, cover ---------------------------------------------------------------------

// Bar image k lights segments first .. first + k - 1. Round the lit run the image repeats the
// face exactly (face colour and any unlit segment edge), so that the lit segments' soft edges
// blend into the face as drawn; everything else stays pure black and is not drawn.
inline void draw_bar(art::Artwork& art, uint32_t first_id, int width, int height, int top, int first_segment) {
  for (int k = 0; k < kBarImages; ++k) {
    cairo_t* cr = art.bitmap(icon_image(first_id, k), width, height);
    if (k == 0) continue;
    cairo_translate(cr, 0, -top);
    int from = first_segment, to = first_segment + k;
    cairo_save(cr);
    art::crisp(cr);
    sector_path(cr, from, to, kSegmentInner - 1.0, kSegmentOuter + 1.5);
    art::set_colour(cr, kFace);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (int i = 0; i < kSegments; ++i)
      if (i < from || i >= to) fill_segment(cr, i, kSegmentOff);
    for (int i = from; i < to; ++i) fill_segment(cr, i, kSegmentOn);
    cairo_restore(cr);
  }
}

inline void draw_digits(art::Artwork& art) {
  for (int k = 0; k < kDigitImages; ++k) {
    cairo_t* cr = art.bitmap(icon_image(kDigitBitmap, k), kDigitWidth, kDigitHeight);
    art::fill_all(cr, kFace);
    if (k > 0) art::seven_segment(cr, 4, 3, kDigitWidth - 8, kDigitHeight - 6, k - 1, kDigitOn);
  }
}

inline void draw_cover(art::Artwork& art, uint32_t id) {
  art.bitmap(icon_image(id, 0), kCoverWidth, kCoverHeight);
  art::fill_all(art.bitmap(icon_image(id, 1), kCoverWidth, kCoverHeight), kFace);
}

// Everything a readout draws; cover_id 0 for a readout without a blank cover.
inline void draw_readout(art::Artwork& art, const FaceDesign& face, uint32_t cover_id) {
  draw_face(art, face);
  draw_bar(art, kLowerBarBitmap, kLowerBarWidth, kLowerBarHeight, kLowerBarY, 0);
  draw_bar(art, kUpperBarBitmap, kUpperBarWidth, kUpperBarHeight, kUpperBarY, kSegmentsPerBar);
  draw_digits(art);
  if (cover_id != 0) draw_cover(art, cover_id);
}

}  // namespace engine_readout::artwork
