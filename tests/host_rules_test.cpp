// The host's rules for calibrated needles, rate limits, mouse-area nesting and bitmaps.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "panelhost/image.h"
#include "panelhost/motion.h"

namespace {

using panelhost::calibrated_angle;

double direction(zt::Point from, zt::Point to) {
  double d = std::atan2(to.y - from.y, to.x - from.x) * 180 / M_PI;
  return d < 0 ? d + 360 : d;
}

const zt::Point kPivot{50, 50};
// Three rows: left (180°), up (270°), right (0°/360°).
const zt::NonlinearityRow kIncreasing[] = {{{0, 50}, -10, 0}, {{50, 0}, 0, 0}, {{100, 50}, 10, 0}};
const zt::NonlinearityRow kDecreasing[] = {{{100, 50}, 10, 0}, {{50, 0}, 0, 0}, {{0, 50}, -10, 0}};

TEST(CalibratedNeedle, PointsAtRowsAndBetweenThemAlongTheShorterArc) {
  const struct {
    double value;
    double angle;
  } cases[] = {
      {-10, 180}, {0, 270}, {10, 0}, {-5, 225}, {5, 315}, {7.5, 337.5},
      {-50, 180}, {50, 0},  // beyond the ends: the end rows
      {std::nan(""), 270},  // not a number: read as 0
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(calibrated_angle(kIncreasing, 3, kPivot, c.value), c.angle, 1e-9) << c.value;
    // A table in decreasing order turns the needle the same way as its mirror.
    EXPECT_NEAR(calibrated_angle(kDecreasing, 3, kPivot, c.value), c.angle, 1e-9) << c.value;
  }
}

TEST(CalibratedNeedle, ExactRowValueHitsTheRowPoint) {
  const zt::NonlinearityRow rows[] = {{{133, 80}, -4000, 0}, {{67, 12}, 2000, 0}, {{133, 63}, 4000, 0}};
  EXPECT_NEAR(calibrated_angle(rows, 3, {72, 72}, 2000), direction({72, 72}, {67, 12}), 1e-12);
  EXPECT_EQ(calibrated_angle(nullptr, 0, {0, 0}, 5), 0.0);
}

TEST(RateLimit, TurnsAtMostTheLimitAlongTheShorterArc) {
  const struct {
    double from, to;
    int limit;
    double expect;
  } cases[] = {
      {0, 90, 10, 10},   {0, 5, 10, 5},     {350, 10, 5, 355}, {10, 350, 5, 5},
      {0, 270, 10, 350}, {100, 300, 0, 300}, {0, 720.5, 0, 0.5},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(panelhost::rate_limited(c.from, c.to, c.limit), c.expect, 1e-9) << c.from << "->" << c.to;
}

zt::MouseArea row(int32_t type, int x = 0, int y = 0, int w = 0, int h = 0, uint32_t event = 0) {
  return zt::MouseArea{type, {x, y, w, h}, -1, 0, zt::kMousePress, event, nullptr, 0};
}

TEST(MouseAreas, NestedBoxesAreRelativeAndInnermostChildWins) {
  const zt::MouseArea list[] = {
      row(zt::kAreaParent),                          // covers the gauge
      row(zt::kAreaChild, 0, 0, 200, 100, 1),        // the whole gauge
      row(zt::kAreaParent, 100, 40, 60, 50),         // at 100, 40
      row(zt::kAreaParent, 10, 10, 0, 0),            // 0 x 0 covers the enclosing parent
      row(zt::kAreaChild, 5, 5, 10, 10, 2),          // at 105, 45
      row(zt::kAreaEndOfParent),
      row(zt::kAreaChild, 30, 0, 30, 50, 3),         // at 130, 40
      row(zt::kAreaEndOfParent),
      row(zt::kAreaEndOfParent),
      row(zt::kAreaEndOfList),
  };
  auto layout = panelhost::layout_areas(list, {200, 100});
  ASSERT_EQ(layout.size(), 6u);
  EXPECT_EQ(layout[3].box.x, 100);  // the 0 x 0 parent took its enclosing box
  EXPECT_EQ(layout[3].box.w, 60);
  const struct {
    int x, y;
    uint32_t event;
  } hits[] = {{0, 0, 1}, {199, 99, 1}, {105, 45, 2}, {114, 54, 2}, {115, 55, 1}, {130, 40, 3}, {159, 89, 3}, {160, 89, 1}};
  for (const auto& h : hits) {
    const panelhost::AreaLayout* child = panelhost::child_at(layout, h.x, h.y);
    ASSERT_NE(child, nullptr) << h.x << "," << h.y;
    EXPECT_EQ(child->row->event_id, h.event) << h.x << "," << h.y;
  }
  EXPECT_EQ(panelhost::child_at(layout, 200, 50), nullptr);
  EXPECT_EQ(panelhost::child_at(layout, -1, 0), nullptr);
}

TEST(MouseAreas, MalformedListsAreRefused) {
  const std::vector<std::vector<zt::MouseArea>> bad = {
      {row(zt::kAreaParent), row(zt::kAreaEndOfList)},                            // parent never closed
      {row(zt::kAreaChild, 0, 0, 5, 5, 1), row(zt::kAreaEndOfList)},              // child outside a parent
      {row(zt::kAreaEndOfParent), row(zt::kAreaEndOfList)},                       // closes nothing
      {row(zt::kAreaParent), row(9), row(zt::kAreaEndOfParent), row(zt::kAreaEndOfList)},  // unknown type
  };
  for (const auto& list : bad) EXPECT_THROW(panelhost::layout_areas(list.data(), {10, 10}), std::runtime_error);
  std::vector<zt::MouseArea> endless(5000, row(zt::kAreaParent));
  endless[0] = row(zt::kAreaParent);
  EXPECT_THROW(panelhost::layout_areas(endless.data(), {10, 10}), std::runtime_error);
}

std::vector<unsigned char> dib(int w, int h, int bits, const std::vector<unsigned char>& rows) {
  std::vector<unsigned char> d(40 + rows.size(), 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = (v >> (8 * i)) & 0xFF;
  };
  put(0, 40);
  put(4, static_cast<uint32_t>(w));
  put(8, static_cast<uint32_t>(h));
  d[12] = 1;
  d[14] = static_cast<unsigned char>(bits);
  for (size_t i = 0; i < rows.size(); ++i) d[40 + i] = rows[i];
  return d;
}

TEST(Bitmaps, DecodesBottomUpRowsAndRefusesBrokenOnes) {
  // 2 x 2, 24 bits, rows padded to 8 bytes; the first row stored is the bottom one.
  auto ok = dib(2, 2, 24, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
  panelhost::Image img = panelhost::decode_dib(ok.data(), ok.size());
  EXPECT_EQ(img.at(0, 1), 0x030201u);
  EXPECT_EQ(img.at(1, 0), 0x0C0B0Au);
  auto truncated = ok;
  truncated.resize(truncated.size() - 1);
  EXPECT_THROW(panelhost::decode_dib(truncated.data(), truncated.size()), std::runtime_error);
  auto huge = dib(100000, 100000, 24, {});
  EXPECT_THROW(panelhost::decode_dib(huge.data(), huge.size()), std::runtime_error);
  auto depth = dib(1, 1, 4, {0, 0, 0, 0});
  EXPECT_THROW(panelhost::decode_dib(depth.data(), depth.size()), std::runtime_error);
  EXPECT_THROW(panelhost::decode_dib(nullptr, 0), std::runtime_error);
  // Read lazily, a bitmap is checked as fully at once.
  for (const auto* broken : {&truncated, &huge, &depth})
    EXPECT_THROW(panelhost::read_dib(broken->data(), broken->size()), std::runtime_error);
}

// A bitmap kept as its bytes reads, row by row, the pixels that decoding it gives: every depth,
// rows stored bottom-up and top-down, palette indexes past a short palette black.
TEST(Bitmaps, RowsReadFromTheBytesAreTheDecodedPixels) {
  auto with_palette = [](std::vector<unsigned char> d, uint32_t entries) {
    d[32] = static_cast<unsigned char>(entries);  // colours used
    return d;
  };
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::vector<uint32_t> top_down;  // the pixels expected, top row first
  };
  const std::vector<Case> cases = {
      {"24 bits, bottom-up", dib(2, 2, 24, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
       {0x090807u, 0x0C0B0Au, 0x030201u, 0x060504u}},
      {"24 bits, top-down", dib(2, -2, 24, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
       {0x030201u, 0x060504u, 0x090807u, 0x0C0B0Au}},
      {"32 bits, the fourth byte ignored", dib(1, 2, 32, {1, 2, 3, 99, 4, 5, 6, 98}), {0x060504u, 0x030201u}},
      {"8 bits, two palette entries", with_palette(dib(3, 1, 8, {10, 20, 30, 0, 40, 50, 60, 0, 1, 0, 7, 0}), 2),
       {0x3C3228u, 0x1E140Au, 0u}},
  };
  for (const Case& c : cases) {
    const panelhost::Image decoded = panelhost::decode_dib(c.bytes.data(), c.bytes.size());
    const panelhost::Image kept = panelhost::read_dib(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(kept.pixels.empty()) << c.what;  // nothing decoded at reading
    EXPECT_TRUE(kept.complete()) << c.what;
    EXPECT_EQ(decoded.pixels, c.top_down) << c.what;
    std::vector<uint32_t> rows(c.top_down.size());
    for (int y = 0; y < kept.height; ++y) kept.read_row(y, rows.data() + static_cast<size_t>(y * kept.width));
    EXPECT_EQ(rows, c.top_down) << c.what;
    EXPECT_EQ(kept.at(kept.width - 1, 0), c.top_down[static_cast<size_t>(kept.width) - 1]) << c.what;
    EXPECT_EQ(kept.at(0, kept.height - 1), decoded.at(0, kept.height - 1)) << c.what;
  }
}

// A 32-bit bitmap with BI_BITFIELDS masks is read by its masks, whatever their order (the header's
// own, after a 40-byte header or within a larger one); masks that are not a byte a colour are
// refused with the reason, never drawn with channels swapped.
TEST(Bitmaps, ThirtyTwoBitMasksGiveTheChannels) {
  // One pixel whose bytes are 0x11, 0x22, 0x33, 0x44 (the word 0x44332211), after the masks.
  auto with_masks = [](uint32_t header, uint32_t r, uint32_t g, uint32_t b) {
    std::vector<unsigned char> d(header + (header == 40 ? 12 : 0) + 4, 0);
    auto put = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) d[at + i] = (v >> (8 * i)) & 0xFF;
    };
    put(0, header);
    put(4, 1);
    put(8, 1);
    d[12] = 1;
    d[14] = 32;
    put(16, 3);  // BI_BITFIELDS
    put(40, r);
    put(44, g);
    put(48, b);
    const size_t rows = d.size() - 4;
    for (int i = 0; i < 4; ++i) d[rows + i] = static_cast<unsigned char>(0x11 * (i + 1));
    return d;
  };
  const struct {
    uint32_t header, r, g, b, pixel;
  } read[] = {
      {40, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x332211},   // the usual order
      {40, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x112233},   // red and blue the other way round
      {40, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x443322},   // the unused byte first
      {108, 0x0000FF00, 0x000000FF, 0xFF000000, 0x221144},  // a version 4 header holds them
      {124, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x112233},  // version 5
  };
  for (const auto& c : read) {
    SCOPED_TRACE(testing::Message() << std::hex << c.r << " " << c.g << " " << c.b << " header " << std::dec << c.header);
    auto bytes = with_masks(c.header, c.r, c.g, c.b);
    EXPECT_EQ(panelhost::decode_dib(bytes.data(), bytes.size()).at(0, 0), c.pixel);
    EXPECT_EQ(panelhost::read_dib(bytes.data(), bytes.size()).at(0, 0), c.pixel);
  }
  const struct {
    uint32_t r, g, b;
  } refused[] = {{0x3FF00000, 0x000FFC00, 0x000003FF}, {0x00FF0000, 0x00FF0000, 0x000000FF},
                 {0x00FF0000, 0x0000FF00, 0}, {0x00F0F000, 0x0000FF00, 0x000000FF}};
  for (const auto& c : refused) {
    auto bytes = with_masks(40, c.r, c.g, c.b);
    try {
      panelhost::decode_dib(bytes.data(), bytes.size());
      ADD_FAILURE() << "masks " << std::hex << c.r << " " << c.g << " " << c.b << " were taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("channel masks"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
