// The LCD fuel quantity indicator, driven through the host.

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "gauge_test.h"

namespace {

using zt84test::GaugeTest;

constexpr int kLeft = 1, kRight = 2;

// Segments shown for a shown value in percent.
constexpr double segments(int percent) { return percent * 22 / 100; }

class TankgaugeTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("tankgauge");
  }
  void quantities(double left, double right) {
    block().set(zt::field::left_fuel_quantity, left);
    block().set(zt::field::right_fuel_quantity, right);
  }
  void bus(int32_t powered) { block().set(zt::field::bus_powered, powered); }
  void lamp_test(int32_t on) { block().set(zt::field::lamp_test, on); }
  // The value each bar's callback returned in the last frame.
  double value(int bar) { return element(*gauge, bar)["value"].get<double>(); }
  int image(int bar) { return element(*gauge, bar)["image"].get<int>(); }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(TankgaugeTest, DescribesItself) {
  nlohmann::json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "LCD Fuel Quantity Indicator");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 50);
  EXPECT_EQ(g["size"], nlohmann::json({302, 303}));
  const zt84test::ElementRow elements[] = {
      {"static", 4096, 0, 0, 0x7, 0}, {"icon", 8192, 90, 56, 0x7, 1}, {"icon", 12288, 177, 56, 0x7, 1}};
  ASSERT_NO_FATAL_FAILURE(zt84test::expect_elements(g["elements"], elements));
  for (int bar : {kLeft, kRight}) EXPECT_EQ(gauge->nodes[static_cast<std::size_t>(bar)].bitmaps.size(), 23u);
  // One help area over the whole gauge; a click does nothing.
  ASSERT_EQ(g["areas"].size(), 1u);
  EXPECT_EQ(g["areas"][0]["type"], "parent");
  EXPECT_EQ(g["areas"][0]["box"], nlohmann::json({0, 0, 302, 303}));
  EXPECT_EQ(g["areas"][0]["help_id"], 0xAB26);
  EXPECT_EQ(g["areas"][0]["cursor"], -1);
  EXPECT_FALSE(host->mouse(*gauge, 150, 150, zt::kMousePress));
}

// After enough frames each bar shows its quantity, rounded with halves down, as 22 segments for
// 100 percent. Quantities outside 0..100 give values beyond the bar, shown as its nearest image.
TEST_F(TankgaugeTest, SteadyQuantityShowsItsSegments) {
  const struct {
    double left;
    double left_value;
    int left_image;
    double right;
    double right_value;
  } cases[] = {
      {100, 22, 22, 0, 0},       {0, 0, 0, 100, 22},         {4, 0, 0, 96, 21},        {5, 1, 1, 95, 20},
      {4.5, 0, 0, 95.5, 20},     {4.51, 1, 1, 95.49, 20},    {49.5, 10, 10, 50.5, 11}, {49.51, 11, 11, 50.49, 11},
      {50, 11, 11, 50, 11},      {95, 20, 20, 5, 1},         {150, 33, 22, -50, -11},  {-20, -4, 0, 120, 26},
  };
  bus(1);
  for (const auto& c : cases) {
    quantities(c.left, c.right);
    host->frame(300);
    EXPECT_EQ(value(kLeft), c.left_value) << c.left;
    EXPECT_EQ(image(kLeft), c.left_image) << c.left;
    EXPECT_EQ(value(kRight), c.right_value) << c.right;
  }
}

TEST_F(TankgaugeTest, SweepsOnePercentPerFrame) {
  bus(1);
  quantities(20, 80);
  host->frame(100);
  ASSERT_EQ(value(kLeft), segments(20));
  ASSERT_EQ(value(kRight), segments(80));
  // The left bar climbs from 20 to 80 while the right one falls from 80 to 20, one percent a frame,
  // through every segment count between.
  quantities(80, 20);
  for (int i = 1; i <= 60; ++i) {
    host->frame();
    EXPECT_EQ(value(kLeft), segments(20 + i)) << "frame " << i;
    EXPECT_EQ(value(kRight), segments(80 - i)) << "frame " << i;
  }
  host->frame(10);
  EXPECT_EQ(value(kLeft), segments(80));
  EXPECT_EQ(value(kRight), segments(20));
}

TEST_F(TankgaugeTest, PowerLossEmptiesTheBarsAndPowerBackSweepsThemUp) {
  quantities(100, 60);
  const struct {
    int32_t bus;
    int frames;
    int left_percent, right_percent;  // the shown values that the bars then stand for
  } steps[] = {
      {1, 150, 100, 60},
      {0, 1, 0, 0},  // empties at the first update without power
      {0, 200, 0, 0},
      {1, 1, 1, 1},  // sweeps up from empty
      {1, 29, 30, 30},
      {INT32_MIN, 10, 40, 40},  // any non-zero bus is powered: no change, the sweep goes on
      {-1, 30, 70, 60},
      {0, 1, 0, 0},
      {7, 5, 5, 5},
  };
  int frame = 0;
  for (const auto& s : steps) {
    bus(s.bus);
    host->frame(s.frames);
    frame += s.frames;
    EXPECT_EQ(value(kLeft), segments(s.left_percent)) << "frame " << frame << ", bus " << s.bus;
    EXPECT_EQ(value(kRight), segments(s.right_percent)) << "frame " << frame << ", bus " << s.bus;
  }
}

// Departure from a zero-initialised bus memory: a panel that starts on a dead bus shows empty bars
// from the first frame instead of sweeping up to the quantities.
TEST_F(TankgaugeTest, StartsEmptyOnADeadBus) {
  quantities(80, 80);
  host->frame(120);
  EXPECT_EQ(value(kLeft), 0);
  EXPECT_EQ(value(kRight), 0);
  bus(1);
  host->frame(50);
  EXPECT_EQ(value(kLeft), segments(50));
}

TEST_F(TankgaugeTest, StartsSweepingOnALiveBus) {
  bus(1);
  quantities(80, 80);
  host->frame();
  EXPECT_EQ(value(kLeft), segments(1));
  host->frame(49);
  EXPECT_EQ(value(kLeft), segments(50));
}

TEST_F(TankgaugeTest, LampTestFillsBothBarsAndFreezesTheSweep) {
  bus(1);
  quantities(100, 0);
  const struct {
    int32_t lamp_test;
    int frames;
    double left, right;
  } steps[] = {
      {0, 30, segments(30), 0},
      {1, 1, 22, 22},
      {-5, 40, 22, 22},  // any non-zero value tests the lamps
      {0, 1, segments(31), 0},  // the sweep goes on from where it stopped
      {0, 68, segments(99), 0},
      {0, 1, 22, 0},
  };
  for (const auto& s : steps) {
    lamp_test(s.lamp_test);
    host->frame(s.frames);
    EXPECT_EQ(value(kLeft), s.left) << "lamp test " << s.lamp_test << " for " << s.frames;
    EXPECT_EQ(value(kRight), s.right) << "lamp test " << s.lamp_test << " for " << s.frames;
  }
}

TEST_F(TankgaugeTest, LampTestOverridesADeadBus) {
  bus(1);
  quantities(100, 100);
  host->frame(150);
  bus(0);
  lamp_test(1);
  host->frame();
  EXPECT_EQ(value(kLeft), 22);
  lamp_test(0);
  host->frame();
  EXPECT_EQ(value(kLeft), 0);
  EXPECT_EQ(value(kRight), 0);
}

TEST_F(TankgaugeTest, AbsurdQuantitiesStayOnTheBar) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double quantity;
    double value_after_ten;  // ten one-percent steps toward the rounded quantity
  } cases[] = {
      {std::nan(""), 0}, {inf, segments(10)}, {-inf, -2}, {1e300, segments(10)}, {-1e300, -2},
      {std::numeric_limits<double>::max(), segments(10)}, {std::numeric_limits<double>::denorm_min(), 0},
      {2147483647.9, segments(10)},
  };
  bus(1);
  for (const auto& c : cases) {
    // Back to empty first: power off and on.
    bus(0);
    host->frame();
    bus(1);
    quantities(c.quantity, c.quantity);
    host->frame(10);
    EXPECT_EQ(value(kLeft), c.value_after_ten) << c.quantity;
    EXPECT_GE(image(kLeft), 0);
    EXPECT_LE(image(kLeft), 22);
  }
}

TEST_F(TankgaugeTest, FailuresFreezeOrRemoveTheBars) {
  bus(1);
  quantities(100, 100);
  host->frame(30);
  // 10 freezes what the bars show while the sweep goes on behind them.
  host->set_failure(10, true);
  host->frame(40);
  EXPECT_EQ(image(kLeft), segments(30));
  host->set_failure(10, false);
  host->frame();
  EXPECT_EQ(image(kLeft), segments(71));
  // 20 removes the whole display.
  host->set_failure(20, true);
  host->frame();
  nlohmann::json elements = gauge_dump(*gauge)["elements"];
  for (const auto& e : elements) EXPECT_FALSE(e["drawn"].get<bool>()) << e["index"];
}

TEST_F(TankgaugeTest, ShownValuesOutliveKillAndInstall) {
  bus(1);
  quantities(100, 100);
  host->frame(30);
  host->kill(*gauge);
  host->install(*gauge);
  host->frame();
  EXPECT_EQ(value(kLeft), segments(31));
}

}  // namespace
