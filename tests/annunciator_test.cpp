// The caution and warning annunciator panel, driven through the host.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gauge_test.h"

namespace {

using zt84test::GaugeTest;

// Plate count; the gauge draws one background element plus this many plates, as the element count
// check below expects (1 + 42 = 43).
constexpr int kPlates = 42;
// Block offset of plate 0's lamp byte; plate k reads byte 106 + k, so plate 41 reads byte 147.
constexpr std::size_t kFirstLampByte = 106;

// The plate of annunciator k is element k + 1, after the background.
int plate(int k) { return k + 1; }

// Lamp bytes are written straight into the block, and the plates' images are read back from the
// gauge dump after a frame.
class AnnunciatorTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    gauge = &load("annunciator");
  }
  // Writes one raw byte with no bounds check on k, so callers keep k within 0 to 41.
  void set_lamp(int k, uint8_t byte) { block().put<uint8_t>(kFirstLampByte + static_cast<std::size_t>(k), byte); }
  // Zeroes every lamp so that a test can then light exactly one plate.
  void clear_lamps() {
    for (int k = 0; k < kPlates; ++k) set_lamp(k, 0);
  }
  // The plates showing their lit image after one frame.
  std::vector<int> lit_plates() {
    // The frame has to run first, so that the images reflect the bytes just written rather than
    // the previous frame's values.
    host->frame();
    nlohmann::json elements = gauge_dump(*gauge)["elements"];
    std::vector<int> lit;
    // Plates are collected in ascending order, so results compare directly with sorted lists such
    // as {7, 20}.
    for (int k = 0; k < kPlates; ++k)
      if (elements[plate(k)]["image"] == 1) lit.push_back(k);
    return lit;
  }
  // True if the gauge called the named service at any point in its recorded trace.
  bool traced(const std::string& service) {
    return std::find(gauge->trace.begin(), gauge->trace.end(), service) != gauge->trace.end();
  }
  panelhost::Gauge* gauge = nullptr;
};

TEST_F(AnnunciatorTest, DescribesItselfWithoutMouseAreas) {
  nlohmann::json g = gauge_dump(*gauge);
  EXPECT_EQ(g["title"], "CAWS Panel");
  EXPECT_EQ(g["version"], 610);
  EXPECT_EQ(g["nominal_width"], 100);
  EXPECT_EQ(g["size"], nlohmann::json({480, 210}));
  // Asserted rather than expected, because the loop below indexes every plate element.
  ASSERT_EQ(g["elements"].size(), 1u + kPlates);
  EXPECT_EQ(g["elements"][0]["kind"], "static");
  EXPECT_EQ(g["elements"][0]["resource_id"], 1000);
  EXPECT_EQ(g["elements"][0]["image_flags"], 0x1);
  for (int k = 0; k < kPlates; ++k) {
    const nlohmann::json& e = g["elements"][plate(k)];
    EXPECT_EQ(e["kind"], "icon") << k;
    EXPECT_EQ(e["depth"], 1) << k;
    EXPECT_EQ(e["image_flags"], 0x7) << k;
  }
  // Install, kill and a second install never touch the mouse-area services.
  host->kill(*gauge);
  // The second install after the kill is also checked against the trace, to show it never touches
  // a mouse-area service.
  host->install(*gauge);
  EXPECT_TRUE(gauge_dump(*gauge)["areas"].empty());
  for (const char* service : {"install_mouse_areas", "register_mouse_areas", "unregister_mouse_areas"})
    EXPECT_FALSE(traced(service)) << service;
  // With no areas, a press inside the panel is not taken and queues no event.
  EXPECT_FALSE(host->mouse(*gauge, 40, 15, zt::kMousePress));
  EXPECT_TRUE(gauge_dump(*gauge)["events"].empty());
}

// The cases fit a six-column grid of 80 by 30 cells. For example, plate 17 is row 17 / 6 = 2,
// column 5, so it stands at (400, 60) with dark bitmap 1001 + 2*100 + 5*10 = 1251. Rows 5 and 6
// number their bitmaps from 3001 instead.
TEST_F(AnnunciatorTest, PlatesStandInTheirGridCells) {
  const struct {
    int k;
    int x, y;
    uint32_t dark_bitmap;
  } cases[] = {
      {0, 0, 0, 1001},     {5, 400, 0, 1051},     {6, 0, 30, 1101},      {17, 400, 60, 1251},
      {29, 400, 120, 1451}, {30, 0, 150, 3001},   {35, 400, 150, 3051},  {36, 0, 180, 3101},
      {38, 160, 180, 3121}, {41, 400, 180, 3151},
  };
  nlohmann::json elements = gauge_dump(*gauge)["elements"];
  for (const auto& c : cases) {
    EXPECT_EQ(elements[plate(c.k)]["position"], nlohmann::json({c.x, c.y})) << c.k;
    EXPECT_EQ(elements[plate(c.k)]["resource_id"], c.dark_bitmap) << c.k;
  }
}

// Clearing before each lamp means a plate lit by some other byte would show up as an extra entry.
TEST_F(AnnunciatorTest, EachByteLightsExactlyItsPlate) {
  EXPECT_TRUE(lit_plates().empty()) << "a fresh block leaves every plate dark";
  for (int k = 0; k < kPlates; ++k) {
    clear_lamps();
    set_lamp(k, 1);
    EXPECT_EQ(lit_plates(), std::vector<int>{k}) << "byte " << kFirstLampByte + k;
  }
  clear_lamps();
  EXPECT_TRUE(lit_plates().empty());
}

// The byte is read as signed, so 128 becomes -128 and 255 becomes -1; both show image 0. Any
// positive value clamps to image 1, for example 127.
TEST_F(AnnunciatorTest, BytesAreSignedAndOutOfRangeValuesShowTheNearestImage) {
  const struct {
    uint8_t byte;
    double value;
    int image;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 1}, {127, 127, 1}, {128, -128, 0}, {255, -1, 0}};
  for (const auto& c : cases) {
    set_lamp(41, c.byte);
    host->frame();
    nlohmann::json e = element(*gauge, plate(41));
    EXPECT_EQ(e["value"], c.value) << int(c.byte);
    EXPECT_EQ(e["image"], c.image) << int(c.byte);
  }
}

// Only the lamp byte decides: plate 5 stays the one lit plate across all four bus and lamp-test
// combinations.
TEST_F(AnnunciatorTest, IgnoresBusPowerAndLampTest) {
  const struct {
    int32_t bus, lamp_test;
  } states[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  set_lamp(5, 1);
  for (const auto& s : states) {
    block().set(zt::field::bus_powered, s.bus);
    block().set(zt::field::lamp_test, s.lamp_test);
    EXPECT_EQ(lit_plates(), std::vector<int>{5}) << "bus " << s.bus << ", lamp test " << s.lamp_test;
  }
}

// The failure hides only the plates. Once it clears, plate 3 comes back lit, so the lamp byte
// survives the failure.
TEST_F(AnnunciatorTest, FailureTwentyRemovesThePlatesButNotThePanel) {
  set_lamp(3, 1);
  host->set_failure(20, true);
  host->frame();
  nlohmann::json elements = gauge_dump(*gauge)["elements"];
  EXPECT_TRUE(elements[0]["drawn"].get<bool>());
  for (int k = 0; k < kPlates; ++k) EXPECT_FALSE(elements[plate(k)]["drawn"].get<bool>()) << k;
  host->set_failure(20, false);
  host->frame();
  EXPECT_TRUE(element(*gauge, plate(3))["drawn"].get<bool>());
  EXPECT_EQ(element(*gauge, plate(3))["image"], 1);
}

TEST_F(AnnunciatorTest, WorksAgainAfterKillAndInstall) {
  host->kill(*gauge);
  host->install(*gauge);
  // Lamps are set by field name through the script; indices 7 and 20 light plates 7 and 20.
  probe("block annunciator_lamps[20] 1\nblock annunciator_lamps[7] 1");
  EXPECT_EQ(lit_plates(), (std::vector<int>{7, 20}));
}

// The artwork: each dark image is wholly black, so the blank plate shows through; each lit image
// carries its legend in the plate's own colour and in no other plate colour.
TEST_F(AnnunciatorTest, LitPlatesShowTheirLegendColour) {
  // Colours are compared on their low 24 bits, because every pixel is masked with 0xFFFFFF.
  constexpr uint32_t kRed = 0xFF0000, kAmber = 0xFF8000, kGreen = 0x04EC04, kPitotGreen = 0x00EF00,
                     kBlue = 0x4D51FB;
  // Legend colour of each plate, in plate order: plates 0 to 10 are red and 11 to 29 amber.
  const uint32_t colours[kPlates] = {
      kRed,   kRed,   kRed,   kRed,   kRed,   kRed,   kRed,   kRed,   kRed,   kRed,        kRed,   kAmber,
      kAmber, kAmber, kAmber, kAmber, kAmber, kAmber, kAmber, kAmber, kAmber, kAmber,      kAmber, kAmber,
      kAmber, kAmber, kAmber, kAmber, kAmber, kAmber, kGreen, kGreen, kAmber, kGreen,      kGreen, kGreen,
      kBlue,  kPitotGreen,    kGreen, kGreen, kBlue,  kBlue,
  };
  const uint32_t all[] = {kRed, kAmber, kGreen, kPitotGreen, kBlue};
  for (int k = 0; k < kPlates; ++k) {
    const panelhost::Node& node = gauge->nodes[static_cast<std::size_t>(plate(k))];
    ASSERT_EQ(node.bitmaps.size(), 2u);
    const panelhost::Image& dark = *node.bitmaps[0];
    const panelhost::Image& lit = *node.bitmaps[1];
    EXPECT_EQ(dark.width, 80);
    EXPECT_EQ(dark.height, 30);
    const std::vector<uint32_t> dark_pixels = dark.all_pixels(), lit_pixels = lit.all_pixels();
    // Every dark pixel must be black in its colour channels, whatever its top byte holds.
    EXPECT_TRUE(std::all_of(dark_pixels.begin(), dark_pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0; }))
        << "plate " << k;
    EXPECT_EQ(lit.width, 80);
    EXPECT_EQ(lit.height, 30);
    // Each known colour is counted in the lit image: the plate's own colour needs at least 25
    // pixels, and any other colour must not appear at all.
    for (uint32_t colour : all) {
      auto n = std::count_if(lit_pixels.begin(), lit_pixels.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == colour; });
      if (colour == colours[k]) EXPECT_GE(n, 25) << "plate " << k << " shows too little of its legend colour";
      else EXPECT_EQ(n, 0) << "plate " << k << " shows another plate's colour " << std::hex << colour;
    }
  }
}

}  // namespace
