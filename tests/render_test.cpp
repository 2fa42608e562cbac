// The host's drawing, checked pixel by pixel on a test gauge of plain-coloured bitmaps
// (tests/gauges/drawtest) at positions that follow from the drawing rules.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>

#include "gauges/drawtest/layout.h"
#include "gauge_test.h"
#include "panelhost/render.h"

namespace {

using panelhost::Rgba;
using zt84test::GaugeTest;
using namespace drawtest;

// Elements of the test gauge in drawing order.
enum Element {
  // The values index both gauge->nodes, through node(), and the dump's "elements" array, so their
  // order must follow the gauge's own element order, with kBackground at 0. Each bad-input warning
  // names the element by this number.
  kBackground, kOpaque, kKeyed, kPlainNeedle, kCalibratedNeedle, kIconElement, kSlider, kStrip, kSprite, kNumber,
  kBold, kHidingNeedle, kHiddenChild, kBranchHead, kBranchChild
};

// Reads the top byte as red, so rgb(0x0080FF) is (0, 128, 255, 255). That is why the string test
// builds its expected colour directly instead of through this helper. Alpha is always 255, so a
// transparent pixel never matches.
Rgba rgb(uint32_t c) {
  return Rgba{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255};
}

// Gives the largest single-channel difference, not a sum. For example, (10, 20, 30, 255) against
// (12, 20, 25, 255) gives 5. Every tolerance in these tests is measured on this scale.
int distance(Rgba a, Rgba b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// 48 bytes is more than enough, since the widest result, "(255, 255, 255, 255)", is 20 characters.
std::string show(Rgba c) {
  char s[48];
  std::snprintf(s, sizeof s, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
  return s;
}

// Each test gets the drawtest gauge loaded into the host that GaugeTest::SetUp provides. Variables
// set with set() show only after the next frame(). at() and shows() read the picture as it stands
// and draw nothing, so a test must call frame() between changing something and looking at a pixel.
class RenderTest : public GaugeTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first because it provides `host`, which the loading below uses.
    GaugeTest::SetUp();
    panelhost::quiet_warnings(true);
    // `gauge` points into the host, so it must be loaded again whenever `host` is replaced, as the
    // bad-input test does for each case.
    gauge = &host->load(zt84test::test_module_path("drawtest"));
  }

  void set(int32_t token, double value) { host->set_variable(token, value); }

  // Returns a reference to the gauge's picture, which the next frame may overwrite. A test that
  // needs the picture across frames copies its pixels, as the redraw test does.
  const panelhost::Canvas& frame() {
    host->frame();
    return panelhost::picture(*gauge);
  }

  // Reads the current picture only and does not run a frame.
  Rgba at(int x, int y) const { return panelhost::rgba_at(panelhost::picture(*gauge), x, y); }

  // Whether the pixel shows `colour` (within rounding).
  ::testing::AssertionResult shows(int x, int y, uint32_t colour, int tolerance = 2) const {
    // With tolerance 0 the pixel must equal the colour exactly. The default of 2 allows for
    // rounding in blending.
    Rgba got = at(x, y);
    if (distance(got, rgb(colour)) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << show(got) << ", not "
                                         << show(rgb(colour));
  }

  // Uses .at(), so an element past the gauge's node list throws instead of reading past the end.
  panelhost::Node& node(Element e) { return gauge->nodes.at(static_cast<size_t>(e)); }

  panelhost::Gauge* gauge = nullptr;
};

TEST_F(RenderTest, PictureHasTheBackgroundsSize) {
  const panelhost::Canvas& c = frame();
  EXPECT_EQ(c.width, kSize);
  EXPECT_EQ(c.height, kSize);
}

TEST_F(RenderTest, ColourKeyLeavesPureBlackUndrawn) {
  frame();
  // The keyed background's black corner is transparent; the rest is its grey.
  EXPECT_EQ(at(2, 2).a, 0);
  // Away from the keyed corner, the background shows its own grey.
  EXPECT_TRUE(shows(kCorner, kCorner, kGround));
  // Without the key an all-black bitmap is drawn black.
  EXPECT_TRUE(shows(25, 5, 0x000000, 0));
  // With it, the black centre of the green frame lets the ground show.
  EXPECT_TRUE(shows(51, 1, kKeyedFrame, 0));
  // This point lies inside the frame's black centre, where the key makes the bitmap transparent.
  EXPECT_TRUE(shows(60, 10, kGround, 0));
}

// Screen y grows downwards, so a clockwise quarter turn (90) puts the tip below the pivot at (60,
// 96). The case for -90 checks that a negative angle lands where 270 does.
TEST_F(RenderTest, NeedleTurnsClockwiseAboutItsPivot) {
  // The tip block's centre lies 36 pixels from the pivot (60, 60).
  struct Case {
    double angle;
    int tip_x, tip_y;     // the tip's centre
    int away_x, away_y;   // where the tip would be in the opposite direction
  } cases[] = {{0, 96, 60, 24, 60}, {90, 60, 96, 60, 24}, {180, 24, 60, 96, 60}, {270, 60, 24, 60, 96}, {-90, 60, 24, 60, 96}};
  // Each case sets a new angle and draws again, so one case's picture never carries into the next.
  for (const Case& c : cases) {
    set(kTokenNeedle, c.angle);
    frame();
    SCOPED_TRACE("angle " + std::to_string(c.angle));
    // At quarter turns the bitmap lands on whole pixels: the tip block is exact, 5 x 5.
    for (int d = -2; d <= 2; ++d) {
      // When the tip lies on the pivot's row (angles 0 and 180), the bar runs along x, and the 5
      // pixels across it form a column. For angle 0 these are (96, 58) to (96, 62). Otherwise they
      // form a row.
      bool along_x = c.tip_y == 60;
      EXPECT_TRUE(shows(c.tip_x + (along_x ? 0 : d), c.tip_y + (along_x ? d : 0), kTip, 0));
    }
    // Checks that the bitmap was turned, not mirrored: the opposite side still shows the ground.
    EXPECT_TRUE(shows(c.away_x, c.away_y, kGround, 0));
  }
}

// The directions follow from the rows: 100 at (140, 100) lies straight below the pivot (90), and
// 200 at (110, 90) lies 30 left and 30 down (135). Value 150, halfway between, is expected halfway
// in angle, at 112.5.
TEST_F(RenderTest, CalibratedNeedlePointsAtTheRowsPoint) {
  // Rows: value 0 at (180, 60), 100 at (140, 100), 200 at (110, 90), about the pivot (140, 60).
  struct Case {
    double value;
    double direction;
  } cases[] = {{0, 0}, {100, 90}, {200, 135}, {150, 112.5}};
  for (const Case& c : cases) {
    set(kTokenCalibrated, c.value);
    frame();
    // Puts a point 36 pixels out from the pivot pixel's centre (140.5, 60.5) and floors it to a
    // pixel index. For direction 90 this gives (140, 96). A tolerance of 3 allows for filtering at
    // angles that are not quarter turns.
    double r = c.direction * M_PI / 180;
    int x = static_cast<int>(std::floor(140.5 + 36 * std::cos(r)));
    int y = static_cast<int>(std::floor(60.5 + 36 * std::sin(r)));
    EXPECT_TRUE(shows(x, y, kCalibratedTip, 3)) << "value " << c.value;
  }
}

// At 30 degrees the needle does not fall on whole pixels, so its edges are filtered. This is the
// case where a dark fringe could appear.
TEST_F(RenderTest, FilteredNeedleEdgesCarryNoDarkFringe) {
  set(kTokenNeedle, 30);
  frame();
  int partial = 0;
  for (int y = 25; y < 105; ++y) {
    for (int x = 15; x < 105; ++x) {
      // Only pixels whose centres lie within 42 pixels of the pivot are checked, which covers the
      // bar and its tip at this angle.
      if (std::hypot(x + 0.5 - 60.5, y + 0.5 - 60.5) > 42) continue;
      Rgba p = at(x, y);
      // Every needle colour is brighter than the ground in every channel: any darker pixel is a
      // fringe of the undrawn black around the bar.
      ASSERT_GE(std::min({p.r, p.g, p.b}), 60 - 1) << "at (" << x << ", " << y << "): " << show(p);
      // Counts blended edge pixels: red and green both above the 62 threshold, below full, and
      // within 3 of each other.
      if (p.r > 62 && p.g > 62 && p.r < 250 && std::abs(p.r - p.g) < 3) ++partial;
    }
  }
  EXPECT_GT(partial, 20) << "the turned bar should have filtered, partly covered edge pixels";
}

// The third step goes back to value 0, checking that the icon switches back and does not keep the
// last image shown.
TEST_F(RenderTest, IconShowsTheChosenImage) {
  for (auto [value, colour] : {std::pair{0.0, kIcon0}, std::pair{1.0, kIcon1}, std::pair{0.0, kIcon0}}) {
    set(kTokenIcon, value);
    frame();
    EXPECT_TRUE(shows(15, 185, colour, 0)) << "value " << value;
  }
}

// A value of 3 moving 6 pixels implies a scale of 2. The slider's 10-pixel run then covers x 36 to
// 45, with the ground on each side.
TEST_F(RenderTest, SliderMovesByValueTimesScale) {
  set(kTokenSlider, 3);  // 6 pixels right
  frame();
  EXPECT_TRUE(shows(35, 185, kGround, 0));
  EXPECT_TRUE(shows(36, 185, kSliderColour, 0));
  EXPECT_TRUE(shows(45, 185, kSliderColour, 0));
  EXPECT_TRUE(shows(46, 185, kGround, 0));
}

TEST_F(RenderTest, MovingImageRowLiesAtTheWindowsTop) {
  // min_y is 10: value v puts strip row v - 10 at the window's top (y 150), through a 10 x 20 window.
  for (double v : {10.0, 40.0, 80.0}) {
    set(kTokenStrip, v);
    frame();
    // Strip row v - 10 lies at the window's top. For v = 40, rows 30 to 49 fill the 20 rows from y
    // 150 to 169.
    int row = static_cast<int>(v) - 10;
    SCOPED_TRACE("value " + std::to_string(v));
    EXPECT_TRUE(shows(60, 150, strip_colour(row), 0));
    // The window's bottom-right pixel shows the row 19 below the top one.
    EXPECT_TRUE(shows(69, 169, strip_colour(row + 19), 0));
    // These three points lie just outside the window, above it, below it and to its right.
    EXPECT_TRUE(shows(64, 149, kGround, 0));
    EXPECT_TRUE(shows(64, 170, kGround, 0));
    EXPECT_TRUE(shows(70, 160, kGround, 0));
  }
}

// The order of the shift and the turn matters. In the "moved, then turned" case, the 5-pixel shift
// of the window shows up along y after the quarter turn (edge at y 155), not along x.
TEST_F(RenderTest, SpriteTurnsCounterClockwiseAndShiftsInsideItsWindow) {
  // The texture's left half is red; it is centred on (150, 150) and seen through 130..169.
  struct Case {
    double angle, x;
    int red_x, red_y, blue_x, blue_y;
  } cases[] = {
      {0, 0, 140, 150, 160, 150},   // as drawn
      {90, 0, 150, 160, 150, 140},  // a quarter turn counter-clockwise: the left half at the bottom
      {0, 5, 140, 150, 150, 150},   // the window moved 5 right over it: the edge between the halves at x 145
      {90, 5, 150, 160, 150, 150},  // moved, then turned: the edge at y 155
      {-90, 0, 150, 140, 150, 160},
  };
  // Both variables are set on every case, so one case's angle or shift never carries into the
  // next.
  for (const Case& c : cases) {
    set(kTokenSpriteAngle, c.angle);
    set(kTokenSpriteX, c.x);
    frame();
    SCOPED_TRACE("angle " + std::to_string(c.angle) + ", x " + std::to_string(c.x));
    EXPECT_TRUE(shows(c.red_x, c.red_y, kLeftHalf, 0));
    EXPECT_TRUE(shows(c.blue_x, c.blue_y, kRightHalf, 0));
    // Nothing of the texture (60 x 60) outside the window (40 x 40).
    for (int y = 115; y < 185; ++y)
      for (int x = 115; x < 185; ++x)
        if (x < 130 || x >= 170 || y < 130 || y >= 170) {
          // An ASSERT here stops at the first stray pixel instead of reporting every pixel in the
          // 70 x 70 scan.
          ASSERT_TRUE(shows(x, y, kGround, 0));
        }
    // The mask's marking lies over the texture.
    EXPECT_TRUE(shows(130, 149, kMarking, 0));
    EXPECT_TRUE(shows(135, 150, kMarking, 0));
    EXPECT_FALSE(shows(136, 150, kMarking, 0));
  }
}

// The ink of a string: pixels that differ from the ground within a region around its box.
struct Ink {
  // The bounds start inverted so that the first inked pixel sets all four. If nothing differs from
  // the ground, they stay inverted, which is why callers check `weight` first.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  // The sum of every inked pixel's distance from the ground. Heavier or larger text gives a larger
  // value.
  long weight = 0;
  Rgba strongest;
  int strongest_distance = 0;
};

// Scans the box grown by `margin` on each side, clipped to the canvas, so ink spilling outside the
// box is still seen. Pixels within 8 of the ground count as ground, which leaves out faint
// anti-aliasing. x1 and y1 are exclusive.
Ink ink_in(const panelhost::Canvas& c, int bx, int by, int bw, int bh, int margin) {
  Ink ink;
  for (int y = std::max(0, by - margin); y < std::min(c.height, by + bh + margin); ++y) {
    for (int x = std::max(0, bx - margin); x < std::min(c.width, bx + bw + margin); ++x) {
      Rgba p = panelhost::rgba_at(c, x, y);
      int d = distance(p, rgb(kGround));
      if (d <= 8) continue;
      ink.x0 = std::min(ink.x0, x);
      ink.y0 = std::min(ink.y0, y);
      ink.x1 = std::max(ink.x1, x + 1);
      ink.y1 = std::max(ink.y1, y + 1);
      ink.weight += d;
      if (d > ink.strongest_distance) {
        ink.strongest_distance = d;
        ink.strongest = p;
      }
    }
  }
  return ink;
}

TEST_F(RenderTest, StringIsCentredInItsBoxInItsColour) {
  set(kTokenText, 88);
  const panelhost::Canvas& c = frame();
  // The 6-pixel margin lets text drawn outside the box be seen, so the bounds checks below can
  // fail.
  Ink ink = ink_in(c, 10, 110, 80, 24, 6);
  ASSERT_GT(ink.weight, 0) << "no text drawn";
  // Inside the box (10, 110, 80 x 24), centred both ways.
  EXPECT_GE(ink.x0, 10);
  EXPECT_LE(ink.x1, 90);
  EXPECT_GE(ink.y0, 110);
  EXPECT_LE(ink.y1, 134);
  // The box is 10 + 80 wide and 110 + 24 high, so its centre is (50, 122). A tolerance of 1.5
  // pixels allows for glyph shapes.
  EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 50, 1.5);
  EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, 122, 1.5);
  // Text colour 0x0080FF is red 255, green 128, blue 0.
  EXPECT_LE(distance(ink.strongest, Rgba{255, 128, 0, 255}), 3) << show(ink.strongest);
}

TEST_F(RenderTest, FontWeightIsHonoured) {
  set(kTokenText, 888);
  const panelhost::Canvas& c = frame();
  // A margin of 0 keeps the two boxes, 30 pixels apart, from counting each other's ink.
  Ink regular = ink_in(c, 10, 110, 80, 24, 0), bold = ink_in(c, 10, 140, 80, 24, 0);
  // Integer arithmetic: the bold weight must exceed the regular weight by more than 15 percent.
  EXPECT_GT(bold.weight, regular.weight * 115 / 100);
}

TEST_F(RenderTest, FacesResolveThroughFontconfig) {
  // rfind with position 0 checks that the family name starts with "DSEG7".
  EXPECT_EQ(panelhost::face_family("Quartz", 500).rfind("DSEG7", 0), 0u) << panelhost::face_family("Quartz", 500);
  std::string serif = panelhost::face_family("MS Serif", 400);
  // Either serif family is accepted, depending on which fonts the machine has installed.
  EXPECT_TRUE(serif == "Liberation Serif" || serif == "DejaVu Serif") << serif;
}

// Hiding the needle leaves its separate child drawn. Hiding the branch head also hides its child.
TEST_F(RenderTest, HiddenElementsFollowTheDrawnRule) {
  struct Case {
    double hide_needle, hide_branch;
    bool needle, child, branch, branch_child;
  } cases[] = {{0, 0, true, true, true, true}, {1, 0, false, true, true, true}, {0, 1, true, true, false, false},
               {1, 1, false, true, false, false}};
  for (const Case& c : cases) {
    set(kTokenHideNeedle, c.hide_needle);
    set(kTokenHideBranch, c.hide_branch);
    frame();
    SCOPED_TRACE("hide needle " + std::to_string(c.hide_needle) + ", hide branch " + std::to_string(c.hide_branch));
    EXPECT_EQ(shows(170, 90, kBar, 0), c.needle);
    EXPECT_EQ(shows(187, 102, kChild, 0), c.child);
    EXPECT_EQ(shows(102, 122, kBranch, 0), c.branch);
    EXPECT_EQ(shows(110, 122, kChild, 0), c.branch_child);
    // The picture agrees with what the host reports as drawn.
    nlohmann::json g = gauge_dump(*gauge);
    EXPECT_EQ(g["elements"][kHidingNeedle]["drawn"], c.needle);
    EXPECT_EQ(g["elements"][kHiddenChild]["drawn"], c.child);
    EXPECT_EQ(g["elements"][kBranchHead]["drawn"], c.branch);
    EXPECT_EQ(g["elements"][kBranchChild]["drawn"], c.branch_child);
  }
}

TEST_F(RenderTest, FailureActionThreeIsNotDrawn) {
  frame();
  EXPECT_TRUE(shows(90, 60, kBar, 0));
  // Turning the failure on removes the needle at the next frame, and turning it off brings it
  // back.
  host->set_failure(kFailNeedle, true);
  frame();
  EXPECT_TRUE(shows(90, 60, kGround, 0));
  host->set_failure(kFailNeedle, false);
  frame();
  EXPECT_TRUE(shows(90, 60, kBar, 0));
}

// Only whether a redraw happened is counted, not what it drew. Each step checks the number of
// redraws it added on its own.
TEST_F(RenderTest, RedrawsOnlyWhenSomethingShownChanges) {
  frame();
  uint64_t r = gauge->redraws;
  EXPECT_GE(r, 1u);
  // `r` moves on after every step, so each expectation counts only the redraws of that one change
  // and frame.
  auto step = [&](const char* what, auto change, uint64_t expected) {
    change();
    frame();
    EXPECT_EQ(gauge->redraws - r, expected) << what;
    r = gauge->redraws;
  };
  step("an unchanged frame", [] {}, 0);
  step("a needle turns", [&] { set(kTokenNeedle, 45); }, 1);
  step("the same value again", [&] { set(kTokenNeedle, 45); }, 0);
  step("the needle fails out of sight", [&] { host->set_failure(kFailNeedle, true); }, 1);
  step("an undrawn needle turns", [&] { set(kTokenNeedle, 80); }, 0);
  step("a text changes", [&] { set(kTokenText, 12); }, 1);
  // 12.4 prints the same text as 12, so nothing shown changes and no redraw happens.
  step("a value that prints the same text", [&] { set(kTokenText, 12.4); }, 0);
  step("a text colour changes",
       [&] { reinterpret_cast<zt::StringElement*>(node(kNumber).element)->text_colour = 0x00FF00; }, 1);
  step("a branch is hidden", [&] { set(kTokenHideBranch, 1); }, 1);
  step("an icon's value that picks the same image", [&] { set(kTokenIcon, 0.6); }, 0);
  step("a sprite turns", [&] { set(kTokenSpriteAngle, 10); }, 1);
  // The picture of an unchanged frame stays as it was.
  panelhost::Pixels before = panelhost::picture(*gauge).pixels;
  frame();
  EXPECT_EQ(panelhost::picture(*gauge).pixels, before);
}

TEST_F(RenderTest, DrawingCanBeTurnedOff) {
  // While drawing is off, frames draw nothing: there are no redraws and the picture stays 0 wide.
  host->set_drawing(false);
  host->frame(3);
  EXPECT_EQ(gauge->redraws, 0u);
  EXPECT_EQ(panelhost::picture(*gauge).width, 0);
  // Drawing on demand still works.
  panelhost::redraw(*host, *gauge);
  EXPECT_EQ(gauge->redraws, 1u);
  EXPECT_EQ(panelhost::picture(*gauge).width, kSize);
}

// Killing and installing the gauge again forces a redraw, even though no variable changed.
TEST_F(RenderTest, ReinstalledGaugeIsDrawnAgain) {
  frame();
  uint64_t r = gauge->redraws;
  host->kill(*gauge);
  host->install(*gauge);
  frame();
  EXPECT_EQ(gauge->redraws, r + 1);
}

TEST_F(RenderTest, PngFileHoldsThePicture) {
  set(kTokenNeedle, 30);
  set(kTokenText, 42);
  const panelhost::Canvas& c = frame();
  // The process id in the name keeps the temporary files of test runs in parallel apart.
  std::string path = testing::TempDir() + "render_test_" + std::to_string(getpid()) + ".png";
  panelhost::write_png(c, path);
  panelhost::Canvas back = panelhost::read_png(path);
  std::filesystem::remove(path);
  ASSERT_EQ(back.width, c.width);
  ASSERT_EQ(back.height, c.height);
  // Each channel may differ by 1 after the PNG round trip.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_LE(distance(panelhost::rgba_at(back, x, y), panelhost::rgba_at(c, x, y)), 1) << x << ", " << y;
}

// The pictures are laid out side by side with a 10-pixel gap, and the sheet is as tall as the
// taller of the two.
TEST_F(RenderTest, SeveralGaugesAreComposedSideBySide) {
  panelhost::Gauge& vsi = load("climbrate");
  host->frame();
  panelhost::Canvas sheet = panelhost::render_host(*host);
  const panelhost::Canvas& vsi_picture = panelhost::picture(vsi);
  EXPECT_EQ(sheet.width, kSize + 10 + vsi_picture.width);
  EXPECT_EQ(sheet.height, std::max(kSize, vsi_picture.height));
  // A pixel of the first gauge sits at the same place on the sheet. The second gauge's pixels are
  // offset by kSize + 10.
  EXPECT_EQ(sheet.at(25, 5), panelhost::picture(*gauge).at(25, 5));
  EXPECT_EQ(sheet.at(kSize + 10 + 72, 72), vsi_picture.at(72, 72));
}

// ---- bad input: drawn as far as possible, one warning per element, never out of bounds -----------

TEST_F(RenderTest, BadInputIsSkippedWithOneWarningPerElement) {
  // A 20 x 20 image given only 10 pixels is the "fewer pixels" case. The window images use
  // 0x010101, the window colour.
  panelhost::Image zero{0, 0, {}};
  panelhost::Image short_pixels{20, 20, std::vector<uint32_t>(10, 0xFFFFFF)};
  panelhost::Image small_window{20, 20, std::vector<uint32_t>(400, 0x010101)};
  panelhost::Image tall_window{12, 120, std::vector<uint32_t>(12 * 120, 0x010101)};
  struct Case {
    const char* what;
    Element element;
    std::function<void()> spoil;
    std::vector<std::string> words;  // the warning names the cause
  } cases[] = {
      {"missing needle bitmap", kPlainNeedle, [&] { node(kPlainNeedle).bitmaps.clear(); }, {"0x1100", "missing"}},
      {"missing background bitmap", kBackground, [&] { node(kBackground).bitmaps[0] = nullptr; }, {"0x1000", "missing"}},
      {"missing sprite mask", kSprite, [&] { node(kSprite).bitmaps.resize(1); }, {"0x1603", "missing"}},
      {"zero-sized icon image", kIconElement, [&] { node(kIconElement).bitmaps[1] = &zero; }, {"0x1303", "0 x 0"}},
      {"bitmap with too few pixels", kOpaque, [&] { node(kOpaque).bitmaps[0] = &short_pixels; }, {"0x1010", "fewer pixels"}},
      {"sprite mask of another size than its window", kSprite, [&] { node(kSprite).bitmaps[1] = &small_window; },
       {"mask 0x1603", "20 x 20", "40 x 40"}},
      {"moving-image mask larger than its bitmap", kStrip, [&] { node(kStrip).bitmaps[1] = &tall_window; },
       {"mask 0x1503", "larger"}},
      {"text wider than its box", kNumber,
       [&] {
         reinterpret_cast<zt::StringElement*>(node(kNumber).element)->box_size = {12, 24};
         set(kTokenText, 888888);
       },
       {"888888", "wider than its 12-pixel box"}},
  };
  // Each case starts from a new host and gauge, so an earlier case's spoiled node or warning
  // cannot affect the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host = std::make_unique<panelhost::Host>();
    gauge = &host->load(zt84test::test_module_path("drawtest"));
    set(kTokenIcon, 1);
    frame();
    // Holds only if the gauge drew cleanly before it was spoiled, so any warning afterwards comes
    // from the spoil.
    ASSERT_TRUE(panelhost::render_warnings(*gauge).empty());
    c.spoil();
    // Three redrawing frames, yet only one warning, so a warning is given once per element, not
    // once per frame.
    for (int i = 0; i < 3; ++i) {
      set(kTokenSpriteAngle, 10 * i);  // every frame redraws
      frame();
    }
    const auto& warnings = panelhost::render_warnings(*gauge);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("element " + std::to_string(c.element)), std::string::npos) << warnings[0];
    for (const std::string& w : c.words) EXPECT_NE(warnings[0].find(w), std::string::npos) << warnings[0];
    // The rest of the gauge is drawn.
    if (c.element != kIconElement) {
      EXPECT_TRUE(shows(15, 185, kIcon1, 0));
    }
    if (c.element != kOpaque) {
      EXPECT_TRUE(shows(25, 5, 0x000000, 0));
    }
  }
}

// The 20 x 20 mask is drawn where the window is placed, from 130 to 149 on each axis. Pixels
// beyond that show the ground instead of the texture.
TEST_F(RenderTest, MismatchedMaskIsDrawnAsPlaced) {
  panelhost::Image small_window{20, 20, std::vector<uint32_t>(400, 0x010101)};
  node(kSprite).bitmaps[1] = &small_window;
  frame();
  EXPECT_TRUE(shows(135, 135, kLeftHalf, 0));
  EXPECT_TRUE(shows(149, 149, kLeftHalf, 0));
  EXPECT_TRUE(shows(150, 150, kGround, 0));
  EXPECT_TRUE(shows(160, 140, kGround, 0));
}

TEST_F(RenderTest, LongTextStaysInsideItsBox) {
  reinterpret_cast<zt::StringElement*>(node(kNumber).element)->box_size = {30, 24};
  set(kTokenText, 888888);
  const panelhost::Canvas& c = frame();
  // An 8-pixel margin around the 30-pixel box catches any text that spills out of it.
  Ink ink = ink_in(c, 10, 110, 30, 24, 8);
  ASSERT_GT(ink.weight, 0);
  EXPECT_GE(ink.x0, 10);
  EXPECT_LE(ink.x1, 40);
  EXPECT_GE(ink.y0, 110);
  EXPECT_LE(ink.y1, 134);
}

// 2147483648 lies just past the 32-bit signed range, and -1e-300 is a tiny negative value. Every
// token gets every value in the same frame.
TEST_F(RenderTest, AbsurdValuesDrawWithoutFault) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  for (double v : {inf, -inf, nan, 1e300, -1e300, 2147483648.0, -1e-300}) {
    for (int32_t t : {kTokenNeedle, kTokenCalibrated, kTokenIcon, kTokenSlider, kTokenStrip, kTokenSpriteAngle,
                      kTokenSpriteX, kTokenText})
      set(t, v);
    const panelhost::Canvas& c = frame();
    EXPECT_EQ(c.width, kSize) << v;
    // The opaque bitmap is still drawn at (25, 5), which shows that the rest of the gauge is drawn
    // whatever the values.
    EXPECT_TRUE(shows(25, 5, 0x000000, 0)) << v;
  }
  // Absurd values give no warnings. Warnings are kept for bad bitmaps and boxes.
  EXPECT_TRUE(panelhost::render_warnings(*gauge).empty());
}

}  // namespace
