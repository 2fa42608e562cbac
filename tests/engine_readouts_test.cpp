// The engine readouts (ITT, torque, NG), driven through the host: digits, bars, blanking and
// lamp test, the NG digits' redraw flag, the blank cover, and inputs no engine should send.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gauge_test.h"

namespace {

using zt84test::GaugeTest;

constexpr int kLowerBar = 1, kUpperBar = 2, kOnes = 3, kTens = 4, kHundreds = 5, kCover = 6;
constexpr uint32_t kRedraw = 0x80000000;
constexpr int kBlank = 0, kEight = 9;
constexpr int32_t kIttToken = 631, kTorqueToken = 629, kNgToken = 626;

// Digit images: 0 blank, d + 1 the digit d.
constexpr int D(int digit) { return digit + 1; }

// The token value (degrees Rankine) that the ITT readout turns into `celsius` or the nearest
// value above it.
double rankine_for(double celsius) {
  double r = celsius / 0.555556 + 491.67;
  while ((r - 491.67) * 0.555556 < celsius) r = std::nextafter(r, INFINITY);
  return r;
}

// The fraction of full torque that the torque readout turns into exactly `tenths`.
double torque_fraction_for(double tenths) {
  double f = tenths / 443;
  for (int step = 0; step < 8 && f * 443 != tenths; ++step)
    f = std::nextafter(f, f * 443 < tenths ? INFINITY : -INFINITY);
  EXPECT_EQ(f * 443, tenths) << "no fraction gives exactly " << tenths << " tenths";
  return f;
}

struct Shown {
  int hundreds, tens, ones;
  int lower, upper;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << "digits " << s.hundreds << "," << s.tens << "," << s.ones << " bars " << s.lower << "," << s.upper;
}

class EngineReadoutTest : public GaugeTest {
 protected:
  // The readout module, loaded on first use.
  panelhost::Gauge& readout(const char* module) {
    panelhost::Gauge* gauge = host->find(module);
    return gauge != nullptr ? *gauge : load(module);
  }

  // Sets the token, runs two frames (the value must not drift from one to the next) and reads
  // what the readout shows.
  Shown show(const panelhost::Gauge& gauge, int32_t token, double raw) {
    host->set_variable(token, raw);
    host->frame();
    Shown first = read(gauge);
    host->frame();
    Shown second = read(gauge);
    EXPECT_EQ(first, second) << gauge.name << " drifts between frames at " << raw;
    return second;
  }

  Shown read(const panelhost::Gauge& gauge) {
    nlohmann::json el = gauge_dump(gauge)["elements"];
    auto image = [&](int i) { return el[i]["image"].get<int>(); };
    // Every callback result is a whole image number within its icon.
    for (int i : {kLowerBar, kUpperBar, kOnes, kTens, kHundreds}) {
      EXPECT_FALSE(el[i]["value"].is_null()) << gauge.name << " element " << i;
      if (!el[i]["value"].is_null()) {
        EXPECT_EQ(el[i]["value"].get<double>(), image(i)) << gauge.name << " element " << i;
      }
    }
    return {image(kHundreds), image(kTens), image(kOnes), image(kLowerBar), image(kUpperBar)};
  }

  uint32_t flags(const panelhost::Gauge& gauge, int index) {
    return element(gauge, index)["image_flags"].get<uint32_t>();
  }
  // What the panel system does once it has redrawn an element.
  void clear_redraw(panelhost::Gauge& gauge) {
    for (panelhost::Node& n : gauge.nodes) n.element->image_flags &= ~kRedraw;
  }
};

TEST_F(EngineReadoutTest, DescribeThemselves) {
  struct Case {
    const char* module;
    const char* title;
    int nominal_width;
    uint32_t help_id;
    int ones_x;
    std::vector<uint32_t> ids;  // bitmap of each element in drawing order
  };
  const Case cases[] = {
      {"turbinetemp", "Analog/Digital ITT Readout", 83, 0xAB23, 131, {6000, 5000, 5184, 5300, 5300, 5300, 5400}},
      {"torquegauge", "Analog/Digital TRQ Readout", 83, 0xAB70, 136, {6000, 5000, 5184, 5300, 5300, 5300, 5340}},
      {"gasgenerator", "Analog/Digital NG Readout", 100, 0xAB2F, 131, {6000, 5000, 5184, 5300, 5300, 5300}},
  };
  for (const Case& c : cases) {
    panelhost::Gauge& gauge = load(c.module);
    nlohmann::json g = gauge_dump(gauge);
    EXPECT_EQ(g["title"], c.title);
    EXPECT_EQ(g["version"], 610);
    EXPECT_EQ(g["nominal_width"], c.nominal_width) << c.module;
    EXPECT_EQ(g["size"], nlohmann::json({215, 255})) << c.module;
    ASSERT_EQ(g["areas"].size(), 1u) << c.module;
    EXPECT_EQ(g["areas"][0]["help_id"], c.help_id) << c.module;
    EXPECT_EQ(g["areas"][0]["box"], nlohmann::json({0, 0, 215, 255})) << c.module;
    EXPECT_FALSE(host->mouse(gauge, 100, 100, zt::kMousePress)) << c.module << ": a click does something";

    // The background, the two bars, the three digits and the cover where there is one.
    const zt84test::ElementRow all[] = {{"static", 0, 0, 0, 0x7, 0},      {"icon", 0, 0, 127, 0x7, 1},
                                        {"icon", 0, 0, 0, 0x7, 2},        {"icon", 0, c.ones_x, 104, 0x6, 3},
                                        {"icon", 0, 100, 104, 0x6, 3},    {"icon", 0, 69, 104, 0x6, 3},
                                        {"icon", 0, 20, 20, 0x3, 3}};
    std::vector<zt84test::ElementRow> rows(all, all + c.ids.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i].resource_id = c.ids[i];
    {
      SCOPED_TRACE(c.module);
      ASSERT_NO_FATAL_FAILURE(zt84test::expect_elements(g["elements"], rows));
    }
    // Image counts show in the bitmaps the host loaded: 28 per bar, 11 digits, 2 covers.
    EXPECT_EQ(gauge.nodes[kLowerBar].bitmaps.size(), 28u);
    EXPECT_EQ(gauge.nodes[kUpperBar].bitmaps.size(), 28u);
    EXPECT_EQ(gauge.nodes[kOnes].bitmaps.size(), 11u);
    if (c.ids.size() > static_cast<size_t>(kCover)) {
      EXPECT_EQ(gauge.nodes[kCover].bitmaps.size(), 2u);
    }
  }
}

TEST_F(EngineReadoutTest, DigitsShowTheLowestThreeDecimalDigits) {
  struct Case {
    const char* module;
    int32_t token;
    double raw;
    int hundreds, tens, ones;
  };
  const Case cases[] = {
      // ITT: a leading zero tens digit is blank below 100 C; 1000 C and above hold 999 (flashing,
      // below: these are its first frames above).
      {"turbinetemp", kIttToken, 491.67, kBlank, kBlank, D(0)},
      {"turbinetemp", kIttToken, rankine_for(7.9), kBlank, kBlank, D(7)},
      {"turbinetemp", kIttToken, rankine_for(45), kBlank, D(4), D(5)},
      {"turbinetemp", kIttToken, rankine_for(100), D(1), D(0), D(0)},
      {"turbinetemp", kIttToken, rankine_for(705.6), D(7), D(0), D(5)},
      {"turbinetemp", kIttToken, rankine_for(999.9), D(9), D(9), D(9)},
      {"turbinetemp", kIttToken, rankine_for(1050), D(9), D(9), D(9)},
      {"turbinetemp", kIttToken, rankine_for(1005), D(9), D(9), D(9)},
      // Torque in tenths of PSI: the tens digit is always lit, so it shows at least 0.0.
      {"torquegauge", kTorqueToken, 0, kBlank, D(0), D(0)},
      {"torquegauge", kTorqueToken, torque_fraction_for(5), kBlank, D(0), D(5)},
      {"torquegauge", kTorqueToken, torque_fraction_for(99.9), kBlank, D(9), D(9)},
      {"torquegauge", kTorqueToken, torque_fraction_for(100), D(1), D(0), D(0)},
      {"torquegauge", kTorqueToken, 1.2, D(4), D(4), D(3)},  // beyond full torque: 44.3
      // NG in percent, truncated.
      {"gasgenerator", kNgToken, 0, kBlank, kBlank, D(0)},
      {"gasgenerator", kNgToken, 5.7, kBlank, kBlank, D(5)},
      {"gasgenerator", kNgToken, 60, kBlank, D(6), D(0)},
      {"gasgenerator", kNgToken, 100, D(1), D(0), D(0)},
      {"gasgenerator", kNgToken, 101.5, D(1), D(0), D(1)},
  };
  for (const Case& c : cases) {
    panelhost::Gauge* gauge = &readout(c.module);
    Shown s = show(*gauge, c.token, c.raw);
    EXPECT_EQ(s.hundreds, c.hundreds) << c.module << " at " << c.raw;
    EXPECT_EQ(s.tens, c.tens) << c.module << " at " << c.raw;
    EXPECT_EQ(s.ones, c.ones) << c.module << " at " << c.raw;
  }
}

// A reading the three digits cannot hold shows 999, never its last three digits: shown for 9
// frames, dark for 9, shown again, from the frame it went above 999; back in range it reads at
// once, and going above again starts with 999 shown. The bars go on reading the temperature.
TEST_F(EngineReadoutTest, AReadingAbove999Holds999AndFlashes) {
  panelhost::Gauge& gauge = load("turbinetemp");
  const Shown nines{D(9), D(9), D(9), 27, 16}, dark{kBlank, kBlank, kBlank, 27, 16};
  host->set_variable(kIttToken, rankine_for(1050));
  for (int frame = 1; frame <= 40; ++frame) {
    host->frame();
    EXPECT_EQ(read(gauge), (frame - 1) / 9 % 2 == 0 ? nines : dark) << "frame " << frame;
  }
  host->set_variable(kIttToken, rankine_for(950));
  host->frame();
  EXPECT_EQ(read(gauge), (Shown{D(9), D(5), D(0), 27, 10}));
  host->set_variable(kIttToken, rankine_for(12345));
  host->frame();
  EXPECT_EQ(read(gauge), (Shown{D(9), D(9), D(9), 27, 26}));
}

TEST_F(EngineReadoutTest, BarsLightSegmentsAlongTheScale) {
  struct Case {
    const char* module;
    int32_t token;
    double raw;
    int lower, upper;
  };
  const Case cases[] = {
      // ITT: one segment per 14.8 C above 400 C; 800 C lights 26, not 27.
      {"turbinetemp", kIttToken, 491.67, 0, 0},
      {"turbinetemp", kIttToken, rankine_for(400), 0, 0},
      {"turbinetemp", kIttToken, rankine_for(414.8), 0, 0},
      {"turbinetemp", kIttToken, rankine_for(414.82), 1, 0},
      {"turbinetemp", kIttToken, rankine_for(800), 26, 0},
      {"turbinetemp", kIttToken, rankine_for(800.0001), 27, 0},
      {"turbinetemp", kIttToken, rankine_for(1050), 27, 16},
      {"turbinetemp", kIttToken, rankine_for(1200), 27, 26},
      {"turbinetemp", kIttToken, rankine_for(1900), 27, 26},
      // Torque: 27 segments for each 350 tenths; the lower bar is full just above 349.9.
      {"torquegauge", kTorqueToken, 0, 0, 0},
      {"torquegauge", kTorqueToken, torque_fraction_for(12.9), 0, 0},
      {"torquegauge", kTorqueToken, torque_fraction_for(13), 1, 0},
      {"torquegauge", kTorqueToken, torque_fraction_for(349.9), 26, 0},
      {"torquegauge", kTorqueToken, torque_fraction_for(349.95), 27, 0},
      {"torquegauge", kTorqueToken, torque_fraction_for(350), 27, 0},
      {"torquegauge", kTorqueToken, torque_fraction_for(363), 27, 1},
      {"torquegauge", kTorqueToken, 1.0, 27, 7},
      {"torquegauge", kTorqueToken, 1.2, 27, 7},
      // NG: 21 segments up to 60 %, 6 more to 70 %, then 27 up to 110 %.
      {"gasgenerator", kNgToken, 0, 0, 0},
      {"gasgenerator", kNgToken, 10, 3, 0},
      {"gasgenerator", kNgToken, 60, 20, 0},
      {"gasgenerator", kNgToken, 60.01, 21, 0},
      {"gasgenerator", kNgToken, 69.99, 26, 0},
      {"gasgenerator", kNgToken, 70, 27, 0},
      {"gasgenerator", kNgToken, 80, 27, 6},
      {"gasgenerator", kNgToken, 110, 27, 27},
      {"gasgenerator", kNgToken, 150, 27, 27},
  };
  for (const Case& c : cases) {
    panelhost::Gauge* gauge = &readout(c.module);
    Shown s = show(*gauge, c.token, c.raw);
    EXPECT_EQ(s.lower, c.lower) << c.module << " at " << c.raw;
    EXPECT_EQ(s.upper, c.upper) << c.module << " at " << c.raw;
  }
}

TEST_F(EngineReadoutTest, BlankingOverridesLampTestOnItsReadoutsOnly) {
  struct Case {
    const char* module;
    int32_t token;
    double raw;
    Shown normal;  // what the input shows with neither set
    bool blankable;
  };
  const Case readouts[] = {
      {"turbinetemp", kIttToken, rankine_for(950), {D(9), D(5), D(0), 27, 10}, true},
      {"torquegauge", kTorqueToken, 1.2, {D(4), D(4), D(3), 27, 7}, true},
      {"gasgenerator", kNgToken, 80, {kBlank, D(8), D(0), 27, 6}, false},
  };
  const Shown dark{kBlank, kBlank, kBlank, 0, 0};
  const Shown all_lit{kEight, kEight, kEight, 27, 27};
  struct State {
    int32_t blank, lamp_test;
  };
  for (const Case& c : readouts) {
    panelhost::Gauge& gauge = load(c.module);
    for (State st : {State{0, 0}, State{1, 0}, State{0, 1}, State{1, 1}, State{0, 0}}) {
      block().set(zt::field::engine_display_blank, st.blank);
      block().set(zt::field::lamp_test, st.lamp_test);
      Shown expected = c.normal;
      if (c.blankable && st.blank != 0) expected = dark;
      else if (st.lamp_test != 0) expected = all_lit;
      EXPECT_EQ(show(gauge, c.token, c.raw), expected)
          << c.module << " blank " << st.blank << " lamp test " << st.lamp_test;
    }
    host->unload(gauge);
  }
}

TEST_F(EngineReadoutTest, CoverHidesTheFaceWhileBlank) {
  struct Step {
    int32_t blank;
    int32_t lamp_test;
    int image;
  };
  for (const char* module : {"turbinetemp", "torquegauge"}) {
    panelhost::Gauge& gauge = load(module);
    for (Step s : {Step{0, 0, 0}, Step{1, 0, 1}, Step{1, 1, 1}, Step{0, 1, 0}, Step{0, 0, 0}}) {
      block().set(zt::field::engine_display_blank, s.blank);
      block().set(zt::field::lamp_test, s.lamp_test);
      host->frame();
      nlohmann::json cover = element(gauge, kCover);
      EXPECT_EQ(cover["value"], s.blank) << module << " blank " << s.blank;
      EXPECT_EQ(cover["image"], s.image) << module << " blank " << s.blank;
    }
    host->unload(gauge);
  }
}

TEST_F(EngineReadoutTest, NgFlagsItsDigitsForRedrawWhenTheUpperBarChanges) {
  panelhost::Gauge& gauge = load("gasgenerator");
  struct Step {
    double percent;
    int32_t lamp_test;
    int upper;
    bool flagged;
  };
  const Step steps[] = {
      {0, 0, 0, true},      // the first frame always counts as a change
      {0, 0, 0, false},     // nothing changed
      {69, 0, 0, false},    // digits and lower bar change, the upper bar does not
      {80, 0, 6, true},
      {80.1, 0, 6, false},  // still 6 segments
      {80.1, 1, 27, true},  // lamp test counts as a result
      {110, 0, 27, false},  // full by value: no change from lamp test's 27
      {70, 0, 0, true},
  };
  for (const Step& s : steps) {
    clear_redraw(gauge);
    block().set(zt::field::lamp_test, s.lamp_test);
    host->set_variable(kNgToken, s.percent);
    host->frame();
    EXPECT_EQ(element(gauge, kUpperBar)["image"], s.upper) << s.percent;
    uint32_t expected = s.flagged ? kRedraw : 0;
    EXPECT_EQ(flags(gauge, kHundreds) & kRedraw, expected) << "hundreds at " << s.percent;
    EXPECT_EQ(flags(gauge, kTens) & kRedraw, expected) << "tens at " << s.percent;
    EXPECT_EQ(flags(gauge, kOnes), 0x6u) << "ones at " << s.percent;
    EXPECT_EQ(flags(gauge, kUpperBar), 0x7u) << "upper bar at " << s.percent;
  }
}

TEST_F(EngineReadoutTest, IttAndTorqueNeverFlagTheirDigits) {
  const struct {
    const char* module;
    int32_t token;
    double first, second;
  } cases[] = {{"turbinetemp", kIttToken, rankine_for(700), rankine_for(1100)},
               {"torquegauge", kTorqueToken, 0.2, 1.0}};
  for (const auto& c : cases) {
    panelhost::Gauge& gauge = load(c.module);
    for (double raw : {c.first, c.second}) {
      show(gauge, c.token, raw);
      for (int i : {kOnes, kTens, kHundreds}) EXPECT_EQ(flags(gauge, i), 0x6u) << c.module << " element " << i;
    }
  }
}

TEST_F(EngineReadoutTest, FailureTwentyHidesEveryElement) {
  for (const char* module : {"turbinetemp", "torquegauge", "gasgenerator"}) {
    panelhost::Gauge& gauge = load(module);
    host->frame();
    host->set_failure(20, true);
    host->frame();
    nlohmann::json failed = gauge_dump(gauge);
    for (const auto& e : failed["elements"]) EXPECT_FALSE(e["drawn"].get<bool>()) << module << " " << e["index"];
    host->set_failure(20, false);
    host->frame();
    nlohmann::json restored = gauge_dump(gauge);
    for (const auto& e : restored["elements"]) EXPECT_TRUE(e["drawn"].get<bool>()) << module << " " << e["index"];
    host->unload(gauge);
  }
}

TEST_F(EngineReadoutTest, InputsNoEngineSendsShowAsTheNearestEnd) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* module;
    int32_t token;
    double raw;
    int lower, upper;
    int ones;  // -1: not checked (a huge reading shows its low digits)
  };
  const Case cases[] = {
      {"turbinetemp", kIttToken, nan, 0, 0, D(0)},   {"turbinetemp", kIttToken, -inf, 0, 0, D(0)},
      {"turbinetemp", kIttToken, -1e300, 0, 0, D(0)}, {"turbinetemp", kIttToken, -40, 0, 0, D(0)},
      {"turbinetemp", kIttToken, inf, 27, 26, -1},   {"turbinetemp", kIttToken, 1e300, 27, 26, -1},
      {"torquegauge", kTorqueToken, nan, 0, 0, D(0)}, {"torquegauge", kTorqueToken, -inf, 0, 0, D(0)},
      {"torquegauge", kTorqueToken, -0.3, 0, 0, D(0)}, {"torquegauge", kTorqueToken, inf, 27, 7, D(3)},
      {"torquegauge", kTorqueToken, 1e300, 27, 7, D(3)},
      {"gasgenerator", kNgToken, nan, 0, 0, D(0)},   {"gasgenerator", kNgToken, -inf, 0, 0, D(0)},
      {"gasgenerator", kNgToken, -1e300, 0, 0, D(0)}, {"gasgenerator", kNgToken, -12.5, 0, 0, D(0)},
      {"gasgenerator", kNgToken, inf, 27, 27, -1},   {"gasgenerator", kNgToken, 1e300, 27, 27, -1},
  };
  for (const Case& c : cases) {
    panelhost::Gauge* gauge = &readout(c.module);
    Shown s = show(*gauge, c.token, c.raw);
    EXPECT_EQ(s.lower, c.lower) << c.module << " at " << c.raw;
    EXPECT_EQ(s.upper, c.upper) << c.module << " at " << c.raw;
    if (c.ones >= 0) {
      EXPECT_EQ(s.ones, c.ones) << c.module << " at " << c.raw;
    }
    if (c.ones == D(0) && c.lower == 0) {
      // Read as zero: only the digits that zero lights.
      bool torque = std::string(c.module) == "torquegauge";
      EXPECT_EQ(s.tens, torque ? D(0) : kBlank) << c.module << " at " << c.raw;
      EXPECT_EQ(s.hundreds, kBlank) << c.module << " at " << c.raw;
    }
  }
}

TEST_F(EngineReadoutTest, AnyBlockBytesAreSafe) {
  std::vector<panelhost::Gauge*> gauges;
  for (const char* module : {"turbinetemp", "torquegauge", "gasgenerator"}) gauges.push_back(&load(module));
  host->set_variable(kIttToken, rankine_for(650));
  host->set_variable(kTorqueToken, 0.5);
  host->set_variable(kNgToken, 90);
  // Non-zero is non-zero, whatever its bits.
  for (int32_t odd : {-1, INT32_MIN, INT32_MAX, 2, 0x01000000}) {
    block().set(zt::field::engine_display_blank, odd);
    block().set(zt::field::lamp_test, 0);
    host->frame();
    for (panelhost::Gauge* g : gauges) {
      Shown s = read(*g);
      // NG stays lit whatever the blanking.
      Shown expected = g->name == "gasgenerator" ? Shown{kBlank, D(9), D(0), 27, 13} : Shown{kBlank, kBlank, kBlank, 0, 0};
      EXPECT_EQ(s, expected) << g->name << " blank " << odd;
    }
    block().set(zt::field::engine_display_blank, 0);
    block().set(zt::field::lamp_test, odd);
    host->frame();
    for (panelhost::Gauge* g : gauges) EXPECT_EQ(read(*g), (Shown{kEight, kEight, kEight, 27, 27})) << g->name << " lamp test " << odd;
  }
  // Every byte of the block alike.
  for (uint8_t fill : {0xFF, 0x80, 0x7F, 0x01}) {
    for (std::size_t i = 0; i < zt::kBlockSize; ++i) block().put<uint8_t>(i, fill);
    host->frame();
    for (panelhost::Gauge* g : gauges) read(*g);
  }
}

}  // namespace
