// Every module's bitmaps at the depths its description gives them: 8-bit palette images where it
// says so, 24 bits per pixel where it says so or says nothing; as the artwork recipe declares
// them; and palette images that keep their pictures (the colour key and mask windows exact, flat
// faces flat, the colours close), so that a gauge draws from them as from the pictures drawn.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "gauge_test.h"
#include "panelhost/image.h"
#include "panelhost/render.h"
#include "zt84/platform.h"
#include "zt84/resources.h"

namespace {

using zt84test::GaugeTest;

// What the description of each module gives its bitmaps: `depth` bits per pixel, but for the ids
// it gives at 24 bits per pixel. A module whose description names no depth keeps 24 bits.
struct DepthRule {
  const char* module;
  int depth;
  std::set<uint32_t> at_24_bits;
};
const DepthRule kRules[] = {
    {"attitudedisplay", 8, {}},
    {"altselector", 8, {5350}},             // the blink ticker's single pixel
    {"encaltimeter", 8, {5125, 5128}},      // the power flag and its blank
    {"pedestal", 8, {}},
    {"flap", 8, {}},
    {"backuphorizon", 24, {0x2000}},        // the lighting switch's single black pixel
    {"situationdisplay", 24, {}},
    {"bearingindicator", 24, {}},
    {"backupnav", 24, {}},
    {"overhead", 24, {}},
    {"annunciator", 24, {}},
    {"turbinetemp", 24, {}},
    {"torquegauge", 24, {}},
    {"gasgenerator", 24, {}},
    {"tankgauge", 24, {}},
    {"lubegauge", 24, {}},
    {"climbrate", 24, {}},
    {"airspeed", 24, {}},
    {"nightbackdrop", 24, {}},
    {"overheadlight", 24, {}},
    {"zt84mrkbtn", 24, {}},
};

// A bitmap as a module carries it: its bytes, read by the host's decoder.
struct Carried {
  uint32_t id;
  const unsigned char* bytes;
  std::size_t size;
  panelhost::Image image;  // kept as the bytes
};

std::vector<Carried> carried(const panelhost::Gauge& gauge) {
  auto directory =
      static_cast<const zt::ResourceDirectory*>(zt::platform::library_symbol(gauge.library, zt::kResourceDirectorySymbol));
  std::vector<Carried> all;
  if (directory == nullptr) return all;
  for (uint32_t i = 0; i < directory->count; ++i) {
    const zt::BitmapResource& r = directory->entries[i];
    all.push_back({r.id, r.dib, r.size, panelhost::read_dib(r.dib, r.size)});
  }
  return all;
}

// The deliverables built, by name.
std::vector<std::string> built_modules() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ZT84_MODULE_DIR))
    if (entry.path().extension() == ".gau") names.insert(entry.path().stem().string());
  return {names.begin(), names.end()};
}

// Runs a command; its standard output.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << command;
  return out;
}

// Runs the artwork generator.
std::string artgen(const std::string& arguments) { return run(std::string(ZT84_ARTGEN) + " " + arguments); }

std::string size_and_depth(const panelhost::Image& image) {
  return std::to_string(image.width) + "x" + std::to_string(image.height) + " " + std::to_string(image.dib.bits);
}

int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// How close a palette image stays to its picture: the mean difference of a channel over the
// image, and the largest (channel values 0 to 255). The worst measured are 0.032 and 7.
constexpr double kMeanLimit = 0.1;
constexpr int kLargestLimit = 12;

class BitmapDepthTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("bitmap-depth-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    GaugeTest::TearDown();
  }

  // The module's bitmaps as its recipe draws them, every one at 24 bits per pixel, decoded.
  std::map<uint32_t, panelhost::Image> pictures(const std::string& module) {
    const std::filesystem::path out = dir / module;
    artgen(module + " " + out.string() + " --rgb24");
    std::map<uint32_t, panelhost::Image> all;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("bmp_", 0) != 0 || entry.path().extension() != ".bmp") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<unsigned char> bmp{std::istreambuf_iterator<char>(in), {}};
      if (bmp.size() < 14) continue;
      all.emplace(std::stoul(name.substr(4)), panelhost::decode_dib(bmp.data() + 14, bmp.size() - 14));  // after the file header
    }
    return all;
  }

  std::filesystem::path dir;
};

TEST_F(BitmapDepthTest, EveryModuleCarriesItsBitmapsAtTheDepthsItsDescriptionGives) {
  std::set<std::string> ruled;
  for (const DepthRule& rule : kRules) ruled.insert(rule.module);
  const std::vector<std::string> modules = built_modules();
  EXPECT_EQ(ruled, std::set<std::string>(modules.begin(), modules.end())) << "every deliverable, and only those, has a rule";
  for (const DepthRule& rule : kRules) {
    if (std::find(modules.begin(), modules.end(), rule.module) == modules.end()) continue;
    const std::vector<Carried> bitmaps = carried(load(rule.module));
    EXPECT_FALSE(bitmaps.empty()) << rule.module;
    std::set<uint32_t> ids;
    for (const Carried& b : bitmaps) {
      ids.insert(b.id);
      EXPECT_EQ(b.image.dib.bits, rule.at_24_bits.count(b.id) != 0 ? 24 : rule.depth) << rule.module << " bitmap " << b.id;
    }
    for (uint32_t id : rule.at_24_bits) EXPECT_EQ(ids.count(id), 1u) << rule.module << " lacks bitmap " << id;
  }
}

// The recipe's declarations, the module's bitmaps, and what `panelhost bitmaps` says of those that
// the elements draw with ("0x1000 158x158 24"): one and the same.
TEST_F(BitmapDepthTest, EveryModuleCarriesItsBitmapsAsItsRecipeDeclaresThem) {
  for (const std::string& module : built_modules()) {
    std::map<uint32_t, std::string> declared;  // "ID WxH BITS" lines
    std::istringstream lines(artgen("--declared " + module));
    uint32_t id;
    std::string size, bits;
    while (lines >> id >> size >> bits) declared[id] = size + " " + bits;
    std::map<uint32_t, std::string> found;
    for (const Carried& b : carried(load(module))) found[b.id] = size_and_depth(b.image);
    EXPECT_FALSE(declared.empty()) << module;
    EXPECT_EQ(found, declared) << module;
    std::istringstream listed(run(std::string(ZT84_PANELHOST) + " bitmaps " + zt84test::module_path(module)));
    std::string hex_id;
    int listed_count = 0;
    while (listed >> hex_id >> size >> bits) {
      ++listed_count;
      EXPECT_EQ(size + " " + bits, declared[static_cast<uint32_t>(std::stoul(hex_id, nullptr, 16))]) << module << " " << hex_id;
    }
    EXPECT_GT(listed_count, 0) << module;
  }
}

// Each palette image against the picture its recipe drew: the same size; every index within its
// palette; pure black and the window colour (1, 1, 1) where the picture has them and nowhere else;
// each colour of the picture always given the same entry (no dithering: a flat face stays flat);
// and close: the mean difference of a channel a small fraction of a step of 256.
TEST_F(BitmapDepthTest, PaletteImagesKeepTheirPictures) {
  int palette_images = 0, short_palettes = 0;
  for (const DepthRule& rule : kRules) {
    if (rule.depth != 8) continue;
    const std::map<uint32_t, panelhost::Image> drawn = pictures(rule.module);
    for (const Carried& b : carried(load(rule.module))) {
      if (b.image.dib.bits != 8) continue;
      SCOPED_TRACE(std::string(rule.module) + " bitmap " + std::to_string(b.id));
      ++palette_images;
      const panelhost::DibRows& rows = b.image.dib;
      ASSERT_GE(rows.palette_entries, 1u);
      ASSERT_LE(rows.palette_entries, 256u);
      if (rows.palette_entries < 256) ++short_palettes;
      for (int y = 0; y < b.image.height; ++y) {
        const unsigned char* row = rows.data + rows.offset + rows.stride * static_cast<std::size_t>(y);
        for (int x = 0; x < b.image.width; ++x) ASSERT_LT(row[x], rows.palette_entries) << x << "," << y;
      }
      ASSERT_EQ(drawn.count(b.id), 1u);
      const panelhost::Image& picture = drawn.at(b.id);
      ASSERT_EQ(picture.width, b.image.width);
      ASSERT_EQ(picture.height, b.image.height);
      const std::vector<uint32_t> quantised = b.image.all_pixels();
      std::map<uint32_t, uint32_t> entry_of;  // picture colour -> palette colour
      double sum = 0;
      int largest = 0;
      for (std::size_t i = 0; i < quantised.size(); ++i) {
        const uint32_t want = picture.pixels[i], got = quantised[i];
        for (uint32_t exact : {0x000000u, 0x010101u}) ASSERT_EQ(want == exact, got == exact) << std::hex << want << " " << got;
        ASSERT_EQ(entry_of.emplace(want, got).first->second, got) << "colour " << std::hex << want << " dithered";
        for (int shift : {16, 8, 0}) {
          const int d = std::abs(channel(want, shift) - channel(got, shift));
          sum += d;
          largest = std::max(largest, d);
        }
      }
      EXPECT_LE(sum / (3.0 * static_cast<double>(quantised.size())), kMeanLimit);
      EXPECT_LE(largest, kLargestLimit);
    }
  }
  EXPECT_GT(palette_images, 0);
  EXPECT_GT(short_palettes, 0);  // the host reads palettes of fewer than 256 entries too
}

// A gauge drawn after its gallery inputs from its palette images, and once more, loaded afresh,
// from the pictures its recipe drew: the two pictures differ nowhere by more than the images do
// (give or take the rounding of a filtered pixel), and on average within the images' limit.
TEST_F(BitmapDepthTest, GaugesDrawFromPaletteImagesAsFromTheirPictures) {
  for (const DepthRule& rule : kRules) {
    if (rule.depth != 8) continue;
    SCOPED_TRACE(rule.module);
    const std::map<uint32_t, panelhost::Image> drawn = pictures(rule.module);
    std::ifstream script(std::string(ZT84_SOURCE_GAUGES) + "/" + rule.module + "/gallery.probe");
    std::stringstream inputs;
    inputs << script.rdbuf();
    // Draws the gauge after its inputs, from its own bitmaps or from the pictures; its pixels.
    int image_largest = 0;  // the largest difference of a channel in any image
    auto draw = [&](bool from_pictures) {
      panelhost::Gauge& gauge = load(rule.module);
      for (auto& [id, image] : gauge.bitmaps) {
        if (!from_pictures) continue;
        EXPECT_EQ(drawn.count(id), 1u) << id;
        if (drawn.count(id) == 0) continue;
        const std::vector<uint32_t> quantised = image.all_pixels();
        const panelhost::Image& picture = drawn.at(id);
        for (std::size_t i = 0; i < quantised.size(); ++i)
          for (int shift : {16, 8, 0})
            image_largest = std::max(image_largest, std::abs(channel(picture.pixels[i], shift) - channel(quantised[i], shift)));
        image = picture;  // the elements draw this one from now on
      }
      probe(inputs.str() + "\nframe\n");
      panelhost::redraw(*host, gauge);
      const panelhost::Canvas& canvas = panelhost::picture(gauge);
      std::vector<panelhost::Rgba> pixels;
      for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) pixels.push_back(panelhost::rgba_at(canvas, x, y));
      host->unload(gauge);
      return pixels;
    };
    const std::vector<panelhost::Rgba> a = draw(false), b = draw(true);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    double sum = 0;
    int largest = 0;
    std::size_t counted = 0, one_sided = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if ((a[i].a == 0) != (b[i].a == 0)) ++one_sided;
      if (a[i].a == 0 && b[i].a == 0) continue;
      ++counted;
      for (int d : {a[i].r - b[i].r, a[i].g - b[i].g, a[i].b - b[i].b}) {
        sum += std::abs(d);
        largest = std::max(largest, std::abs(d));
      }
    }
    EXPECT_EQ(one_sided, 0u) << "pixels drawn from one and not from the other";
    const double mean = counted > 0 ? sum / (3.0 * static_cast<double>(counted)) : 0;
    std::cout << rule.module << ": the pictures differ by " << mean << " on average and " << largest
              << " at most; the images by " << image_largest << " at most\n";
    EXPECT_LE(largest, image_largest + 1);
    EXPECT_LE(mean, kMeanLimit);
  }
}

}  // namespace
