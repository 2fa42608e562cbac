// What a long run keeps stays bounded: the frame times are a summary of fixed size that still
// gives the median, the 99th percentile and the worst; the flight sheet shows the latest phases,
// however many the flight has.

#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <type_traits>

#include "gauge_test.h"
#include "panelhost/fly.h"

namespace {

namespace fs = std::filesystem;
using panelhost::fly::FrameTimes;

// A summary of fixed size: nothing in it grows with the frames.
static_assert(std::is_trivially_copyable_v<FrameTimes>);

TEST(BoundedGrowth, FrameTimesGiveMedianPercentileAndWorst) {
  const struct {
    const char* what;
    std::vector<double> ms;
    double median, p99, worst;
  } cases[] = {
      {"no frame", {}, 0, 0, 0},
      {"one frame", {2.5}, 2.5, 2.5, 2.5},
      {"steady with one stall", [] {
         std::vector<double> v(999, 1.0);
         v.push_back(250.0);
         return v;
       }(), 1.0, 1.0, 250.0},
      {"one in fifty slow", [] {
         std::vector<double> v;
         for (int i = 0; i < 1000; ++i) v.push_back(i % 50 == 0 ? 8.0 : 0.4);
         return v;
       }(), 0.4, 8.0, 8.0},
      {"evenly spread", [] {
         std::vector<double> v;
         for (int i = 1; i <= 10000; ++i) v.push_back(i / 1000.0);  // 0.001 to 10 ms
         return v;
       }(), 5.0, 9.9, 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FrameTimes t;
    for (double ms : c.ms) t.add(ms);
    EXPECT_EQ(t.count(), static_cast<long>(c.ms.size()));
    EXPECT_NEAR(t.median(), c.median, c.median * 0.01 + 1e-9);
    EXPECT_NEAR(t.p99(), c.p99, c.p99 * 0.01 + 1e-9);
    EXPECT_DOUBLE_EQ(t.worst(), c.worst);
  }
  // A day of frames at 60 a second, and times no frame should take, change nothing of its size.
  FrameTimes day;
  std::mt19937 random(7);
  std::exponential_distribution<double> times(1.0);
  for (int i = 0; i < 5'184'000; ++i) day.add(times(random));
  for (double odd : {-1.0, 0.0, 1e-12, 1e12, std::nan("")}) day.add(odd);
  EXPECT_EQ(day.count(), 5'184'005L);
  EXPECT_NEAR(day.median(), std::log(2.0), 0.01);
  EXPECT_DOUBLE_EQ(day.worst(), 1e12);
}

// A flight of more phases than the sheet holds shows the latest of them, on a sheet of a size that
// does not grow with the phases.
TEST(BoundedGrowth, TheFlightSheetShowsTheLatestPhases) {
  zt84test::use_private_block();
  const fs::path dir = fs::temp_directory_path() / ("bounded-growth-" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto sheet_size = [&](int phases, std::string& err) {
    std::ofstream scenario(dir / "phases.txt");
    for (int k = 0; k < phases; ++k) scenario << 7 * k << " phase Phase " << k << "\n";
    scenario.close();
    std::string cmd = std::string(ZT84_PANELHOST) + " fly --headless --scenario '" + (dir / "phases.txt").string() +
                      "' --out '" + dir.string() + "' 2>'" + (dir / "err").string() + "' >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::stringstream e;
    e << std::ifstream(dir / "err").rdbuf();
    err = e.str();
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir / "flight.png").c_str());
    std::pair<int, int> size{cairo_image_surface_get_width(png), cairo_image_surface_get_height(png)};
    cairo_surface_destroy(png);
    return size;
  };
  std::string err;
  auto held = sheet_size(48, err);
  auto more = sheet_size(60, err);
  EXPECT_EQ(more, held);
  EXPECT_NE(err.find("the flight sheet shows the last 48 of "), std::string::npos) << err;
  fs::remove_all(dir);
}

}  // namespace
