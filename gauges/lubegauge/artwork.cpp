// Oil temperature and pressure indicator artwork: the fuel indicator's display face with a
// temperature scale (tens of degrees Celsius) and a pressure scale (tens of PSI), their colour
// ranges, and the 23 images of each curved bar.

#include "lcd_display/lcd_display.h"
#include "lcd_art.h"

namespace {

using namespace lcd_display;
static_assert(lcd::kSegments == kFullBar && lcd::kBarWidth == 36 && lcd::kBarHeight == 189);

// Full bar: 120 degrees Celsius on the left, 200 PSI on the right.
constexpr double celsius(double c) { return c / 120.0; }
constexpr double psi(double p) { return p / 200.0; }

constexpr lcd::Mark kTemperatureMarks[] = {
    {celsius(0), "0"},   {celsius(20), nullptr}, {celsius(40), "4"},   {celsius(60), nullptr},
    {celsius(80), "8"},  {celsius(100), nullptr}, {celsius(120), "12"},
};
constexpr lcd::Mark kPressureMarks[] = {
    {psi(0), "0"},    {psi(25), nullptr},  {psi(50), "5"},    {psi(75), nullptr},  {psi(100), "10"},
    {psi(125), nullptr}, {psi(150), "15"}, {psi(175), nullptr}, {psi(200), "20"},
};

// Operating ranges: amber while cold, green in the normal band, red when too hot; red when the
// pressure is too low or too high, amber below the normal band.
constexpr lcd::Band kTemperatureBands[] = {
    {celsius(0), celsius(10), lcd::kAmber},
    {celsius(10), celsius(105), lcd::kGreen},
    {celsius(105), celsius(120), lcd::kRed},
};
constexpr lcd::Band kPressureBands[] = {
    {psi(0), psi(40), lcd::kRed},
    {psi(40), psi(90), lcd::kAmber},
    {psi(90), psi(135), lcd::kGreen},
    {psi(135), psi(200), lcd::kRed},
};

template <typename T, int N>
constexpr int count(const T (&)[N]) {
  return N;
}

}  // namespace

ZT84_ARTWORK(lubegauge) {
  cairo_t* cr = art.bitmap(kFaceId, kFaceWidth, kFaceHeight);
  lcd::face(cr, kFaceWidth, kFaceHeight, "ENG OIL");
  lcd::ghost_bar(cr, kLeftBarX, kBarY, lcd::Side::left);
  lcd::ghost_bar(cr, kRightBarX, kBarY, lcd::Side::right);
  lcd::bands(cr, kLeftBarX, kBarY, lcd::Side::left, kTemperatureBands, count(kTemperatureBands));
  lcd::bands(cr, kRightBarX, kBarY, lcd::Side::right, kPressureBands, count(kPressureBands));
  lcd::scale(cr, kLeftBarX, kBarY, lcd::Side::left, kTemperatureMarks, count(kTemperatureMarks));
  lcd::scale(cr, kRightBarX, kBarY, lcd::Side::right, kPressureMarks, count(kPressureMarks));
  const double label_y = kBarY + lcd::kBarHeight + 18;
  lcd::legend(cr, kLeftBarX + 14, label_y, "\u00B0C", 15);
  lcd::legend(cr, kRightBarX + lcd::kBarWidth - 14, label_y, "PSI", 15);
  lcd::legend(cr, (kLeftBarX + kRightBarX + lcd::kBarWidth) / 2.0, label_y, "x10", 10);

  lcd::bar_images(art, kLeftBarId, lcd::Side::left);
  lcd::bar_images(art, kRightBarId, lcd::Side::right);
}
