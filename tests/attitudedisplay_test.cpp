// The electronic attitude director indicator, driven through the host.

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gauge_test.h"
#include "zt84/records.h"

namespace {

using nlohmann::json;
using zt84test::GaugeTest;

// Tests the gauge loaded as "attitudedisplay" by setting host variables, failure keys and block
// fields, advancing one host frame and reading back the per-element JSON of the gauge dump. The
// fixture's run() calls host->frame() and then returns the elements array, so each expectation
// sees the state after exactly one frame. Several tests depend on state carried from one frame to
// the next: the runway lag, the flight-director switch, the latched lighting of text readouts and
// readouts that are rewritten only when their whole number changes. record<T>() reads an element's
// raw record by its drawing index, and metres() converts feet so that the radio-altitude
// thresholds are met exactly.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Elements by drawing-order index.
enum Element {
  kBackground = 0,
  kSphere,
  kHeadingScale,
  kSelectedHeadingMark,
  kCourseMark,
  kRunway,
  kCommandBars,
  kRollScale,
  kRadioAltitude,
  kRaLabel,
  kDecisionHeight,
  kDhLabel,
  kLateralScale,
  kLateralPointer,
  kGlideSlopeScale,
  kGlideSlopePointer,
  kFastSlowScale,
  kSpeedPointer,
  kAnglePointer,
  kMarker,
  kNavSource,
  kCourseReadout,
  kHeadingReadout,
  kElementCount
};

// Text colours the radio-altitude and decision-height readouts switch between, compared as the
// dump's text_colour values.
constexpr uint32_t kWhite = 0xFFFFFF, kLightRed = 0x5050FF, kYellow = 0x00FFFF;

// Radio altitude in metres (token 614) for a height in feet: the smallest value whose product
// with the gauge's 3.28084 is not below the height, so that boundaries are met exactly.
double metres(double feet) {
  // Starts from the plain quotient, steps up one representable double while the product still
  // falls short, then steps down while the next lower double still reaches the height. The result
  // is the least m with m * 3.28084 >= feet, so a test at exactly 500 ft above the decision height
  // cannot land a rounding hair below it.
  double m = feet / 3.28084;
  while (m * 3.28084 < feet) m = std::nextafter(m, kInf);
  while (std::nextafter(m, -kInf) * 3.28084 >= feet) m = std::nextafter(m, -kInf);
  return m;
}

// Fixture that loads the gauge once per test and offers helpers that each act on that one gauge.
class AttitudeDisplayTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("attitudedisplay");
  }

  // Dumps the current state without running a frame, so it reflects only what earlier frames and
  // direct record writes left.
  json elements() { return gauge_dump(*gauge)["elements"]; }
  json run() {
    host->frame();
    return elements();
  }
  // Writes the integer field and then five text bytes at indices 0 to 4. Bytes past the string's
  // length are zero, so a text of four characters or fewer is NUL-terminated. A five-character
  // text leaves no terminator, a case the decision-height test writes by hand.
  void set_decision_height(int32_t feet, const char* text) {
    block().set(zt::field::decision_height, feet);
    for (std::size_t i = 0; i < 5; ++i)
      block().set(zt::field::decision_height_text, i < std::strlen(text) ? text[i] : '\0', i);
  }
  // Reinterprets the node's element pointer as T. at() throws on an index out of range, but
  // nothing checks that T matches the element's kind, so the caller must pick the record type the
  // description test lists for that index.
  template <typename T>
  T& record(int index) {
    return *reinterpret_cast<T*>(gauge->nodes.at(static_cast<size_t>(index)).element);
  }

  panelhost::Gauge* gauge = nullptr;
};

// ---- description ---------------------------------------------------------------------------------

TEST_F(AttitudeDisplayTest, DescribesOneChainOfTwentyThreeElements) {
  json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "Electronic Attitude and Direction Indicator");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 300);
  EXPECT_EQ(g["size"], json({300, 300}));

  // Expected kind, resource id, position and image flags of one element, in drawing order.
  struct Row {
    const char* kind;
    uint32_t resource_id;
    int x, y;
    uint32_t flags;
  };
  const Row rows[kElementCount] = {
      {"static", 4000, 0, 0, 0x3},        {"sprite", 4010, 22, 22, 0x4},     {"sprite", 4040, 22, 22, 0x87},
      {"sprite", 4020, 22, 22, 0x87},     {"sprite", 4035, 22, 22, 0x87},    {"sprite", 4060, 22, 22, 0x87},
      {"sprite", 4050, 22, 22, 0x87},     {"needle", 4001, 150, 150, 0x85},  {"string", 0xFFFFFFFF, 210, 2, 0x7},
      {"icon", 4100, 279, 27, 0x6},       {"string", 0xFFFFFFFF, 20, 2, 0x7}, {"icon", 4120, 0, 27, 0x6},
      {"icon", 4140, 22, 252, 0x87},      {"slider", 4200, 148, 254, 0x7},   {"icon", 4110, 278, 68, 0x6},
      {"slider", 4205, 280, 147, 0x6},    {"icon", 4130, 1, 68, 0x6},        {"slider", 4215, 11, 146, 0x6},
      {"slider", 4210, 0, 146, 0x87},     {"icon", 4150, 29, 258, 0x7},      {"icon", 4160, 23, 162, 0x7},
      {"string", 0xFFFFFFFF, 20, 279, 0x7}, {"string", 0xFFFFFFFF, 180, 279, 0x7},
  };
  json els = g["elements"];
  // ASSERT rather than EXPECT, because the loop below indexes els by every element index.
  ASSERT_EQ(els.size(), static_cast<size_t>(kElementCount));
  for (int i = 0; i < kElementCount; ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    EXPECT_EQ(els[i]["kind"], rows[i].kind);
    EXPECT_EQ(els[i]["resource_id"], rows[i].resource_id);
    EXPECT_EQ(els[i]["position"], json({rows[i].x, rows[i].y}));
    // Before the first update nothing is hidden.
    EXPECT_EQ(els[i]["image_flags"], rows[i].flags);
    EXPECT_EQ(els[i]["depth"], i);  // a chain: each element is the only child of the one before
  }

  // The gauge takes no clicks: one parent area carrying the help text.
  ASSERT_EQ(g["areas"].size(), 1u);
  // The single area covers the whole 300 by 300 face with cursor -1.
  EXPECT_EQ(g["areas"][0]["help_id"], 0xAB0D);
  EXPECT_EQ(g["areas"][0]["cursor"], -1);
  EXPECT_EQ(g["areas"][0]["box"], json({0, 0, 300, 300}));
  // A press in the middle returns false and queues no event, because there is no child area to
  // route it to.
  EXPECT_FALSE(host->mouse(*gauge, 150, 150, zt::kMousePress));
  EXPECT_TRUE(gauge_dump(*gauge)["events"].empty());
}

TEST_F(AttitudeDisplayTest, SpritesShareTheSphereMotion) {
  // One axis of a sprite: its source token, whether a callback is set and the scale applied.
  struct Motion {
    int32_t token;
    bool callback;
    double scale;
  };
  struct Row {
    int index;
    Motion x, y, angle;
    int32_t words[2];
  };
  // The first four rows share this pitch axis (token 78, scale 4.0) and bank axis (token 80, scale
  // -1.0). Only the runway and the command bars differ.
  const Motion sphere_y{78, false, 4.0}, sphere_angle{80, false, -1.0};
  // A zero token with no callback and scale 0.0 marks an axis that is not driven. The runway alone
  // uses texture words 256 and 128.
  const Row rows[] = {
      {kSphere, {0, false, 0.0}, sphere_y, sphere_angle, {128, 0}},
      {kHeadingScale, {81, true, 1.0}, sphere_y, sphere_angle, {128, 0}},
      {kSelectedHeadingMark, {855, true, 1.0}, sphere_y, sphere_angle, {128, 0}},
      {kCourseMark, {45, true, 1.0}, sphere_y, sphere_angle, {128, 0}},
      {kRunway, {40, true, -1.0}, {614, true, 1.0}, sphere_angle, {256, 128}},
      {kCommandBars, {0, false, 0.0}, {793, true, -1.0}, {794, true, 1.0}, {128, 0}},
  };
  // Compares a source, its callback and its scale against one expected Motion.
  auto check = [](const zt::ModuleVariable& v, zt::ElementCallback cb, double scale, const Motion& m) {
    EXPECT_EQ(v.token, m.token);
    EXPECT_EQ(cb != nullptr, m.callback);
    EXPECT_EQ(scale, m.scale);
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("element " + std::to_string(r.index));
    auto& s = record<zt::SpriteElement>(r.index);
    EXPECT_EQ(s.header.offset.x, 150);
    EXPECT_EQ(s.header.offset.y, 150);
    check(s.source_x, s.callback_x, s.scale_x, r.x);
    check(s.source_y, s.callback_y, s.scale_y, r.y);
    check(s.source_angle, s.callback_angle, s.scale_angle, r.angle);
    EXPECT_EQ(s.texture_scale[0], 1.0f);
    EXPECT_EQ(s.texture_scale[1], 1.0f);
    EXPECT_EQ(s.texture_words[0], r.words[0]);
    EXPECT_EQ(s.texture_words[1], r.words[1]);
  }
  auto& roll = record<zt::NeedleElement>(kRollScale);
  EXPECT_EQ(roll.source.token, 79);
  EXPECT_EQ(roll.callback, nullptr);
  EXPECT_EQ(roll.header.offset.x, 128);
  EXPECT_EQ(roll.header.offset.y, 128);

  // The sphere and the roll scale show their variables as they are.
  host->set_variable(78, -7.5);
  host->set_variable(80, 33);
  host->set_variable(79, -21);
  json els = run();
  // The dump reports the variable itself, -7.5, and not the value multiplied by the record's scale
  // of 4.0.
  EXPECT_EQ(els[kSphere]["y"], -7.5);
  EXPECT_EQ(els[kSphere]["angle"], 33.0);
  EXPECT_EQ(els[kHeadingScale]["y"], -7.5);
  EXPECT_EQ(els[kRollScale]["value"], -21.0);
}

TEST_F(AttitudeDisplayTest, StringsAndFailureLists) {
  struct Row {
    int index;
    int32_t token;
    int w, h, chars;
    uint32_t colour;
  };
  // The radio altitude and the two heading readouts read tokens 614, 45 and 855. The
  // decision-height string has source token 0 and is filled from the block instead.
  for (const Row& r : {Row{kRadioAltitude, 614, 70, 20, 4, 0xFFFFFF}, Row{kDecisionHeight, 0, 70, 20, 4, 0x0000FF},
                       Row{kCourseReadout, 45, 100, 20, 7, 0xF0F0F0}, Row{kHeadingReadout, 855, 100, 20, 7, 0xF0F0F0}}) {
    SCOPED_TRACE("element " + std::to_string(r.index));
    auto& s = record<zt::StringElement>(r.index);
    EXPECT_EQ(s.sources[0].token, r.token);
    EXPECT_EQ(s.box_size.x, r.w);
    EXPECT_EQ(s.box_size.y, r.h);
    EXPECT_EQ(s.char_count, r.chars);
    EXPECT_EQ(s.text_colour, r.colour);
    EXPECT_STREQ(s.font_face, "Quartz");
    EXPECT_EQ(s.font_weight, 501);
    EXPECT_EQ(s.font_charset, 1);
    EXPECT_EQ(s.text_format, 37u);
  }

  // List A holds (20, 3), (21, 3), (8, 1); list B (20, 3), (21, 3), (14, 3).
  const bool on_list_b[kElementCount] = {false, false, false, false, false, false, false, false, false, false, false,
                                         false, false, true,  true,  true,  true,  true,  true,  true,  true,  false,
                                         false};
  // Sets to 1 the flags other tests show are needed for each conditional element: glide slope
  // valid (44), fast/slow valid (115), lateral valid (49), runway enable (112) and flight director
  // (792).
  auto everything_on = [&] {
    host->set_variable(44, 1);
    host->set_variable(115, 1);
    host->set_variable(49, 1);
    host->set_variable(112, 1);
    host->set_variable(792, 1);
  };
  everything_on();
  host->set_variable(81, 100);
  host->set_variable(41, 50);
  // Two frames, because the runway appears only one frame after the glide-slope flag comes on.
  run();
  json els = run();
  for (int i = 0; i < kElementCount; ++i) EXPECT_TRUE(els[i]["drawn"].get<bool>()) << i;

  // With failure 14 set, exactly the elements flagged in on_list_b are hidden.
  host->set_failure(14, true);
  els = run();
  for (int i = 0; i < kElementCount; ++i) EXPECT_EQ(els[i]["drawn"].get<bool>(), !on_list_b[i]) << i;
  host->set_failure(14, false);

  // Keys 20 and 21 are on both lists, and each one alone hides every element.
  for (int key : {20, 21}) {
    host->set_failure(key, true);
    els = run();
    for (int i = 0; i < kElementCount; ++i) EXPECT_FALSE(els[i]["drawn"].get<bool>()) << key << " " << i;
    host->set_failure(key, false);
  }

  // 8 freezes list A: the heading scale keeps its place while the glide slope moves on.
  host->set_failure(8, true);
  host->set_variable(81, 200);
  host->set_variable(41, -50);
  els = run();
  // The frozen heading scale keeps 100 - 90 = 10 from the earlier frame, while the glide-slope
  // pointer already shows the new deviation of -50.
  EXPECT_EQ(els[kHeadingScale]["x"], 10.0);
  EXPECT_EQ(els[kGlideSlopePointer]["y"], -28.0);
  host->set_failure(8, false);
  // Once the failure is cleared the scale catches up at once: 200 - 90 = 110.
  EXPECT_EQ(run()[kHeadingScale]["x"], 110.0);
}

// ---- heading scale and marks -----------------------------------------------------------------------

TEST_F(AttitudeDisplayTest, HeadingScaleBringsTheHeadingLessNinetyIntoRange) {
  const struct {
    // x is heading minus 90 brought into one turn. At 270 the result is 180 and stays 180, while
    // at 270.5 the result is 180.5, which wraps to -179.5. At 360 the result is 270, which wraps
    // to -90.
    double heading, x;
  } cases[] = {{0, -90}, {90, 0}, {180, 90}, {270, 180}, {270.5, -179.5}, {359.9, -90.1}, {360, -90}};
  for (const auto& c : cases) {
    host->set_variable(81, c.heading);
    EXPECT_NEAR(run()[kHeadingScale]["x"].get<double>(), c.x, 1e-9) << c.heading;
  }
}

TEST_F(AttitudeDisplayTest, MarksSitAtTheirDifferenceFromTheCurrentHeading) {
  const struct {
    double heading, selected, course;
    double selected_x, course_x;
  } cases[] = {
      {10, 350, 30, 20, -20},     {350, 10, 330, -20, 20},    {200, 20, 20, -180, -180},
      {20, 200, 200, 180, 180},   {100, 100, 460, 0, 0},      {0, 0, 360, 0, 0},
      {45, 225.5, 405, 179.5, 0}, {45, 224.5, 720, -179.5, 45}, {300, 90, 90, -150, -150},
  };
  for (const auto& c : cases) {
    host->set_variable(81, c.heading);
    host->set_variable(855, c.selected);
    host->set_variable(45, c.course);
    json els = run();
    SCOPED_TRACE("heading " + std::to_string(c.heading));
    EXPECT_NEAR(els[kSelectedHeadingMark]["x"].get<double>(), c.selected_x, 1e-9);
    EXPECT_NEAR(els[kCourseMark]["x"].get<double>(), c.course_x, 1e-9);
  }
}

// ---- flight director -----------------------------------------------------------------------------

TEST_F(AttitudeDisplayTest, CommandBarsFollowTheCommandsLessTheAttitude) {
  const struct {
    double pitch, bank, command_pitch, command_roll;
    double y, angle;
  } cases[] = {{5, 10, 8, -15, 3, -25}, {-3, -20, -3, -20, 0, 0}, {0, 0, 12.5, 30, 12.5, 30}};
  // The director switch is set to 1 so that the bars stay in view.
  host->set_variable(792, 1);
  for (const auto& c : cases) {
    host->set_variable(78, c.pitch);
    host->set_variable(80, c.bank);
    host->set_variable(793, c.command_pitch);
    host->set_variable(794, c.command_roll);
    json bars = run()[kCommandBars];
    EXPECT_EQ(bars["y"].get<double>(), c.y);
    EXPECT_EQ(bars["angle"].get<double>(), c.angle);
    EXPECT_EQ(bars["x"].get<double>(), 0.0);
  }
}

TEST_F(AttitudeDisplayTest, FlightDirectorSwitchShowsHidesOrLeavesTheBars) {
  const struct {
    double director;
    bool drawn;
  } steps[] = {
      {99, true},    // the first frame at 99 leaves them visible
      {0, false},    {99, false}, {99.9, false},  // 99.9 counts as 99
      {1, true},     {99, true},  {-1, true},    {0.5, false},  // 0.5 counts as 0
      {1e300, true}, {kNaN, false}, {-0.0, false}, {2, true},  {-99, true},
  };
  for (const auto& s : steps) {
    host->set_variable(792, s.director);
    EXPECT_EQ(run()[kCommandBars]["drawn"].get<bool>(), s.drawn) << s.director;
  }
}

// ---- runway --------------------------------------------------------------------------------------

TEST_F(AttitudeDisplayTest, RunwayFollowsTheGlideSlopeOneFrameLate) {
  host->set_variable(40, 30);
  host->set_variable(614, 100);
  host->set_variable(78, 2);
  // Radio altitude 100 times the factor seen in the runway-height test, plus 4 per degree of token
  // 78, so pitch 2 adds 8.
  const double shown_y = -(100 * 0.0508000000002032) + 8;
  const struct {
    double glide_slope_valid, enable;
    bool drawn;
    double x, y;
  } steps[] = {
      {1, 1, false, 0, -128},     // the glide slope comes alive; the runway waits a frame
      {1, 1, true, 30, shown_y},  //
      {1, 0, false, 0, -128},     // token 112 acts at once
      {1, 1, true, 30, shown_y},  //
      {0, 1, true, 30, shown_y},  // the glide slope goes; the runway stays this frame
      {0, 1, false, 0, -128},     //
      {1, 0, false, 0, -128},     //
      {1, kNaN, true, 30, shown_y},  // NaN is non-zero
  };
  int frame = 0;
  for (const auto& s : steps) {
    host->set_variable(44, s.glide_slope_valid);
    host->set_variable(112, s.enable);
    json runway = run()[kRunway];
    SCOPED_TRACE("frame " + std::to_string(++frame));
    EXPECT_EQ(runway["drawn"].get<bool>(), s.drawn);
    EXPECT_EQ(runway["x"].get<double>(), s.x);
    EXPECT_NEAR(runway["y"].get<double>(), s.y, 1e-12);
    EXPECT_EQ(runway["angle"].get<double>(), 0.0);
  }
}

TEST_F(AttitudeDisplayTest, RunwayRisesWithRadioAltitudeAndPitch) {
  host->set_variable(44, 1);
  host->set_variable(112, 1);
  // One frame first, so the glide-slope flag is latched before the runway heights are measured.
  run();
  const struct {
    double radio_altitude, pitch, y;
  } cases[] = {
      {0, 0, 0},
      {2500, 0, -127.000000000508},
      {1250, 0, -63.500000000254},
      {2500.001, 0, -128},
      {0, -3, -12},
      {2500, 10, -87.000000000508},
      {-100, 0, 5.08000000002032},
      {kInf, 1, -124},
      {kNaN, 0, -128},
  };
  for (const auto& c : cases) {
    host->set_variable(614, c.radio_altitude);
    host->set_variable(78, c.pitch);
    EXPECT_NEAR(run()[kRunway]["y"].get<double>(), c.y, 1e-9) << c.radio_altitude << " " << c.pitch;
  }
  // Heavy inputs give defined values.
  host->set_variable(614, -kInf);
  EXPECT_EQ(run()[kRunway]["y"], nullptr);  // -(-inf) + 0: infinite, shown as null in the dump
}

// ---- radio altitude and decision height ------------------------------------------------------------

TEST_F(AttitudeDisplayTest, RadioAltitudeAndDecisionHeightAlerting) {
  set_decision_height(200, "200");
  // One frame per step. Each row gives the readout's text, its colour and its label image, then
  // the same three for the decision height.
  const struct {
    double feet;
    uint8_t zero;
    const char* ra_text;
    uint32_t ra_colour;
    int ra_label;
    const char* dh_text;
    uint32_t dh_colour;
    int dh_label;
  } steps[] = {
      {1000, 0, "1000", kWhite, 1, "200", kWhite, 2},
      {700, 0, " 700", kYellow, 3, "200", kWhite, 2},       // exactly 500 ft above
      {2600, 0, "", kYellow, 0, "", kWhite, 0},             // blank: colours unchanged
      {2500, 0, "2500", kWhite, 1, "200", kWhite, 2},       // exactly 2500
      {2500.5, 0, "", kWhite, 0, "", kWhite, 0},            // just above, all blank at once
      {200, 0, " 200", kLightRed, 2, "200", kLightRed, 1},  // at the decision height
      {199.9, 0, " 199", kLightRed, 2, "200", kLightRed, 1},
      {200.5, 0, " 200", kYellow, 3, "200", kWhite, 2},
      {700.5, 0, " 700", kWhite, 1, "200", kWhite, 2},
      {0, 0, "   0", kLightRed, 2, "200", kLightRed, 1},
      {3000, 1, "   0", kWhite, 1, "200", kWhite, 2},  // radio_alt_zero: zero in white, whatever the height
      {100, 1, "   0", kWhite, 1, "200", kWhite, 2},   // and the decision-height alert stays off
      {100, 0, " 100", kLightRed, 2, "200", kLightRed, 1},
  };
  for (const auto& s : steps) {
    block().set(zt::field::radio_alt_zero, s.zero);
    // Converted with metres() so that 200, 700 and 2500 ft land exactly on the gauge's boundaries.
    host->set_variable(614, metres(s.feet));
    json els = run();
    SCOPED_TRACE(std::to_string(s.feet) + " ft, zero " + std::to_string(s.zero));
    EXPECT_EQ(els[kRadioAltitude]["text"], s.ra_text);
    EXPECT_EQ(els[kRadioAltitude]["text_colour"], s.ra_colour);
    EXPECT_EQ(els[kRaLabel]["image"], s.ra_label);
    EXPECT_EQ(els[kDecisionHeight]["text"], s.dh_text);
    EXPECT_EQ(els[kDecisionHeight]["text_colour"], s.dh_colour);
    EXPECT_EQ(els[kDhLabel]["image"], s.dh_label);
  }
}

TEST_F(AttitudeDisplayTest, RadioAltitudeReturnsFeetOrTheValueReceived) {
  host->set_variable(614, 152.4);
  // The readout's value is the metres times 3.28084, even when the text is blank. A non-zero
  // radio_alt_zero makes it return the raw variable instead.
  EXPECT_EQ(run()[kRadioAltitude]["value"].get<double>(), 152.4 * 3.28084);
  host->set_variable(614, 2743.2);  // above 2500 ft, blank, still the feet
  EXPECT_EQ(run()[kRadioAltitude]["value"].get<double>(), 2743.2 * 3.28084);
  block().set(zt::field::radio_alt_zero, uint8_t{7});
  host->set_variable(614, 321.5);
  EXPECT_EQ(run()[kRadioAltitude]["value"], 321.5);
}

TEST_F(AttitudeDisplayTest, DecisionHeightTextIsCopiedOnChangeAndAfterBlank) {
  host->set_variable(614, metres(1000));
  const struct {
    int32_t decision_height;
    const char* block_text;
    double feet;
    const char* shown;
    // Text is taken from the block only when the decision height changes or after a blank frame.
    // Otherwise the old text stays, even if the block's bytes differ.
    double value;  // the readout's result: the decision height when copied, else 0 (no source)
  } steps[] = {
      {200, "200", 1000, "200", 200},
      {200, "ABC", 1000, "200", 0},   // same decision height: the text is not copied again
      {300, "300", 1000, "300", 300},
      {300, "250", 1000, "300", 0},
      {300, "250", 2600, "", 0},      // blank
      {300, "250", 1000, "250", 300},  // copied again after the blank, the height unchanged
      {1234, "1234", 1000, "1234", 1234},
      {-5, "", 1000, "", -5},
  };
  for (const auto& s : steps) {
    set_decision_height(s.decision_height, s.block_text);
    host->set_variable(614, metres(s.feet));
    json dh = run()[kDecisionHeight];
    SCOPED_TRACE(std::to_string(s.decision_height) + " " + s.block_text);
    EXPECT_EQ(dh["text"], s.shown);
    EXPECT_EQ(dh["value"], s.value);
  }
  // Five characters without a terminating NUL: cut to the readout's four.
  block().set(zt::field::decision_height, 77);
  // Five bytes with no terminator. The readout keeps its four-character limit.
  for (std::size_t i = 0; i < 5; ++i) block().set(zt::field::decision_height_text, "98765"[i], i);
  EXPECT_EQ(run()[kDecisionHeight]["text"], "9876");
}

TEST_F(AttitudeDisplayTest, RadioAltitudeTextsStayWithinFourCharacters) {
  const struct {
    double metres;
    int32_t decision_height;
    const char* text;
    uint32_t colour;
  } cases[] = {
      {-1, 0, "  -3", kLightRed},          {-1000, 0, "-328", kLightRed}, {-kInf, 0, "-214", kLightRed},
      {-1e300, 100, "-214", kLightRed},    {kNaN, 100, "   0", kWhite},   {0, INT32_MIN, "   0", kWhite},
      {0, INT32_MAX, "   0", kLightRed},   {100, INT32_MAX - 10, " 328", kLightRed},
  };
  for (const auto& c : cases) {
    set_decision_height(c.decision_height, "DH");
    host->set_variable(614, c.metres);
    json ra = run()[kRadioAltitude];
    EXPECT_EQ(ra["text"], c.text) << c.metres;
    EXPECT_EQ(ra["text_colour"], c.colour) << c.metres;
  }
}

// ---- lateral deviation, glide slope and annunciations ----------------------------------------------

TEST_F(AttitudeDisplayTest, LateralScaleAndPointer) {
  const struct {
    int32_t nav_source, to_from;
    double valid, deviation;
    int scale_image;
    bool pointer_drawn;
    double pointer_x;
  } cases[] = {
      {0, 1, 1, 127, 1, true, 84},           {1, 2, 1, -127, 2, true, -84},
      {2, 0, 1, 0, 0, true, 0},              {1, 1, 1, 63.5, 1, true, 42},
      {1, 1, 1, -1.4, 1, true, 0},           {1, 1, 0, 100, 1, false, 0},
      {1, 2, kNaN, 50, 2, true, 33},         {1, 1, 1, 1e300, 1, true, 2147483647},
      {1, 1, 1, kNaN, 1, true, 0},           {3, 1, 1, 100, 0, false, 0},
      {4, 2, 1, 100, 0, false, 0},           {5, 2, 1, 100, 2, true, 66},
      {-1, 1, 1, 10, 1, true, 6},
  };
  for (const auto& c : cases) {
    block().set(zt::field::nav_source, c.nav_source);
    host->set_variable_i32(43, c.to_from);
    host->set_variable(49, c.valid);
    host->set_variable(40, c.deviation);
    json els = run();
    SCOPED_TRACE("source " + std::to_string(c.nav_source) + " deviation " + std::to_string(c.deviation));
    // The pointer's y is checked too: it moves only across.
    EXPECT_EQ(els[kLateralScale]["image"], c.scale_image);
    EXPECT_EQ(els[kLateralPointer]["drawn"], c.pointer_drawn);
    EXPECT_EQ(els[kLateralPointer]["x"].get<double>(), c.pointer_x);
    EXPECT_EQ(els[kLateralPointer]["y"].get<double>(), 0.0);
  }
}

TEST_F(AttitudeDisplayTest, GlideSlopeScaleAndPointer) {
  const struct {
    double valid, deviation;
    int image;
    bool drawn;
    double y;
  } cases[] = {
      {1, 127, 1, true, 71},  {1, -127, 1, true, -71}, {1, 30, 1, true, 16},     {0, 127, 0, false, 0},
      {kNaN, 10, 1, true, 5}, {1, 1e300, 1, true, 2147483647}, {-0.0, 50, 0, false, 0}, {1, -kInf, 1, true, -2147483648.0},
  };
  for (const auto& c : cases) {
    host->set_variable(44, c.valid);
    host->set_variable(41, c.deviation);
    json els = run();
    EXPECT_EQ(els[kGlideSlopeScale]["image"], c.image) << c.valid << " " << c.deviation;
    EXPECT_EQ(els[kGlideSlopePointer]["drawn"], c.drawn) << c.valid << " " << c.deviation;
    EXPECT_EQ(els[kGlideSlopePointer]["y"].get<double>(), c.y) << c.valid << " " << c.deviation;
  }
}

TEST_F(AttitudeDisplayTest, MarkerAndNavigationSourceAnnunciations) {
  // Token 354 selects the marker image directly for 0 to 3.
  for (int marker = 0; marker <= 3; ++marker) {
    host->set_variable(354, marker);
    EXPECT_EQ(run()[kMarker]["image"], marker);
  }
  host->set_variable(46, 3);  // the annunciation's own variable is not read
  for (int source = 0; source <= 4; ++source) {
    // The nav-source annunciation takes its image and value from the block's nav_source field.
    block().set(zt::field::nav_source, source);
    json nav = run()[kNavSource];
    EXPECT_EQ(nav["image"], source);
    EXPECT_EQ(nav["value"], source);
  }
}

// ---- fast/slow -----------------------------------------------------------------------------------

TEST_F(AttitudeDisplayTest, FastSlowPointersAndTheirLimits) {
  const struct {
    double valid, speed, reference, angle;
    int image;
    bool drawn;
    double speed_y, angle_y;
  } cases[] = {
      {1, 145, 120, 0, 1, true, -60, 0},           // 25 kt fast: limited to 20
      {1, 95, 120, 0.5, 1, true, 60, -120},        // 25 kt slow; 0.5 rad limited
      {1, 130, 120, -0.5, 1, true, -30, 120},
      {1, 120.5, 120, 0.01, 1, true, -1, -4},      // -1.5 and -4.58 truncate toward zero
      {1, 100, 120, 0.1308996939, 1, true, 60, -59},  // 7.5 degrees: -60 less a hair
      {0, 145, 120, 0.5, 0, false, 0, 0},
      {kNaN, kNaN, 120, kNaN, 1, true, 0, 0},
      {1, 1e300, -1e300, -1e300, 1, true, -60, 120},
      {1, kInf, kInf, kInf, 1, true, 0, -120},
  };
  for (const auto& c : cases) {
    host->set_variable(115, c.valid);
    host->set_variable(61, c.speed);
    host->set_variable(116, c.reference);
    host->set_variable(789, c.angle);
    json els = run();
    SCOPED_TRACE(std::to_string(c.speed) + " against " + std::to_string(c.reference) + ", angle " +
                 std::to_string(c.angle));
    EXPECT_EQ(els[kFastSlowScale]["image"], c.image);
    EXPECT_EQ(els[kSpeedPointer]["drawn"], c.drawn);
    EXPECT_EQ(els[kAnglePointer]["drawn"], c.drawn);
    EXPECT_EQ(els[kSpeedPointer]["y"].get<double>(), c.speed_y);
    EXPECT_EQ(els[kAnglePointer]["y"].get<double>(), c.angle_y);
  }
}

// ---- readouts ------------------------------------------------------------------------------------

TEST_F(AttitudeDisplayTest, CourseAndHeadingReadoutFormats) {
  const struct {
    double value;
    const char* course;
    const char* heading;
  } cases[] = {
      {5, "CRS 005", "005 HDG"},     {360, "CRS 360", "360 HDG"},   {45.9, "CRS 045", "045 HDG"},
      {0, "CRS 000", "000 HDG"},     {-5, "CRS -00", "-005 HD"},    {1e300, "CRS 214", "2147483"},
      {kNaN, "CRS 000", "000 HDG"},  {-0.7, "CRS 000", "000 HDG"},  {359.99, "CRS 359", "359 HDG"},
  };
  for (const auto& c : cases) {
    // A different whole number first, so that each case is written afresh.
    host->set_variable(45, 1234567);
    host->set_variable(855, 1234567);
    run();
    host->set_variable(45, c.value);
    host->set_variable(855, c.value);
    json els = run();
    EXPECT_EQ(els[kCourseReadout]["text"], c.course) << c.value;
    EXPECT_EQ(els[kHeadingReadout]["text"], c.heading) << c.value;
    EXPECT_EQ(els[kCourseReadout]["text_colour"], 0xF0F0F0);
    EXPECT_EQ(els[kHeadingReadout]["text_colour"], 0xF0F0F0);
    // Values that are not finite are left out of the value check.
    if (std::isfinite(c.value)) {  // the readouts return the value received
      EXPECT_EQ(els[kCourseReadout]["value"].get<double>(), c.value);
      EXPECT_EQ(els[kHeadingReadout]["value"].get<double>(), c.value);
    }
  }
}

TEST_F(AttitudeDisplayTest, ReadoutsRewriteOnlyWhenTheWholeNumberChanges) {
  // 361 is the value no heading takes: a first frame at 361 writes nothing.
  host->set_variable(45, 361);
  host->set_variable(855, 361.4);
  json els = run();
  EXPECT_EQ(els[kCourseReadout]["text"], "");
  EXPECT_EQ(els[kHeadingReadout]["text"], "");

  host->set_variable(45, 90);
  host->set_variable(855, 270);
  els = run();
  EXPECT_EQ(els[kCourseReadout]["text"], "CRS 090");
  EXPECT_EQ(els[kHeadingReadout]["text"], "270 HDG");

  // The same whole numbers write nothing (a mark left in the buffers stays); a new one does.
  for (int readout : {kCourseReadout, kHeadingReadout}) std::strcpy(record<zt::StringElement>(readout).text, "mark");
  host->set_variable(45, 90.7);
  host->set_variable(855, 270.2);
  els = run();
  EXPECT_EQ(els[kCourseReadout]["text"], "mark");
  EXPECT_EQ(els[kHeadingReadout]["text"], "mark");
  // Only the course's whole number changes, so only the course readout is rewritten and the
  // heading keeps the mark.
  host->set_variable(45, 91);
  els = run();
  EXPECT_EQ(els[kCourseReadout]["text"], "CRS 091");
  EXPECT_EQ(els[kHeadingReadout]["text"], "mark");
}

// A reinstall gives the readouts empty buffers and the module forgets what it last wrote, so the
// first frame after it writes every readout again, although no input changed.
TEST_F(AttitudeDisplayTest, AReinstalledGaugeWritesEveryReadoutAtOnce) {
  set_decision_height(200, "200");
  host->set_variable(614, metres(1000));
  host->set_variable(45, 90);
  host->set_variable(855, 270);
  // Three install cycles of two frames each. The first frame after each reinstall must show every
  // text although no input changed.
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE("install " + std::to_string(cycle));
    for (int frame = 0; frame < 2; ++frame) {
      json els = run();
      EXPECT_EQ(els[kCourseReadout]["text"], "CRS 090");
      EXPECT_EQ(els[kHeadingReadout]["text"], "270 HDG");
      EXPECT_EQ(els[kRadioAltitude]["text"], "1000");
      EXPECT_EQ(els[kDecisionHeight]["text"], "200");
    }
    host->kill(*gauge);
    host->install(*gauge);
  }
}

TEST_F(AttitudeDisplayTest, StateOutlivesAReinstall) {
  // Latches the glide-slope flag and runway enable in one frame, before the kill.
  host->set_variable(44, 1);
  host->set_variable(112, 1);
  run();
  host->kill(*gauge);
  host->install(*gauge);
  // The glide-slope flag of the frame before the kill still stands: the runway shows at once.
  EXPECT_TRUE(run()[kRunway]["drawn"].get<bool>());
}

// ---- hostile inputs --------------------------------------------------------------------------------

TEST_F(AttitudeDisplayTest, HostileInputsAndBlockBytesKeepTextsInTheirBoxes) {
  // Every token the gauge reads, besides token 43, which is set as a whole number below.
  const std::vector<int32_t> tokens = {40,  41,  44,  45,  46,  49,  61,  78,  79,  80, 81,
                                       112, 115, 116, 354, 614, 789, 792, 793, 794, 855};
  // Every token at each hostile value at once ...
  expect_hostile_values_safe(*gauge, {.tokens = tokens, .finite = false});
  // ... and in random mixes, with any bytes in the block.
  const double values[] = {kNaN, kInf, -kInf, 1e300, -1e300, -1, -360.5, 0, -0.0, 99, 361, 2147483648.0,
                           -2147483649.0, 4.9e-324, 1e-300};
  const int32_t whole[] = {INT32_MIN, -1, 0, 1, 2, 3, INT32_MAX};
  // A fixed seed of 84, so that each run replays the same 200 rounds.
  std::mt19937 random(84);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int32_t token : tokens) host->set_variable(token, values[random() % std::size(values)]);
    host->set_variable_i32(43, whole[random() % std::size(whole)]);
    // Any bytes in the block, the decision height's text included.
    for (std::size_t offset = 150; offset < 203; ++offset) block().put<uint8_t>(offset, static_cast<uint8_t>(random()));
    // Every third round writes a small integer from -1 to 5 at offset 170 instead of a random byte
    // pattern.
    if (round % 3 == 0) block().put<int32_t>(170, static_cast<int32_t>(random() % 7) - 1);
    json els = run();
    EXPECT_TRUE(gauge->error.empty()) << gauge->error;
    ASSERT_EQ(els.size(), static_cast<size_t>(kElementCount));
    // After each frame the gauge has reported no error, all 23 elements remain and every text fits
    // its box.
    zt84test::expect_texts_fit(*gauge, els);
  }
}

}  // namespace
