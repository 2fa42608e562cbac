// A synthetic situation display for measuring the host's drawing: two 366 x 366 sprites, four
// needles and ten strings on a 300 x 300 background, in the shape of the horizontal situation
// indicator. Token 1100 turns the card, 1101 moves the deviation bar, 1102 turns the bar,
// 1103..1106 turn the needles and 1107 is printed by every string.

#include <cstdio>

#include "zt84/module.h"

namespace {

using namespace zt;

constexpr int kStrings = 10;
StringElement strings[kStrings];

double ZT84_CALL print_value(double value);

struct Box {
  Point position, size;
  int32_t chars;
};
constexpr Box kBoxes[kStrings] = {
    {{5, 245}, {75, 20}, 5},  {{5, 265}, {75, 20}, 5},   {{230, 245}, {75, 20}, 5}, {{230, 265}, {75, 20}, 5},
    {{5, 225}, {60, 20}, 4},  {{250, 225}, {60, 20}, 4}, {{130, 2}, {45, 20}, 3},   {{20, 5}, {90, 20}, 6},
    {{180, 25}, {120, 20}, 8}, {{200, 5}, {75, 20}, 5},
};

ElementHeader* string_lists[kStrings][2];

constexpr NeedleElement needle(uint32_t id, Point offset, int32_t token, ElementHeader* const* next) {
  return needle_element(element_header(kNeedle, id, {150, 150}, offset, next, nullptr, 0x87), variable(token), nullptr);
}

NeedleElement course = needle(0x1005, {61, 69}, 1106, nullptr);
ElementHeader* const course_list[] = {&course.header, nullptr};
NeedleElement bearing2 = needle(0x100A, {8, 89}, 1105, course_list);
ElementHeader* const bearing2_list[] = {&bearing2.header, nullptr};
NeedleElement bearing1 = needle(0x1009, {8, 92}, 1104, bearing2_list);
ElementHeader* const bearing1_list[] = {&bearing1.header, nullptr};
NeedleElement bug = needle(0x1112, {10, 121}, 1103, bearing1_list);
ElementHeader* const bug_list[] = {&bug.header, nullptr};

SpriteElement bar = sprite_element(element_header(kSprite, 0x1100, {22, 22}, {150, 150}, bug_list, nullptr, 0x87),
                                   {variable(1101)}, -0.5, {}, 1.0, {variable(1102)}, 1.0, 128, 0);
ElementHeader* const bar_list[] = {&bar.header, nullptr};

SpriteElement card = sprite_element(element_header(kSprite, 0x1001, {23, 23}, {150, 150}, bar_list, nullptr, 0x87),
                                    {}, 1.0, {}, 1.0, {variable(1100)}, 1.0, 183, 75);
ElementHeader* const card_list[] = {&card.header, nullptr};

StaticImageElement background =
    static_element(element_header(kStaticImage, 0x1000, {0, 0}, {0, 0}, card_list, nullptr, 0x3));
ElementHeader* const element_list[] = {&background.header, nullptr};

// The strings hang in a chain below the last needle; they are set up before the host reads the
// tree (module load runs this initializer first).
const bool strings_ready = [] {
  for (int i = 0; i < kStrings; ++i) {
    StringElement& s = strings[i];
    s = string_element(element_header(kString, 0xFFFFFFFF, kBoxes[i].position, {0, 0}, nullptr, nullptr, 0x7),
                       variable(1107), &print_value, kBoxes[i].size, i < 6 ? 0xF0F0F0 : 0x96FA96, {"Quartz", 500},
                       kBoxes[i].chars);
    string_lists[i][0] = &s.header;
    string_lists[i][1] = nullptr;
    if (i > 0) strings[i - 1].header.next_elements = string_lists[i];
  }
  course.header.next_elements = string_lists[0];
  return true;
}();

// Every string prints the value, as many digits as its box holds.
int current = 0;
double ZT84_CALL print_value(double value) {
  StringElement& s = strings[current];
  current = (current + 1) % kStrings;
  int v = trunc_i32(value);
  int limit = 1;
  for (int k = 0; k < s.char_count && limit < 100000000; ++k) limit *= 10;
  std::snprintf(s.text, static_cast<std::size_t>(s.char_count) + 1, "%d", v % limit);
  return value;
}

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Synthetic Situation Display", 300, element_list),
    .mouse_areas = nullptr,
};
