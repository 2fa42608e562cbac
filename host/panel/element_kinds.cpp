// The rules of each element kind: the table of panelhost/element_kinds.h.

#include "panelhost/element_kinds.h"

#include <algorithm>
#include <cmath>

#include "panel/evaluation.h"
#include "zt84/convert.h"

namespace panelhost {
namespace {

// Bounds checked when a gauge loads, so a count is refused before it can size a buffer or a loop.
constexpr int32_t kMaxChars = 4096;
constexpr int32_t kMaxImages = 4096;
constexpr uint32_t kMaxRows = 4096;

// Reinterprets the common header as a kind's full record. This is only meaningful when the element
// really is of kind T, which callers rely on because they were chosen by the element's kind.
template <typename T>
T& as(zt::ElementHeader& element) {
  return reinterpret_cast<T&>(element);
}
template <typename T>
const T& as(const zt::ElementHeader& element) {
  return reinterpret_cast<const T&>(element);
}

// ---- limits at load ----

void no_limits(const zt::ElementHeader&, const std::string&) {}

void check_needle(const zt::ElementHeader& e, const std::string& where) {
  const auto& needle = as<zt::NeedleElement>(e);
  // Refuses more than kMaxRows rows, or any rows with a null table. Zero rows with no table is
  // accepted, and means the needle has no calibration.
  if (needle.calibration_rows > kMaxRows || (needle.calibration_rows > 0 && needle.calibration_table == nullptr))
    throw HostError(where + " has a calibration table of " + std::to_string(needle.calibration_rows) + " rows");
}

void check_string(const zt::ElementHeader& e, const std::string& where) {
  int32_t n = as<zt::StringElement>(e).char_count;
  // char_count later sizes the node's text buffer at char_count + 1 bytes, so negative or huge
  // counts stop here.
  if (n < 0 || n > kMaxChars) throw HostError(where + " has char_count " + std::to_string(n));
}

void check_icon(const zt::ElementHeader& e, const std::string& where) {
  int32_t n = as<zt::IconElement>(e).image_count;
  // At least one image is required, because update_icon clamps to image_count - 1.
  if (n < 1 || n > kMaxImages) throw HostError(where + " has image_count " + std::to_string(n));
}

// ---- values into what is shown ----

void update_static(Evaluation&, Node&) {}

void update_needle(Evaluation& ev, Node& node) {
  auto& needle = as<zt::NeedleElement>(*node.element);
  ev.motion(needle.source, needle.callback, node.value);
  // Maps the value through the calibration table when there is one; otherwise the value is taken
  // as degrees and normalized.
  double target = needle.calibration_rows > 0
                      ? calibrated_angle(needle.calibration_table, needle.calibration_rows, needle.header.position,
                                         node.value)
                      : normalize_degrees(node.value);
  // The first update after install jumps straight to the target, since install clears has_angle.
  // Later updates move toward it, limited by rate_limit.
  node.angle = node.has_angle ? rate_limited(node.angle, target, needle.rate_limit) : target;
  node.has_angle = true;
}

void update_icon(Evaluation& ev, Node& node) {
  auto& icon = as<zt::IconElement>(*node.element);
  ev.motion(icon.source, icon.callback, node.value);
  // Truncates the value to an image index and clamps it: with 4 images, 2.7 gives 2, -1 gives 0
  // and 9 gives 3.
  node.image = std::clamp(zt::trunc_i32(node.value), 0, icon.image_count - 1);
}

void update_slider(Evaluation& ev, Node& node) {
  auto& slider = as<zt::SliderElement>(*node.element);
  ev.motion(slider.source_x, slider.callback_x, node.x);
  ev.motion(slider.source_y, slider.callback_y, node.y);
}

// Moving-image values are held within min..max (NaN reads as the lower end).
double within(double v, double a, double b) {
  // The bounds may come in either order: min 10 with max -5 holds values to -5..10, so 20 becomes
  // 10.
  double lo = std::min(a, b), hi = std::max(a, b);
  return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

void update_moving(Evaluation& ev, Node& node) {
  auto& moving = as<zt::MovingImageElement>(*node.element);
  ev.motion(moving.source_x, moving.callback_x, node.x);
  ev.motion(moving.source_y, moving.callback_y, node.y);
  node.x = within(node.x, moving.min_x, moving.max_x);
  node.y = within(node.y, moving.min_y, moving.max_y);
}

void update_sprite(Evaluation& ev, Node& node) {
  auto& sprite = as<zt::SpriteElement>(*node.element);
  ev.motion(sprite.source_x, sprite.callback_x, node.x);
  ev.motion(sprite.source_y, sprite.callback_y, node.y);
  ev.motion(sprite.source_angle, sprite.callback_angle, node.angle);
}

// A string's callback writes the node's text buffer; a frozen string keeps the text it showed.
void update_string(Evaluation& ev, Node& node) {
  auto& string = as<zt::StringElement>(*node.element);
  ev.host.write_variable(string.sources[0]);
  std::vector<char> kept;
  // Keeps the current text, so a frozen element can undo whatever the callback writes.
  if (ev.frozen) kept = node.text;
  double v = string.sources[0].value;
  if (string.string_callback != nullptr) {
    // Points the element's text at the node's buffer of char_count + 1 bytes before the callback
    // writes into it. The callback's return value replaces the source value.
    string.text = node.text.data();
    v = string.string_callback(string.sources[0].value);
  }
  // Forces a terminator in case the callback filled the whole buffer.
  node.text.back() = '\0';
  if (ev.frozen) node.text = kept;
  if (ev.zeroed) v = 0.0;
  if (!ev.frozen) node.value = v;
  // Leaves the element's text pointer at the node's buffer, which may now hold the kept copy.
  string.text = node.text.data();
}

// Indexed by zt::ElementKind.
constexpr ElementKind kKinds[] = {
    {"static", Images::one, 0, 0, &no_limits, &update_static},
    {"needle", Images::one, kShowsValue | kShowsAngle, kShowsAngle, &check_needle, &update_needle},
    {"string", Images::none, kShowsValue | kShowsText, kShowsText, &check_string, &update_string},
    {"slider", Images::one, kShowsPosition, kShowsPosition, &no_limits, &update_slider},
    {"icon", Images::icon_set, kShowsValue | kShowsImage, kShowsImage, &check_icon, &update_icon},
    {"moving", Images::image_and_mask, kShowsPosition, kShowsPosition, &no_limits, &update_moving},
    {"sprite", Images::image_and_mask, kShowsPosition | kShowsAngle, kShowsPosition | kShowsAngle, &no_limits,
     &update_sprite},
};
// Checks only how many rows there are. The order of the rows must still follow the zt::ElementKind
// numbering.
static_assert(std::size(kKinds) == zt::kSprite + 1);

}  // namespace

const ElementKind* element_kind(int32_t kind) {
  // Negative or too-large kinds give null rather than an index past the table.
  return kind >= 0 && kind < static_cast<int32_t>(std::size(kKinds)) ? &kKinds[kind] : nullptr;
}

// The bitmap ids an element needs. An unknown kind needs none, and an icon needs one id per image,
// for indices 0 through image_count - 1.
std::vector<uint32_t> image_ids(const zt::ElementHeader& e) {
  const ElementKind* kind = element_kind(e.kind);
  switch (kind != nullptr ? kind->images : Images::none) {
    case Images::none:
      return {};
    case Images::one:
      return {image_id(e, 0)};
    case Images::image_and_mask:
      return {image_id(e, 0), mask_id(e)};
    case Images::icon_set: {
      std::vector<uint32_t> ids;
      int32_t n = as<zt::IconElement>(e).image_count;
      for (int32_t k = 0; k < n; ++k) ids.push_back(image_id(e, static_cast<uint32_t>(k)));
      return ids;
    }
  }
  return {};
}

const char* kind_name(int32_t kind) {
  const ElementKind* k = element_kind(kind);
  // Kinds outside the table are reported as "unknown".
  return k != nullptr ? k->name : "unknown";
}

}  // namespace panelhost
