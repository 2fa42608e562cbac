// Attitude display artwork: the screen, the sphere and the marks that ride on it, the command
// wedge, the rising runway, the roll scale, the labels, scales and pointers.
//
// Sprite textures are drawn about their centre, which the host puts on the face centre (150, 150)
// before shifting and turning them; the masks are the 256 x 256 window at (22, 22), so mask point
// (128, 128) is the face centre as well. Positions below are pixel edges (cairo coordinates).

#include <cmath>
#include <string>

#include "art.h"
#include "layout.h"

namespace {

using art::Colour;
using art::polygon;
using art::line;
namespace ad = attitudedisplay;

constexpr Colour kSky{20, 120, 215};
constexpr Colour kSkyHigh{0, 80, 175};
constexpr Colour kGround{150, 95, 40};
constexpr Colour kGroundLow{95, 58, 22};
constexpr Colour kMarking{245, 245, 245};
constexpr Colour kSymbolYellow{255, 214, 0};
constexpr Colour kOutline{24, 24, 24};
constexpr Colour kGreen{40, 230, 60};
constexpr Colour kOrange{255, 145, 0};
constexpr Colour kLabelWhite{240, 240, 240};
constexpr Colour kLabelRed{255, 80, 80};
constexpr Colour kLabelYellow{255, 255, 0};
constexpr Colour kAnnunciatorYellow{255, 220, 0};
constexpr Colour kScreen{4, 4, 6};

constexpr double kMaskCentre = ad::kWindowSize / 2.0;

void fill_outlined(cairo_t* cr, Colour fill, Colour outline, double width) {
  art::set_colour(cr, fill);
  cairo_fill_preserve(cr);
  art::set_colour(cr, outline);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

void diamond(cairo_t* cr, double x, double y, double half, Colour c, bool filled, double width = 1.4) {
  polygon(cr, {{x, y - half}, {x + half, y}, {x, y + half}, {x - half, y}});
  art::set_colour(cr, c);
  if (filled) {
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
}

void circle(cairo_t* cr, double x, double y, double r, Colour c, double width) {
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  art::set_colour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// ---- screen -------------------------------------------------------------------------------------

// The screen and its frame as they lie under a bitmap whose top-left is at (ox, oy) on the face.
// Icons drawn without a colour key start from it, so that they sit in the frame seamlessly.
void screen(cairo_t* cr, double ox, double oy) {
  auto rounded = [&](double inset, double radius) {
    art::rounded_rectangle(cr, inset - ox, inset - oy, ad::kFaceSize - 2 * inset, ad::kFaceSize - 2 * inset, radius);
  };
  // Frame, then the screen in a black that is not the colour key, so the screen is drawn.
  rounded(0, 9);
  art::set_colour(cr, Colour{64, 64, 68});
  cairo_fill(cr);
  rounded(1.5, 8);
  art::set_colour(cr, Colour{40, 40, 44});
  cairo_fill(cr);
  rounded(3, 7);
  art::set_colour(cr, kScreen);
  cairo_fill(cr);
}

void background(art::Artwork& art) { screen(art.bitmap(4000, ad::kFaceSize, ad::kFaceSize), 0, 0); }

// ---- sprite windows -----------------------------------------------------------------------------

// The window that the sphere and every mark riding on it share: a circle about the face centre,
// within the reach of the 256-wide sphere at any bank, cut flat above the lateral scale.
void window_outline(cairo_t* cr) {
  // The arc from the right end of the flat bottom, over the top, to its left end.
  double start = std::asin(ad::kWindowBottom / ad::kWindowRadius);
  cairo_new_path(cr);
  cairo_arc_negative(cr, kMaskCentre, kMaskCentre, ad::kWindowRadius, start, M_PI - start);
  cairo_close_path(cr);
}

cairo_t* window(art::Artwork& art, uint32_t id) {
  cairo_t* cr = art.bitmap(id, ad::kWindowSize, ad::kWindowSize);
  cairo_save(cr);
  art::crisp(cr);
  window_outline(cr);
  art::set_colour(cr, art::kWindow);
  cairo_fill(cr);
  cairo_restore(cr);
  // A thin grey bezel over the window's edge, smoothing it; it stays fixed in front of the
  // moving textures.
  window_outline(cr);
  art::set_colour(cr, Colour{70, 70, 76});
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  return cr;
}

// The aircraft symbol: a yellow delta whose wings rise to the face centre. The command wedge
// nests on the wings' upper edges.
constexpr double kWingApexX = 2, kWingApexY = 1;  // from the centre, each side
constexpr double kWingTipX = 74, kWingRootX = 40, kWingBaseY = 25;
double wing_top(double x) {
  return kWingApexY + (std::fabs(x) - kWingApexX) * (kWingBaseY - kWingApexY) / (kWingTipX - kWingApexX);
}

void sphere_mask(art::Artwork& art) {
  cairo_t* cr = window(art, 4013);
  const double cx = kMaskCentre, cy = kMaskCentre;
  for (int side : {-1, 1}) {
    polygon(cr, {{cx + side * kWingApexX, cy + kWingApexY},
                 {cx + side * kWingTipX, cy + kWingBaseY},
                 {cx + side * kWingRootX, cy + kWingBaseY}});
    fill_outlined(cr, kSymbolYellow, kOutline, 1.2);
  }
  // Centre dot of the symbol.
  cairo_rectangle(cr, cx - 2.5, cy - 2.5, 5, 5);
  fill_outlined(cr, kSymbolYellow, kOutline, 1.0);
  // The fixed roll pointer under the roll scale's zero mark.
  polygon(cr, {{cx, cy - 102}, {cx + 7, cy - 91}, {cx - 7, cy - 91}});
  fill_outlined(cr, kMarking, kOutline, 1.0);
}

// ---- attitude sphere ----------------------------------------------------------------------------

void sphere(art::Artwork& art) {
  constexpr int w = 256, h = 512;
  constexpr double cx = w / 2.0, cy = h / 2.0;
  cairo_t* cr = art.bitmap(4010, w, h);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, cy);
  cairo_pattern_add_color_stop_rgb(sky, 0, kSkyHigh.r / 255, kSkyHigh.g / 255, kSkyHigh.b / 255);
  cairo_pattern_add_color_stop_rgb(sky, 1, kSky.r / 255, kSky.g / 255, kSky.b / 255);
  cairo_rectangle(cr, 0, 0, w, cy);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, cy, 0, h);
  cairo_pattern_add_color_stop_rgb(ground, 0, kGround.r / 255, kGround.g / 255, kGround.b / 255);
  cairo_pattern_add_color_stop_rgb(ground, 1, kGroundLow.r / 255, kGroundLow.g / 255, kGroundLow.b / 255);
  cairo_rectangle(cr, 0, cy, w, h - cy);
  cairo_set_source(cr, ground);
  cairo_fill(cr);
  cairo_pattern_destroy(ground);

  // Horizon.
  line(cr, 0, cy, w, cy, 2, kMarking);

  // Pitch ladder, 4 px per degree: every 5 degrees to 25, "10" and "20" at both ends of their
  // lines, then longer unlabelled lines every 10 degrees to 60.
  for (int sign : {-1, 1}) {
    for (int deg = 5; deg <= 60; deg += 5) {
      if (deg > 25 && deg % 10 != 0) continue;
      double y = cy - sign * ad::kPixelsPerPitchDegree * deg;
      double half = deg > 25 ? 44 : (deg % 10 == 0 ? 30 : 14);
      line(cr, cx - half, y, cx + half, y, 2, kMarking);
      if (deg == 10 || deg == 20) {
        std::string label = std::to_string(deg);
        art::text_centred(cr, cx - half - 12, y, label, 10, kMarking, art::Face::sans_bold);
        art::text_centred(cr, cx + half + 12, y, label, 10, kMarking, art::Face::sans_bold);
      }
    }
  }
}

// ---- heading scale and its marks ----------------------------------------------------------------

std::string heading_label(int heading) {
  int h = ((heading % 360) + 360) % 360;
  switch (h) {
    case 0:
      return "N";
    case 90:
      return "E";
    case 180:
      return "S";
    case 270:
      return "W";
    default:
      return std::to_string(h / 10);
  }
}

void heading_scale(art::Artwork& art) {
  constexpr int w = 512, h = 256;
  constexpr double cx = w / 2.0, cy = h / 2.0;
  cairo_t* cr = art.bitmap(4040, w, h);
  // The line lies on the sphere's horizon.
  line(cr, 0, cy, w, cy, 2, kMarking);
  for (int heading = -360; heading <= 720; heading += 10) {
    double x = cx + ad::heading_scale_x(heading);
    if (x < 0 || x > w) continue;
    bool labelled = heading % 30 == 0;
    line(cr, x, cy - 1, x, cy - (labelled ? 7 : 4), 1.6, kMarking);
    if (labelled && x >= 8 && x <= w - 8) art::text_centred(cr, x, cy - 13, heading_label(heading), 9.5, kMarking);
  }
}

void selected_heading_mark(art::Artwork& art) {
  constexpr double cx = 256, cy = 128;
  cairo_t* cr = art.bitmap(4020, 512, 256);
  // A notched bug standing on the heading line.
  polygon(cr, {{cx - 6.5, cy - 1}, {cx - 6.5, cy - 8}, {cx - 2, cy - 8}, {cx, cy - 5}, {cx + 2, cy - 8},
               {cx + 6.5, cy - 8}, {cx + 6.5, cy - 1}});
  fill_outlined(cr, kOrange, Colour{90, 50, 0}, 1.0);
}

void course_mark(art::Artwork& art) {
  constexpr double cx = 256, cy = 128;
  cairo_t* cr = art.bitmap(4035, 512, 256);
  // A small arrowhead under the heading line, pointing at it.
  polygon(cr, {{cx, cy + 2}, {cx + 5, cy + 10}, {cx - 5, cy + 10}});
  fill_outlined(cr, kGreen, Colour{0, 70, 10}, 1.0);
}

// ---- flight director and runway ------------------------------------------------------------------

void command_wedge(art::Artwork& art) {
  constexpr double cx = 128, cy = 128;
  cairo_t* cr = art.bitmap(4050, 256, 256);
  // Two bars along the aircraft symbol's wings, 3 px above them, meeting over its centre.
  constexpr double gap = 3, thickness = 5, reach = 86;
  const double top0 = wing_top(0) - gap - thickness, bottom0 = wing_top(0) - gap;
  const double top1 = wing_top(reach) - gap - thickness, bottom1 = wing_top(reach) - gap;
  polygon(cr, {{cx, cy + top0},
               {cx + reach, cy + top1},
               {cx + reach, cy + bottom1},
               {cx, cy + bottom0},
               {cx - reach, cy + bottom1},
               {cx - reach, cy + top1}});
  fill_outlined(cr, kGreen, Colour{0, 60, 10}, 1.0);
}

void runway(art::Artwork& art) {
  constexpr double cx = 256, cy = 256;
  cairo_t* cr = art.bitmap(4060, 512, 512);
  const double far_y = cy + ad::kRunwayFarEdge, near_y = cy + ad::kRunwayNearEdge;
  constexpr double far_half = 12, near_half = 30;
  polygon(cr, {{cx - far_half, far_y}, {cx + far_half, far_y}, {cx + near_half, near_y}, {cx - near_half, near_y}});
  art::set_colour(cr, kGreen);
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
  // Dashed centre line.
  cairo_save(cr);
  const double dashes[] = {4, 3};
  cairo_set_dash(cr, dashes, 2, 0);
  line(cr, cx, far_y + 3, cx, near_y - 3, 1.6, kGreen);
  cairo_restore(cr);
}

// ---- roll scale ---------------------------------------------------------------------------------

void roll_scale(art::Artwork& art) {
  constexpr double cx = 128, cy = 128, r = 104;
  cairo_t* cr = art.bitmap(4001, 256, 256);
  auto at = [&](double bank, double radius, double& x, double& y) { art::polar(cx, cy, bank - 90, radius, x, y); };
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, (-90 - 60) * M_PI / 180, (-90 + 60) * M_PI / 180);
  art::set_colour(cr, kMarking);
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
  for (int side : {-1, 1}) {
    for (int bank : {10, 20, 30, 60}) {
      double outer = bank == 30 || bank == 60 ? 118 : 112;
      art::radial_line(cr, cx, cy, side * bank - 90, r, outer, bank == 30 || bank == 60 ? 2.2 : 1.8, kMarking);
    }
    // Hollow triangles at 45 degrees, pointing at the centre.
    double tx, ty, lx, ly, rx, ry;
    at(side * 45, r + 1, tx, ty);
    at(side * 45 - 2.6, r + 11, lx, ly);
    at(side * 45 + 2.6, r + 11, rx, ry);
    polygon(cr, {{tx, ty}, {lx, ly}, {rx, ry}});
    art::set_colour(cr, kMarking);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  }
  // Filled triangle at zero, pointing down at the fixed roll pointer.
  polygon(cr, {{cx, cy - r}, {cx + 7.5, cy - r - 12}, {cx - 7.5, cy - r - 12}});
  art::set_colour(cr, kMarking);
  cairo_fill(cr);
}

// ---- labels -------------------------------------------------------------------------------------

void label_icon(art::Artwork& art, uint32_t id, double x, double y, const char* text, const Colour* colour) {
  cairo_t* cr = art.bitmap(id, 21, 13);
  screen(cr, x, y);
  if (colour != nullptr) art::text_centred(cr, 10.5, 6.5, text, 10.5, *colour, art::Face::sans_bold);
}

void radio_altitude_labels(art::Artwork& art) {
  label_icon(art, 4100, 279, 27, "", nullptr);
  label_icon(art, 4103, 279, 27, "RA", &kLabelWhite);
  label_icon(art, 4106, 279, 27, "RA", &kLabelRed);
  label_icon(art, 4109, 279, 27, "RA", &kLabelYellow);
}

void decision_height_labels(art::Artwork& art) {
  label_icon(art, 4120, 0, 27, "", nullptr);
  label_icon(art, 4123, 0, 27, "DH", &kLabelRed);
  label_icon(art, 4126, 0, 27, "DH", &kLabelWhite);
}

// ---- deviation scales and pointers ---------------------------------------------------------------

void lateral_scale(art::Artwork& art) {
  // The pointer sits on face x 151 at zero deviation; the scale icon starts at face x 22.
  const double cx = ad::kLateralCentreX - 22, cy = ad::kLateralCentreY - 252;
  art.bitmap(4140, 256, 26);
  const char* const annunciations[] = {"TO", "FROM"};
  for (int k = 1; k <= 2; ++k) {
    cairo_t* cr = art.bitmap(4140 + 3 * k, 256, 26);
    for (int side : {-1, 1}) circle(cr, cx + side * ad::kLateralDotSpacing, cy, 3.5, kMarking, 1.5);
    diamond(cr, cx, cy, 5, kMarking, false, 1.5);
    double text_x = cx + (k == 1 ? -1 : 1) * ad::kLateralDotSpacing / 2;
    art::text_centred(cr, text_x, cy, annunciations[k - 1], 9, kMarking, art::Face::sans_bold);
  }
}

void glide_slope_scale(art::Artwork& art) {
  screen(art.bitmap(4110, 20, 164), 278, 68);
  cairo_t* cr = art.bitmap(4113, 20, 164);
  screen(cr, 278, 68);
  constexpr double x = 11.5;  // under the pointer's middle (face x 289.5)
  for (int k = -2; k <= 2; ++k) {
    double y = ad::kGlideSlopeCentreY + k * ad::kGlideSlopeSpacing;
    if (k % 2 == 0) circle(cr, x, y, 3.5, kMarking, 1.5);
    else diamond(cr, x, y, 2.8, kMarking, true);
  }
}

void fast_slow_scale(art::Artwork& art) {
  screen(art.bitmap(4130, 20, 164), 1, 68);
  cairo_t* cr = art.bitmap(4133, 20, 164);
  screen(cr, 1, 68);
  constexpr double x = 7.5;  // between the angle pointer's tip and the speed pointer
  const double cy = ad::kFastSlowCentreY;
  art::text_centred(cr, x, 8, "F", 10, kMarking, art::Face::sans_bold);
  art::text_centred(cr, x, 156, "S", 10, kMarking, art::Face::sans_bold);
  for (int k : {-2, -1, 1, 2}) diamond(cr, x, cy + k * ad::kFastSlowMarkSpacing, 2.8, kMarking, true);
  line(cr, x - 5, cy, x + 5, cy, 2, kMarking);
}

void pointers(art::Artwork& art) {
  cairo_t* cr = art.bitmap(4200, 6, 20);  // lateral deviation: upright bar
  art::fill_all(cr, kGreen);
  cr = art.bitmap(4205, 19, 6);  // glide slope: flat bar, stopping at the frame that it overlaps
  screen(cr, 280, 147);
  cairo_rectangle(cr, 0, 0, ad::kFaceSize - 3 - 280, 6);
  art::set_colour(cr, kGreen);
  cairo_fill(cr);
  cr = art.bitmap(4210, 6, 9);  // angle: triangle pointing right
  polygon(cr, {{0, 0}, {6, 4.5}, {0, 9}});
  art::set_colour(cr, kGreen);
  cairo_fill(cr);
  cr = art.bitmap(4215, 12, 5);  // speed: flat bar
  art::fill_all(cr, kGreen);
}

// ---- annunciations ------------------------------------------------------------------------------

void marker_icons(art::Artwork& art) {
  art.bitmap(4150, 30, 13);
  const struct {
    const char* text;
    Colour box, letters;
  } markers[] = {{"OM", {40, 90, 255}, {255, 255, 255}},
                 {"MM", {255, 170, 0}, {0, 0, 0}},
                 {"IM", {240, 240, 240}, {0, 0, 0}}};
  for (int k = 1; k <= 3; ++k) {
    cairo_t* cr = art.bitmap(4150 + 3 * k, 31, 16);
    const auto& m = markers[k - 1];
    cairo_rectangle(cr, 0.5, 0.5, 30, 15);
    art::set_colour(cr, m.box);
    cairo_fill(cr);
    art::text_centred(cr, 15.5, 8, m.text, 11, m.letters, art::Face::sans_bold);
  }
}

void navigation_source_icons(art::Artwork& art) {
  art.bitmap(4160, 20, 90);
  const char* const sources[] = {"LOC1", "VOR1", "GPS", "HDG"};
  for (int k = 1; k <= 4; ++k) {
    cairo_t* cr = art.bitmap(4160 + 3 * k, 20, 90);
    std::string text = sources[k - 1];
    constexpr double pitch = 20;
    double top = 45 - pitch * (static_cast<double>(text.size()) - 1) / 2;
    for (std::size_t i = 0; i < text.size(); ++i)
      art::text_centred(cr, 10, top + pitch * static_cast<double>(i), std::string(1, text[i]), 13, kAnnunciatorYellow,
                        art::Face::sans_bold);
  }
}

// The masks of the marks and scales: wholly window, so they are not cut to the sphere's circle.
void whole_window(art::Artwork& art, uint32_t id) {
  art::fill_all(art.bitmap(id, ad::kWindowSize, ad::kWindowSize), art::kWindow);
}

}  // namespace

ZT84_ARTWORK(attitudedisplay) {
  background(art);
  roll_scale(art);
  sphere(art);
  sphere_mask(art);
  selected_heading_mark(art);
  whole_window(art, 4023);
  course_mark(art);
  whole_window(art, 4038);
  heading_scale(art);
  whole_window(art, 4043);
  command_wedge(art);
  whole_window(art, 4053);
  runway(art);
  whole_window(art, 4063);
  radio_altitude_labels(art);
  glide_slope_scale(art);
  decision_height_labels(art);
  fast_slow_scale(art);
  lateral_scale(art);
  marker_icons(art);
  navigation_source_icons(art);
  pointers(art);
}
