// The rules of each element kind: the table of panelhost/kind_table.h.

#include "panelhost/kind_table.h"

#include <algorithm>
#include <cmath>

#include "evaluation.h"
#include "zt84/convert.h"
#include "zt84/limits.h"
#include "zt84/records800.h"

namespace panelhost {
namespace {


// Views an element's header as the whole record of its kind. The functions below use it only
// through the table entry of that record's kind, and each entry gives the record's size in
// record_size.
template <typename T>
T& as(zt::ElementHeader& element) {
  return reinterpret_cast<T&>(element);
}
template <typename T>
const T& as(const zt::ElementHeader& element) {
  return reinterpret_cast<const T&>(element);
}

// ---- limits at load ----

// A callback must be the module's code, or none.
template <typename Callback>
void check_code(Callback callback, const ModuleImage& image, const std::string& where) {
  // A null callback passes. Any other must lie in the module's code, as the image reports through
  // runs, so the host never jumps outside the module.
  if (callback != nullptr && !image.runs(reinterpret_cast<const void*>(callback)))
    throw HostError(where + " names a callback outside the module's code");
}

// For kinds whose records carry no counts, tables or callbacks to check.
void no_limits(const zt::ElementHeader&, const ModuleImage&, const std::string&) {}

void check_needle(const zt::ElementHeader& e, const ModuleImage& image, const std::string& where) {
  const auto& needle = as<zt::NeedleElement>(e);
  // A needle either has no calibration table (zero rows) or a non-null table of at most
  // kCalibrationRows rows. A positive count with a null table is refused here, before any table
  // memory is checked or read.
  if (needle.calibration_rows > zt::limit::kCalibrationRows || (needle.calibration_rows > 0 && needle.calibration_table == nullptr))
    throw HostError(where + " has a calibration table of " + std::to_string(needle.calibration_rows) + " rows");
  // The whole table, rows times the row size, must lie in the module's memory, because
  // update_needle reads every row each frame.
  if (needle.calibration_rows > 0 &&
      !image.holds(needle.calibration_table, needle.calibration_rows * sizeof(zt::NonlinearityRow)))
    throw HostError(where + " has a calibration table that does not lie within the module");
  check_code(needle.callback, image, where);
}

void check_string(const zt::ElementHeader& e, const ModuleImage& image, const std::string& where) {
  const auto& string = as<zt::StringElement>(e);
  int32_t n = string.char_count;
  // char_count must be between 1 and kChars. For example, 0 and kChars + 1 are both refused at
  // load.
  if (n < 1 || n > zt::limit::kChars) throw HostError(where + " has char_count " + std::to_string(n));
  check_code(string.string_callback, image, where);
}

void check_slider(const zt::ElementHeader& e, const ModuleImage& image, const std::string& where) {
  const auto& slider = as<zt::SliderElement>(e);
  // Each motion callback of the record is checked. A slider has two: x and y.
  check_code(slider.callback_x, image, where);
  check_code(slider.callback_y, image, where);
}

void check_moving(const zt::ElementHeader& e, const ModuleImage& image, const std::string& where) {
  // The moving image's x and y callbacks are checked; its min/max bounds need no check because
  // update_moving clamps against them.
  const auto& moving = as<zt::MovingImageElement>(e);
  check_code(moving.callback_x, image, where);
  check_code(moving.callback_y, image, where);
}

void check_sprite(const zt::ElementHeader& e, const ModuleImage& image, const std::string& where) {
  // The sprite is checked like the moving image, plus its angle callback.
  const auto& sprite = as<zt::SpriteElement>(e);
  check_code(sprite.callback_x, image, where);
  check_code(sprite.callback_y, image, where);
  check_code(sprite.callback_angle, image, where);
}

// Reads the image count from the record of the given icon version. The 610 and 800 icon records
// keep it at different places, so the template takes the record type.
template <typename Icon>
int32_t icon_images(const zt::ElementHeader& e) {
  return as<Icon>(e).image_count;
}

template <typename Icon>
void check_icon(const zt::ElementHeader& e, const ModuleImage& image, const std::string& where) {
  int32_t n = icon_images<Icon>(e);
  // At least one image is needed because update_icon clamps the shown image to 0..image_count-1. A
  // count of 0 would give an upper bound below the lower.
  if (n < 1 || n > zt::limit::kIconImages) throw HostError(where + " has image_count " + std::to_string(n));
  check_code(as<Icon>(e).callback, image, where);
}

// For kinds whose number of images does not depend on the record.
int32_t no_images(const zt::ElementHeader&) { return 0; }

// ---- host-owned words at install ----

void no_words(Node&) {}

// The image record keeps the background's size; a version-610 record points to it.
void record_image(Node& node) {
  // Takes the size from the first loaded bitmap, so the node must already hold it. Both static
  // kinds draw with exactly one image.
  node.image_record = ImageRecord{node.element->resource_id, node.bitmaps[0]->width, node.bitmaps[0]->height};
}

void attach_image(Node& node) {
  record_image(node);
  // The 610 record is pointed at the node's own image record, so the module reads memory the host
  // owns for as long as the node lives.
  as<zt::StaticImageElement>(*node.element).image = &node.image_record;
}

void attach_text(Node& node) {
  // The buffer is cleared first, so the text reads as empty until a callback writes it. The record
  // is then pointed at the node's buffer, and a string callback writes into that buffer.
  std::fill(node.text.begin(), node.text.end(), '\0');
  as<zt::StringElement>(*node.element).text = node.text.data();
}

// ---- values into what is shown ----

void update_static(Evaluation&, Node&) {}

void update_needle(Evaluation& ev, Node& node) {
  auto& needle = as<zt::NeedleElement>(*node.element);
  // The motion gives the needle's raw value. Without a calibration table it is taken as degrees,
  // normalized, and turned toward at no more than rate_limit per evaluation from the previous
  // angle. The first evaluation has no previous angle, so it jumps straight to the target.
  ev.motion(needle.source, needle.callback, node.value);
  if (needle.calibration_rows == 0) {
    double target = normalize_degrees(node.value);
    node.angle = node.has_angle ? rate_limited(node.angle, target, needle.rate_limit) : target;
    node.has_angle = true;
    return;
  }
  // Along the scale: a limited turn passes only the directions of values between the old and the
  // new one.
  const zt::NonlinearityRow* rows = needle.calibration_table;
  uint32_t count = needle.calibration_rows;
  zt::Point pivot = needle.header.position;
  double target = calibrated_place(rows, count, pivot, node.value);
  // The place is a position along the calibration scale, not an angle. The needle jumps when it
  // has no earlier angle, when it has no limit (rate_limit <= 0), or when the step fits the limit.
  // For example, place 10, target 25, limit 4 moves to place 14, and the angle is read at place 14
  // rather than at the value.
  double turn = target - node.place;
  if (!node.has_angle || needle.rate_limit <= 0 || std::fabs(turn) <= needle.rate_limit) {
    node.place = target;
    node.angle = calibrated_angle(rows, count, pivot, node.value);
  } else {
    node.place += turn > 0 ? needle.rate_limit : -needle.rate_limit;
    node.angle = angle_at_place(rows, count, pivot, node.place);
  }
  node.has_angle = true;
}

template <typename Icon>
void update_icon(Evaluation& ev, Node& node) {
  auto& icon = as<Icon>(*node.element);
  ev.motion(icon.source, icon.callback, node.value);
  // The value is truncated, then clamped to the icon's images. With three images, 2.7 shows image
  // 2, -1 shows image 0 and 5 shows image 2.
  node.image = std::clamp(zt::trunc_i32(node.value), 0, icon.image_count - 1);
}

void update_slider(Evaluation& ev, Node& node) {
  auto& slider = as<zt::SliderElement>(*node.element);
  // The slider's x and y come straight from its two motions, with no bounds.
  ev.motion(slider.source_x, slider.callback_x, node.x);
  ev.motion(slider.source_y, slider.callback_y, node.y);
}

// Moving-image values are held within min..max (NaN reads as the lower end).
double within(double v, double a, double b) {
  // The bounds may be given in either order. Clamping NaN with std::clamp would return NaN, hence
  // the explicit check. For example, min 10, max 0 and v -5 give 0, and NaN gives 0.
  double lo = std::min(a, b), hi = std::max(a, b);
  return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

void update_moving(Evaluation& ev, Node& node) {
  auto& moving = as<zt::MovingImageElement>(*node.element);
  ev.motion(moving.source_x, moving.callback_x, node.x);
  ev.motion(moving.source_y, moving.callback_y, node.y);
  // Each axis is held within its bounds after its motion, so a callback's result is bounded too.
  node.x = within(node.x, moving.min_x, moving.max_x);
  node.y = within(node.y, moving.min_y, moving.max_y);
}

void update_sprite(Evaluation& ev, Node& node) {
  auto& sprite = as<zt::SpriteElement>(*node.element);
  // The sprite's three motions are taken as they come: no clamping and no rate limit.
  ev.motion(sprite.source_x, sprite.callback_x, node.x);
  ev.motion(sprite.source_y, sprite.callback_y, node.y);
  ev.motion(sprite.source_angle, sprite.callback_angle, node.angle);
}

// A string's callback writes the node's text buffer; a frozen string keeps the text it showed.
void update_string(Evaluation& ev, Node& node) {
  auto& string = as<zt::StringElement>(*node.element);
  // The first source is refreshed through the host before its value is passed to the callback or
  // used as the shown value.
  ev.host.write_variable(string.sources[0]);
  std::vector<char> kept;
  // A frozen string keeps its text. A copy is taken before the callback and put back after it, so
  // anything the callback wrote is dropped.
  if (ev.frozen) kept = node.text;
  double v = string.sources[0].value;
  if (string.string_callback != nullptr) {
    // The record is pointed at the node's buffer again just before the call, in case the module
    // moved it since the last frame.
    string.text = node.text.data();
    v = string.string_callback(string.sources[0].value);
  }
  // The last byte is forced to the terminator, so the text stays bounded even when the callback
  // fills the whole buffer.
  node.text.back() = '\0';
  if (ev.frozen) node.text = kept;
  // Zeroing affects only the value, not the text. Freezing keeps the old value even when zeroing
  // is also on.
  if (ev.zeroed) v = 0.0;
  if (!ev.frozen) node.value = v;
  // Whatever the callback left in the record, it points at the node's buffer after each
  // evaluation.
  string.text = node.text.data();
}

// ---- the motions of each record ----

constexpr MotionField kNeedleMotions[] = {{"value", offsetof(zt::NeedleElement, source), offsetof(zt::NeedleElement, callback)}};
// Each motion pairs a name with the offsets of its source and callback in the record. Code that
// knows only the kind can reach every motion's fields by name this way.
constexpr MotionField kIconMotions[] = {{"value", offsetof(zt::IconElement, source), offsetof(zt::IconElement, callback)}};
constexpr MotionField kIcon800Motions[] = {{"value", offsetof(zt::IconElement800, source), offsetof(zt::IconElement800, callback)}};
constexpr MotionField kSliderMotions[] = {{"x", offsetof(zt::SliderElement, source_x), offsetof(zt::SliderElement, callback_x)},
                                          {"y", offsetof(zt::SliderElement, source_y), offsetof(zt::SliderElement, callback_y)}};
constexpr MotionField kMovingMotions[] = {
    {"x", offsetof(zt::MovingImageElement, source_x), offsetof(zt::MovingImageElement, callback_x)},
    {"y", offsetof(zt::MovingImageElement, source_y), offsetof(zt::MovingImageElement, callback_y)}};
constexpr MotionField kSpriteMotions[] = {
    {"x", offsetof(zt::SpriteElement, source_x), offsetof(zt::SpriteElement, callback_x)},
    {"y", offsetof(zt::SpriteElement, source_y), offsetof(zt::SpriteElement, callback_y)},
    {"angle", offsetof(zt::SpriteElement, source_angle), offsetof(zt::SpriteElement, callback_angle)}};

// An image_step of 3 makes a 610 element's images resource ids three apart. record_size is what
// the element tree checks each record against. string_callback is the callback's offset in the
// record, 0 for kinds without one.
constexpr ElementKind kStatic610 = {.name = "static", .images = Images::one, .drawing = Drawing::placed, .image_step = 3,
                                    .shows = 0, .pictured = 0, .record_size = sizeof(zt::StaticImageElement),
                                    .motions = {}, .string_callback = 0,
                                    .check = &no_limits, .image_count = &no_images, .attach = &attach_image,
                                    .update = &update_static};
constexpr ElementKind kNeedle610 = {.name = "needle", .images = Images::one, .drawing = Drawing::turned, .image_step = 3,
                                    .shows = kShowsValue | kShowsAngle, .pictured = kShowsAngle, .record_size = sizeof(zt::NeedleElement),
                                    .motions = kNeedleMotions, .string_callback = 0,
                                    .check = &check_needle, .image_count = &no_images, .attach = &no_words,
                                    .update = &update_needle};
constexpr ElementKind kString610 = {.name = "string", .images = Images::none, .drawing = Drawing::text, .image_step = 3,
                                    .shows = kShowsValue | kShowsText, .pictured = kShowsText, .record_size = sizeof(zt::StringElement),
                                    .motions = {}, .string_callback = offsetof(zt::StringElement, string_callback),
                                    .check = &check_string, .image_count = &no_images, .attach = &attach_text,
                                    .update = &update_string};
constexpr ElementKind kSlider610 = {.name = "slider", .images = Images::one, .drawing = Drawing::slid, .image_step = 3,
                                    .shows = kShowsPosition, .pictured = kShowsPosition, .record_size = sizeof(zt::SliderElement),
                                    .motions = kSliderMotions, .string_callback = 0,
                                    .check = &check_slider, .image_count = &no_images, .attach = &no_words,
                                    .update = &update_slider};
// Icon images of this version are three ids apart. For example, resource 100 with three images
// draws ids 100, 103 and 106.
constexpr ElementKind kIcon610 = {.name = "icon", .images = Images::icon_set, .drawing = Drawing::placed, .image_step = 3,
                                    .shows = kShowsValue | kShowsImage, .pictured = kShowsImage, .record_size = sizeof(zt::IconElement),
                                    .motions = kIconMotions, .string_callback = 0,
                                    .check = &check_icon<zt::IconElement>, .image_count = &icon_images<zt::IconElement>, .attach = &no_words,
                                    .update = &update_icon<zt::IconElement>};
constexpr ElementKind kMoving610 = {.name = "moving", .images = Images::image_and_mask, .drawing = Drawing::masked, .image_step = 3,
                                    .shows = kShowsPosition, .pictured = kShowsPosition, .record_size = sizeof(zt::MovingImageElement),
                                    .motions = kMovingMotions, .string_callback = 0,
                                    .check = &check_moving, .image_count = &no_images, .attach = &no_words,
                                    .update = &update_moving};
constexpr ElementKind kSprite610 = {.name = "sprite", .images = Images::image_and_mask, .drawing = Drawing::textured, .image_step = 3,
                                    .shows = kShowsPosition | kShowsAngle, .pictured = kShowsPosition | kShowsAngle, .record_size = sizeof(zt::SpriteElement),
                                    .motions = kSpriteMotions, .string_callback = 0,
                                    .check = &check_sprite, .image_count = &no_images, .attach = &no_words,
                                    .update = &update_sprite};

// Version 800: the background's record has no word for the image record; icon images are one id
// apart.
constexpr ElementKind kStatic800 = {.name = "static", .images = Images::one, .drawing = Drawing::placed, .image_step = 1,
                                    .shows = 0, .pictured = 0, .record_size = sizeof(zt::StaticImageElement800),
                                    .motions = {}, .string_callback = 0,
                                    .check = &no_limits, .image_count = &no_images, .attach = &record_image,
                                    .update = &update_static};
// The same three images of a version-800 icon at resource 100 are ids 100, 101 and 102.
constexpr ElementKind kIcon800 = {.name = "icon", .images = Images::icon_set, .drawing = Drawing::placed, .image_step = 1,
                                    .shows = kShowsValue | kShowsImage, .pictured = kShowsImage, .record_size = sizeof(zt::IconElement800),
                                    .motions = kIcon800Motions, .string_callback = 0,
                                    .check = &check_icon<zt::IconElement800>, .image_count = &icon_images<zt::IconElement800>, .attach = &no_words,
                                    .update = &update_icon<zt::IconElement800>};

// Indexed by zt::ElementKind.
constexpr const ElementKind* kKinds610[] = {&kStatic610, &kNeedle610, &kString610, &kSlider610,
                                            &kIcon610,   &kMoving610, &kSprite610};
// Ties the 610 table's indices to zt's kind numbers, through kSprite.
static_assert(std::size(kKinds610) == zt::kSprite + 1);
// In version 800, the null needle, string and slider entries, and the missing moving and sprite
// entries past kIcon, make element_kind return null for those kinds.
constexpr const ElementKind* kKinds800[] = {&kStatic800, nullptr, nullptr, nullptr, &kIcon800};
static_assert(std::size(kKinds800) == zt::kIcon + 1);

// Only version 800 makes run_install lay out the header's mouse areas and call start after
// initialize.
constexpr HeaderLayout kLayouts[] = {
    {.version = zt::kGaugeVersion, .kinds = kKinds610, .kind_count = static_cast<int32_t>(std::size(kKinds610)),
     .areas_in_header = false, .started_by_callback = false},
    {.version = zt::kGaugeVersion800, .kinds = kKinds800, .kind_count = static_cast<int32_t>(std::size(kKinds800)),
     .areas_in_header = true, .started_by_callback = true},
};

}  // namespace

const HeaderLayout* header_layout(int32_t version) {
  // A version outside this table gets null, and read_exports refuses the module.
  for (const HeaderLayout& layout : kLayouts)
    if (layout.version == version) return &layout;
  return nullptr;
}

const ElementKind* element_kind(const HeaderLayout& layout, int32_t kind) {
  // A negative kind, one past kind_count, and a null entry inside the table all give null.
  return kind >= 0 && kind < layout.kind_count ? layout.kinds[kind] : nullptr;
}

std::vector<uint32_t> image_ids(const ElementKind& kind, const zt::ElementHeader& e) {
  // Image k of an element is resource_id + image_step * k.
  auto id = [&](uint32_t k) { return e.resource_id + kind.image_step * k; };
  switch (kind.images) {
    case Images::none:
      return {};
    case Images::one:
      return {id(0)};
    case Images::image_and_mask:
      return {id(0), id(1)};
    case Images::icon_set: {
      std::vector<uint32_t> ids;
      // No more than kIconImages ids are returned, whatever count the record holds.
      int32_t n = std::min(kind.image_count(e), zt::limit::kIconImages);
      for (int32_t k = 0; k < n; ++k) ids.push_back(id(static_cast<uint32_t>(k)));
      return ids;
    }
  }
  // Reached only for a value of kind.images outside the enumerators.
  return {};
}

}  // namespace panelhost
