// A gauge taken to one limit of the description or one past it, as ZT84_LIMIT says when the module
// is loaded ("NAME VALUE", see kLimits below), so that a test can hold the host's verdict and the
// validator's side by side. Without it, a background with one icon: a sound gauge.

#include <cstdlib>
#include <cstring>
#include <string>

#include "zt84/limits.h"
#include "zt84/module.h"

namespace {

using namespace zt;

constexpr std::size_t kPool = 4100;

// Elements and lists that a case takes as many of as it needs.
IconElement pool[kPool];
ElementHeader* pool_lists[kPool][2];
ElementHeader* wide_list[kPool];
ElementHeader* group_lists[8][1100];
FailureRow failure_rows[80];
NonlinearityRow calibration[kPool];
MouseArea areas[kPool + 8];

double ZT84_CALL no_text(double) { return 0; }

IconElement icon = icon_element(element_header(kIcon, 100, {0, 0}, {}, nullptr, nullptr, 0), variable(), nullptr, 1);
NeedleElement needle = needle_element(element_header(kNeedle, 2, {30, 20}, {2, 2}, nullptr, nullptr, 0), variable(), nullptr);
StringElement string = [] {
  StringElement s{};
  s.header = element_header(kString, 0xFFFFFFFF, {0, 0}, {}, nullptr, nullptr, 0);
  s.string_callback = &no_text;
  s.box_size = {60, 20};
  std::strcpy(s.font_face, "Quartz");
  s.font_weight = 400;
  s.font_charset = 1;
  s.text_format = 37;
  s.char_count = 4;
  return s;
}();
ElementHeader* icon_list[] = {&icon.header, nullptr};
ElementHeader* needle_list[] = {&needle.header, nullptr};
ElementHeader* string_list[] = {&string.header, nullptr};

StaticImageElement background = static_element(element_header(kStaticImage, 1, {0, 0}, {}, icon_list, nullptr, 0));
ElementHeader* const element_list[] = {&background.header, nullptr};

IconElement& leaf(std::size_t i) {
  pool[i] = icon_element(element_header(kIcon, 100, {0, 0}, {}, nullptr, nullptr, 0), variable(), nullptr, 1);
  return pool[i];
}

// Levels of the tree, the root's included: a chain below the background.
void depth(long levels) {
  for (long i = 0; i + 1 < levels; ++i) {
    IconElement& e = leaf(static_cast<std::size_t>(i));
    pool_lists[i][0] = nullptr;
    if (i > 0) pool_lists[i - 1][0] = &e.header;
    e.header.next_elements = pool_lists[i];
  }
  icon_list[0] = &pool[0].header;
}

// Elements in the tree, the background's included: groups of up to 1000 leaves below the
// background.
void elements(long count) {
  std::size_t used = 0, groups = 0;
  long remaining = count - 1;
  while (remaining > 0) {
    IconElement& group = leaf(used++);
    --remaining;
    wide_list[groups] = &group.header;
    std::size_t n = 0;
    for (; n < 1000 && remaining > 0; ++n, --remaining) group_lists[groups][n] = &leaf(used++).header;
    group_lists[groups][n] = nullptr;
    group.header.next_elements = group_lists[groups];
    ++groups;
  }
  wide_list[groups] = nullptr;
  background.header.next_elements = wide_list;
}

// Elements in one child list: the background's.
void children(long count) {
  for (long i = 0; i < count; ++i) wide_list[i] = &leaf(static_cast<std::size_t>(i)).header;
  wide_list[count] = nullptr;
  background.header.next_elements = wide_list;
}

// Rows of the icon's failure list, its key-0 row included.
void failure_list(long rows) {
  if (rows < 1) return;
  for (long i = 0; i + 1 < rows; ++i) failure_rows[i] = {20, kFailHide, 0};
  failure_rows[rows - 1] = {0, 0, 0};
  icon.header.failure_list = failure_rows;
}

void calibration_rows(long rows) {
  for (long i = 0; i < rows; ++i) calibration[i] = {{30 + static_cast<int32_t>(i % 20), 0}, static_cast<double>(i), 0.0};
  needle.calibration_table = calibration;
  needle.calibration_rows = static_cast<uint32_t>(rows);
  background.header.next_elements = needle_list;
}

void icon_images(long n) { icon.image_count = static_cast<int32_t>(n); }

void chars(long n) {
  string.char_count = static_cast<int32_t>(n);
  background.header.next_elements = string_list;
}

void nominal_width(long width) { zt::module.header.nominal_width = static_cast<int32_t>(width); }

// Rows of the mouse area list, its end row included: children in one parent.
void area_rows(long rows) {
  std::size_t i = 0;
  areas[i++] = parent_area(0, 0, 0, 0);
  for (long c = 0; c + 3 < rows; ++c) areas[i++] = child_area(0, 0, 10, 10, kCursorHand, kMousePress, 0x10000);
  areas[i++] = end_of_parent();
  areas[i++] = end_of_list();
  zt::module.mouse_areas = areas;
}

// Parent areas nested, each holding the next.
void area_depth(long parents) {
  std::size_t i = 0;
  for (long p = 0; p < parents; ++p) areas[i++] = parent_area(0, 0, 0, 0);
  areas[i++] = child_area(0, 0, 10, 10, kCursorHand, kMousePress, 0x10000);
  for (long p = 0; p < parents; ++p) areas[i++] = end_of_parent();
  areas[i++] = end_of_list();
  zt::module.mouse_areas = areas;
}

struct Limit {
  const char* name;
  void (*apply)(long);
  long most;  // the largest value this module can build
};

constexpr Limit kLimits[] = {
    {"depth", &depth, 4000},          {"elements", &elements, 4100},     {"children", &children, 4000},
    {"failure_rows", &failure_list, 70}, {"calibration_rows", &calibration_rows, 4100},
    {"icon_images", &icon_images, 4097}, {"chars", &chars, 100000},     {"nominal_width", &nominal_width, 100000},
    {"area_rows", &area_rows, 4100},  {"area_depth", &area_depth, 1000},
};

struct FromEnvironment {
  FromEnvironment() {
    const char* wanted = std::getenv("ZT84_LIMIT");
    if (wanted == nullptr) return;
    const std::string s = wanted;
    const std::size_t space = s.find(' ');
    if (space == std::string::npos) return;
    const long value = std::strtol(s.c_str() + space + 1, nullptr, 10);
    for (const Limit& l : kLimits)
      if (s.compare(0, space, l.name) == 0 && value >= 0 && value <= l.most) l.apply(value);
  }
};

}  // namespace

zt::Module zt::module = {
    .header = zt::gauge_header("Limits Test Gauge", 60, element_list),
    .mouse_areas = nullptr,
};

namespace {
const FromEnvironment from_environment;
}  // namespace
