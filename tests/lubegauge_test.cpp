// The LCD oil temperature and pressure indicator, driven through the host.

#include <cmath>
#include <limits>

#include "gauge_test.h"

namespace {

using zt84test::GaugeTest;

constexpr int kTemperature = 1, kPressure = 2;
constexpr int32_t kTokenTemperature = 416, kTokenPressure = 418;

// Simulator units: degrees Rankine and pounds per square foot.
double rankine(double celsius) { return celsius / 0.555556 + 491.67; }
double psf(double psi) { return psi / 0.006944444887615; }

class LubegaugeTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("lubegauge");
  }
  // Sets both raw inputs, runs one frame and returns every element's dump; callers index it with
  // kTemperature or kPressure, since element 0 is the static background.
  nlohmann::json bars(double raw_temperature, double raw_pressure) {
    host->set_variable(kTokenTemperature, raw_temperature);
    host->set_variable(kTokenPressure, raw_pressure);
    host->frame();
    return gauge_dump(*gauge)["elements"];
  }
  // What the bar's module variable holds after the last update.
  double variable(int bar) {
    // Valid only for the two bars: their nodes hold icon elements, whose source carries the value
    // that the update callback scaled.
    return reinterpret_cast<const zt::IconElement*>(gauge->nodes[static_cast<std::size_t>(bar)].element)->source.value;
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(LubegaugeTest, DescribesItself) {
  nlohmann::json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "LCD Oil Temp/Press Indicator");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], nlohmann::json({302, 303}));
  const zt84test::ElementRow elements[] = {
      {"static", 4096, 0, 0, 0x7, 0}, {"icon", 8192, 90, 56, 0x7, 1}, {"icon", 12288, 177, 56, 0x7, 1}};
  ASSERT_NO_FATAL_FAILURE(zt84test::expect_elements(g["elements"], elements));
  const int32_t tokens[] = {kTokenTemperature, kTokenPressure};
  // Bars 1 and 2 read tokens 416 and 418; each has 23 bitmaps, images 0 to 22, an empty bar plus
  // one per segment.
  for (std::size_t bar = 1; bar < 3; ++bar) {
    EXPECT_EQ(reinterpret_cast<const zt::IconElement*>(gauge->nodes[bar].element)->source.token, tokens[bar - 1]);
    EXPECT_EQ(gauge->nodes[bar].bitmaps.size(), 23u);
  }
  // Help texts over the two scales, inside one outer area; no area answers a click.
  const zt84test::AreaRow areas[] = {
      {"parent", 0, 0, 302, 303, -1, 0}, {"parent", 55, 21, 95, 257, -1, 0xAB4F}, {"parent", 150, 21, 95, 257, -1, 0xAB4E}};
  zt84test::expect_areas(g["areas"], areas);
  // (100, 100) lies inside the temperature help area, yet the press is still refused.
  EXPECT_FALSE(host->mouse(*gauge, 100, 100, zt::kMousePress));
}

// The image is the temperature times 22 / 120, rounded and held to 0..22: 60 gives 11, 111.5 gives
// 20.44 and so 20, 112 gives 20.53 and so 21, 300 is held at 22 and -40 at 0.
TEST_F(LubegaugeTest, TemperatureFillsTwentyTwoSegmentsAt120Degrees) {
  const struct {
    double celsius;
    int image;
  } cases[] = {
      {0, 0},   {2.7, 0},   {2.76, 1},  // one half segment is 2.73 degrees
      {60, 11}, {111.5, 20}, {112, 21}, {115, 21}, {119, 22}, {120, 22}, {300, 22}, {-40, 0},
  };
  for (const auto& c : cases) {
    nlohmann::json e = bars(rankine(c.celsius), 0)[kTemperature];
    EXPECT_EQ(e["image"], c.image) << c.celsius << " degrees C";
  }
}

// Here the scale is 22 / 200 per PSI: 195 gives 21.45 and so 21, 196 gives 21.56 and so 22.
TEST_F(LubegaugeTest, PressureFillsTwentyTwoSegmentsAt200Psi) {
  const struct {
    double psi;
    int image;
  } cases[] = {
      {0, 0},    {4.5, 0},   {4.6, 1},  // one half segment is 4.55 PSI
      {100, 11}, {195, 21}, {196, 22}, {200, 22}, {1000, 22}, {-30, 0},
  };
  for (const auto& c : cases) {
    nlohmann::json e = bars(rankine(20), psf(c.psi))[kPressure];
    EXPECT_EQ(e["image"], c.image) << c.psi << " PSI";
  }
}

// Raw values whose scaled value is exactly some half: it rounds down; the next raw value up
// rounds up. Each callback leaves the scaled value in its module variable.
TEST_F(LubegaugeTest, ExactHalvesRoundDown) {
  const struct {
    int bar;
    double raw;
    double scaled;
  } cases[] = {
      {kPressure, 5890.9087149715615, 4.5},
      {kPressure, 13745.453668266977, 10.5},
      {kTemperature, 575.1244786909625, 8.5},
      {kTemperature, 634.0335224728184, 14.5},
  };
  for (const auto& c : cases) {
    // Each raw value is tried as given and then as the next larger double: an exact 4.5 shows 4,
    // and the next raw value up shows 5.
    for (double raw : {c.raw, std::nextafter(c.raw, 1e9)}) {
      // The pressure cases hold the temperature at 20 °C; the temperature cases hold the pressure
      // at 0.
      nlohmann::json e = c.bar == kPressure ? bars(rankine(20), raw)[kPressure] : bars(raw, 0)[kTemperature];
      bool exact = raw == c.raw;
      if (exact) ASSERT_EQ(variable(c.bar), c.scaled) << "raw " << raw << " no longer scales to exactly " << c.scaled;
      else ASSERT_GT(variable(c.bar), c.scaled);
      EXPECT_EQ(e["value"], std::floor(c.scaled) + (exact ? 0 : 1)) << "raw " << raw;
    }
  }
}

TEST_F(LubegaugeTest, LampTestFillsBothBarsWhateverTheInputs) {
  // While the lamp test flag is set, both bars show 22 even for NaN or huge negative inputs;
  // clearing it brings back the scaled 11 and 11 for 60 °C and 100 PSI.
  block().set(zt::field::lamp_test, int32_t{1});
  const double raws[] = {0, rankine(60), std::nan(""), -1e300};
  for (double raw : raws) {
    nlohmann::json el = bars(raw, raw);
    EXPECT_EQ(el[kTemperature]["value"], 22) << raw;
    EXPECT_EQ(el[kPressure]["value"], 22) << raw;
  }
  block().set(zt::field::lamp_test, int32_t{0});
  nlohmann::json el = bars(rankine(60), psf(100));
  EXPECT_EQ(el[kTemperature]["value"], 11);
  EXPECT_EQ(el[kPressure]["value"], 11);
}

TEST_F(LubegaugeTest, ShowsItsValuesWithoutBusPower) {
  block().set(zt::field::bus_powered, int32_t{0});
  nlohmann::json el = bars(rankine(120), psf(200));
  EXPECT_EQ(el[kTemperature]["image"], 22);
  EXPECT_EQ(el[kPressure]["image"], 22);
}

TEST_F(LubegaugeTest, AbsurdValuesShowTheNearestImage) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double raw;
    int image;
  } cases[] = {{std::nan(""), 0}, {inf, 22}, {-inf, 0}, {1e300, 22}, {-1e300, 0},
               {std::numeric_limits<double>::max(), 22}, {std::numeric_limits<double>::lowest(), 0}};
  for (const auto& c : cases) {
    nlohmann::json el = bars(c.raw, c.raw);
    EXPECT_EQ(el[kTemperature]["image"], c.image) << c.raw;
    EXPECT_EQ(el[kPressure]["image"], c.image) << c.raw;
  }
}

TEST_F(LubegaugeTest, FailuresFreezeOrRemoveTheBars) {
  // The first frame leaves both bars at 11; with failure 10 on, inputs of 120 °C and 200 PSI still
  // leave them at 11.
  bars(rankine(60), psf(100));
  host->set_failure(10, true);
  nlohmann::json el = bars(rankine(120), psf(200));
  EXPECT_EQ(el[kTemperature]["image"], 11);
  EXPECT_EQ(el[kPressure]["image"], 11);
  host->set_failure(10, false);
  host->set_failure(20, true);
  el = bars(rankine(120), psf(200));
  // Failure 20 takes out every element, the static background included, not just the two bars.
  for (const auto& e : el) EXPECT_FALSE(e["drawn"].get<bool>()) << e["index"];
}

}  // namespace
