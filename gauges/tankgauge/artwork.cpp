// Fuel quantity indicator artwork: the display face with its two quarter-marked scales, and the
// 23 images of each curved bar.

#include "lcd_art.h"
#include "lcd_display/lcd_display.h"

namespace {

using namespace lcd_display;
static_assert(lcd::kSegments == kFullBar && lcd::kBarWidth == 36 && lcd::kBarHeight == 189);

// Quarters of a full tank, with minor ticks at the eighths.
constexpr lcd::Mark kQuarters[] = {
    {0.0, "0"},     {0.125, nullptr}, {0.25, "1"},     {0.375, nullptr}, {0.5, "2"},
    {0.625, nullptr}, {0.75, "3"},    {0.875, nullptr}, {1.0, "F"},
};
constexpr int kMarkCount = sizeof kQuarters / sizeof kQuarters[0];

}  // namespace

ZT84_ARTWORK(tankgauge) {
  cairo_t* cr = art.bitmap(kFaceId, kFaceWidth, kFaceHeight);
  lcd::face(cr, kFaceWidth, kFaceHeight, "FUEL QTY");
  lcd::ghost_bar(cr, kLeftBarX, kBarY, lcd::Side::left);
  lcd::ghost_bar(cr, kRightBarX, kBarY, lcd::Side::right);
  lcd::scale(cr, kLeftBarX, kBarY, lcd::Side::left, kQuarters, kMarkCount);
  lcd::scale(cr, kRightBarX, kBarY, lcd::Side::right, kQuarters, kMarkCount);
  const double label_y = kBarY + lcd::kBarHeight + 18;
  lcd::legend(cr, kLeftBarX + 14, label_y, "L", 16);
  lcd::legend(cr, kRightBarX + lcd::kBarWidth - 14, label_y, "R", 16);
  // The small reserve mark, between the tank letters.
  lcd::legend(cr, (kLeftBarX + kRightBarX + lcd::kBarWidth) / 2.0, label_y, "R1/4", 10);

  lcd::bar_images(art, kLeftBarId, lcd::Side::left);
  lcd::bar_images(art, kRightBarId, lcd::Side::right);
}
