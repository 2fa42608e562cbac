/*
 * Reads element records by reinterpreting the common header as the full struct of its kind. The
 * 800 layout is recognised by version number alone, and any other version is read as the older
 * layout. In 800 only static images and icons exist, and only icons move; the older layout has
 * seven kinds, with sliders, moving images and sprites each moving along several axes. Bitmap ids
 * of one element are spaced 1 apart in 800 and 3 apart in the older layout.
 */
#include "records.h"

#include <cstdio>

#include "zt84/records800.h"

namespace panelhost::validate {
namespace {

// Valid only when `e` starts a record of kind T; each use in this file first checks e.kind.
template <typename T>
T& as(zt::ElementHeader& e) {
  return reinterpret_cast<T&>(e);
}
template <typename T>
const T& as(const zt::ElementHeader& e) {
  return reinterpret_cast<const T&>(e);
}

bool is800(int32_t version) { return version == zt::kGaugeVersion800; }

}  // namespace

bool kind_known(int32_t version, int32_t kind) {
  if (is800(version)) return kind == zt::kStaticImage || kind == zt::kIcon;
  // Accepts every value between kStaticImage and kSprite inclusive.
  return kind >= zt::kStaticImage && kind <= zt::kSprite;
}

const char* kind_label(int32_t kind) {
  static const char* const names[] = {"static", "needle", "string", "slider", "icon", "moving", "sprite"};
  // Out-of-range kinds, negatives included, give "unknown" instead of indexing past the array.
  return kind >= 0 && kind <= zt::kSprite ? names[kind] : "unknown";
}

std::vector<MotionSlot> motions(int32_t version, zt::ElementHeader& e) {
  if (is800(version)) {
    // In 800, static images have no motion.
    if (e.kind != zt::kIcon) return {};
    auto& icon = as<zt::IconElement800>(e);
    return {{"value", &icon.source, &icon.callback}};
  }
  switch (e.kind) {
    case zt::kNeedle: {
      auto& n = as<zt::NeedleElement>(e);
      return {{"value", &n.source, &n.callback}};
    }
    case zt::kIcon: {
      auto& i = as<zt::IconElement>(e);
      return {{"value", &i.source, &i.callback}};
    }
    case zt::kSlider: {
      auto& s = as<zt::SliderElement>(e);
      return {{"x", &s.source_x, &s.callback_x}, {"y", &s.source_y, &s.callback_y}};
    }
    case zt::kMovingImage: {
      auto& m = as<zt::MovingImageElement>(e);
      return {{"x", &m.source_x, &m.callback_x}, {"y", &m.source_y, &m.callback_y}};
    }
    case zt::kSprite: {
      auto& s = as<zt::SpriteElement>(e);
      return {{"x", &s.source_x, &s.callback_x}, {"y", &s.source_y, &s.callback_y}, {"angle", &s.source_angle, &s.callback_angle}};
    }
    default:
      return {};
  }
}

zt::StringCallback* string_callback(int32_t version, zt::ElementHeader& e) {
  if (is800(version) || e.kind != zt::kString) return nullptr;
  return &as<zt::StringElement>(e).string_callback;
}

int32_t icon_images(int32_t version, const zt::ElementHeader& e) {
  if (e.kind != zt::kIcon) return 0;
  return is800(version) ? as<zt::IconElement800>(e).image_count : as<zt::IconElement>(e).image_count;
}

std::vector<uint32_t> bitmap_ids(int32_t version, const zt::ElementHeader& e) {
  // Spacing between consecutive ids: an older-layout icon with resource_id 100 and 3 images gives
  // 100, 103, 106; in 800 it gives 100, 101, 102.
  uint32_t step = is800(version) ? 1 : 3;
  switch (e.kind) {
    case zt::kString:
      return {};
    case zt::kIcon: {
      std::vector<uint32_t> ids;
      int32_t n = icon_images(version, e);
      // At most 4096 ids, so a huge image_count cannot build an enormous list; a count of zero or
      // less gives none.
      for (int32_t k = 0; k < n && k < 4096; ++k) ids.push_back(e.resource_id + step * static_cast<uint32_t>(k));
      return ids;
    }
    case zt::kMovingImage:
    case zt::kSprite:
      // Two ids, the base and one step on: 200 and 203 in the older layout, 200 and 201 in 800.
      return {e.resource_id, e.resource_id + step};
    default:
      return {e.resource_id};
  }
}

std::size_t record_size(int32_t version, int32_t kind) {
  // In 800, every kind other than an icon is sized as a static image.
  if (is800(version)) return kind == zt::kIcon ? sizeof(zt::IconElement800) : sizeof(zt::StaticImageElement800);
  switch (kind) {
    case zt::kNeedle:
      return sizeof(zt::NeedleElement);
    case zt::kString:
      return sizeof(zt::StringElement);
    case zt::kSlider:
      return sizeof(zt::SliderElement);
    case zt::kIcon:
      return sizeof(zt::IconElement);
    case zt::kMovingImage:
      return sizeof(zt::MovingImageElement);
    case zt::kSprite:
      return sizeof(zt::SpriteElement);
    default:
      // Static images and any unknown kind get the static image's size.
      return sizeof(zt::StaticImageElement);
  }
}

}  // namespace panelhost::validate
