#pragma once

// The engine readout gauge, shared by the ITT, torque and gas-generator modules: one engine
// quantity shown as an arc of 54 bar segments round the left of the face and as a three-digit
// seven-segment number. A module describes what is its own in a small struct and defines its
// gauge from Readout<That>:
//
//   struct Itt {
//     static constexpr const char* kTitle = "...";
//     static constexpr int32_t kToken = 631;          // the simulator variable shown
//     static constexpr int32_t kNominalWidth = 83;
//     static constexpr uint32_t kHelpId = 0xAB23;
//     static constexpr uint32_t kCoverBitmap = 5400;  // 0: no blank cover, blanking is ignored
//     static constexpr int32_t kOnesX = 131;          // left edge of the ones digit
//     static constexpr bool kTensAlwaysLit = false;   // false: a leading zero tens digit is blank
//     static constexpr bool kFlagsDigitsOnUpperChange = false;
//     static double convert(double raw);              // the readout value V; NaN-free, >= 0
//     static int32_t lower_bar(double v);             // segments lit, 0..27
//     static int32_t upper_bar(double v);
//   };
//   zt::Module zt::module = engine_readout::Readout<Itt>::module_record();
//
// Each frame the update step reads the module variable and converts it in place; every callback
// then reads the converted value. Blanking (engine_display_blank, readouts with a cover only)
// darkens digits and bars, else lamp test lights them all, else the readout's own rules apply.

#include <cstdint>

#include "layout.h"
#include "zt84/module.h"

namespace engine_readout {

inline constexpr int32_t kBarFull = kSegmentsPerBar;
inline constexpr int32_t kDigitBlank = 0;
inline constexpr int32_t kDigitEight = 9;  // the image with every segment lit

// Every element goes dark with failure 20.
inline constexpr zt::FailureRow kFailures[] = {{20, 3, 0}, {0, 0, 0}};

constexpr zt::IconElement icon(uint32_t bitmap, int32_t images, zt::Point position,
                               zt::ElementHeader* const* next_elements, uint32_t image_flags,
                               zt::ElementCallback callback) {
  return zt::icon_element(zt::element_header(zt::kIcon, bitmap, position, {0, 0}, next_elements, kFailures, image_flags),
                          zt::variable(), callback, images);
}

// The digit image for a decimal digit 0..9 (0 shows as the digit 0, not blank).
constexpr int32_t digit_image(int32_t digit) { return digit + 1; }

template <class R>
class Readout {
 public:
  static constexpr bool kBlankable = R::kCoverBitmap != 0;

  // A reading above 999 does not fit three digits: the readout holds 999 and flashes it, shown
  // for kFlashFrames frames and dark for as many (half a second each at 18 frames a second),
  // from the frame the reading went above, so that it never shows a smaller number than the
  // reading (1050 C does not read 50).
  static constexpr int32_t kHighest = 999;
  static constexpr uint32_t kFlashFrames = 9;

  // The update step: refresh the module variable and turn it into the readout value.
  static void update() {
    zt::lookup(reading);
    reading.value = R::convert(reading.value);
    frames_over = whole() > kHighest ? frames_over + 1 : 0;
  }

  static constexpr zt::Module module_record() {
    zt::Module m{};
    m.header = zt::gauge_header(R::kTitle, R::kNominalWidth, element_list);
    m.mouse_areas = mouse_areas;
    m.hooks.before_update = &update;
    return m;
  }

 private:
  // The readout value V, as the update step left it.
  static constinit inline zt::ModuleVariable reading{R::kToken, {}, 0.0, {}};

  // The upper bar's last result (readouts that flag their digits on its change); 99 is no
  // result, so the first frame always counts as a change.
  static constinit inline int32_t last_upper = 99;

  // A digit or bar value under blanking and lamp test; `full` is what lamp test shows.
  template <class Rule>
  static double shown(int32_t full, Rule rule) {
    zt::Block block = zt::block();
    if constexpr (kBlankable) {
      if (block.get(zt::field::engine_display_blank) != 0) return 0;
    }
    if (block.get(zt::field::lamp_test) != 0) return full;
    return rule();
  }

  // Frames in a row that the reading has been above kHighest (0: it is not).
  static constinit inline uint32_t frames_over = 0;

  static int32_t whole() { return zt::trunc_i32(reading.value); }

  // A digit of the readout: over range, the 9 of the held 999 or dark in the flash's dark half.
  template <class Rule>
  static int32_t digit(Rule rule) {
    if (whole() <= kHighest) return rule();
    return (frames_over - 1) / kFlashFrames % 2 == 1 ? kDigitBlank : digit_image(9);
  }

  static double ZT84_CALL hundreds_digit(zt::ModuleVariable*) {
    return shown(kDigitEight, [] {
      return digit([] {
        int32_t h = whole() / 100 % 10;
        return h == 0 ? kDigitBlank : digit_image(h);
      });
    });
  }

  static double ZT84_CALL tens_digit(zt::ModuleVariable*) {
    return shown(kDigitEight, [] {
      return digit([] {
        int32_t t = whole() / 10 % 10;
        if (R::kTensAlwaysLit || t != 0 || reading.value >= 100) return digit_image(t);
        return kDigitBlank;
      });
    });
  }

  static double ZT84_CALL ones_digit(zt::ModuleVariable*) {
    return shown(kDigitEight, [] { return digit([] { return digit_image(whole() % 10); }); });
  }

  static double ZT84_CALL lower_bar(zt::ModuleVariable*) {
    return shown(kBarFull, [] { return R::lower_bar(reading.value); });
  }

  static double ZT84_CALL upper_bar(zt::ModuleVariable*) {
    double v = shown(kBarFull, [] { return R::upper_bar(reading.value); });
    if constexpr (R::kFlagsDigitsOnUpperChange) {
      int32_t now = zt::trunc_i32(v);
      if (now != last_upper) {
        last_upper = now;
        zt::set_flags(hundreds.header, zt::kImageRedraw);
        zt::set_flags(tens.header, zt::kImageRedraw);
      }
    }
    return v;
  }

  // 0: the cover's all-black image, which is not drawn; 1: the face hidden.
  static double ZT84_CALL cover_image(zt::ModuleVariable*) {
    return zt::block().get(zt::field::engine_display_blank);
  }

  // The element tree: face, lower bar, upper bar, then the digits and the cover over them.
  static constinit inline zt::IconElement ones =
      icon(kDigitBitmap, kDigitImages, {R::kOnesX, kDigitY}, nullptr, 0x6, &ones_digit);
  static constinit inline zt::IconElement tens =
      icon(kDigitBitmap, kDigitImages, {kTensX, kDigitY}, nullptr, 0x6, &tens_digit);
  static constinit inline zt::IconElement hundreds =
      icon(kDigitBitmap, kDigitImages, {kHundredsX, kDigitY}, nullptr, 0x6, &hundreds_digit);
  static constinit inline zt::IconElement cover =
      icon(R::kCoverBitmap, kCoverImages, {kCoverX, kCoverY}, nullptr, 0x3, &cover_image);

  struct UpperList {
    zt::ElementHeader* entries[5];
  };
  static constexpr UpperList upper_list = [] {
    if constexpr (kBlankable) return UpperList{{&ones.header, &tens.header, &hundreds.header, &cover.header, nullptr}};
    else return UpperList{{&ones.header, &tens.header, &hundreds.header, nullptr, nullptr}};
  }();

  static constinit inline zt::IconElement upper =
      icon(kUpperBarBitmap, kBarImages, {kUpperBarX, kUpperBarY}, upper_list.entries, 0x7, &upper_bar);
  static constexpr zt::ElementHeader* const lower_list[] = {&upper.header, nullptr};

  static constinit inline zt::IconElement lower =
      icon(kLowerBarBitmap, kBarImages, {kLowerBarX, kLowerBarY}, lower_list, 0x7, &lower_bar);
  static constexpr zt::ElementHeader* const face_list[] = {&lower.header, nullptr};

  static constinit inline zt::StaticImageElement face =
      zt::static_element(zt::element_header(zt::kStaticImage, kFaceBitmap, {0, 0}, {0, 0}, face_list, kFailures, 0x7));
  static constexpr zt::ElementHeader* const element_list[] = {&face.header, nullptr};

  // One area over the whole gauge, for its help text; clicks do nothing.
  static constinit inline zt::MouseArea mouse_areas[] = {
      zt::parent_area(0, 0, 0, 0, R::kHelpId),
      zt::end_of_parent(),
      zt::end_of_list(),
  };
};

}  // namespace engine_readout
