/*
 * Answers the validator's questions about element records from the host's kind descriptors. Each
 * query looks up the kind in the layout of the given header version and falls back to a neutral
 * answer (null, empty, zero, the bare header's size) when either the version or the kind is not
 * found. kind_label always looks in the kGaugeVersion layout, so it names a kind whatever version
 * its record came from.
 */
#include "kind_records.h"

#include "panelhost/kind_table.h"

namespace panelhost::validate {
namespace {

// The kind's rules in the version's layout, or null.
const ElementKind* kind_of(int32_t version, int32_t kind) {
  // An unknown version gives null, so every function below treats it just like an unknown kind.
  const HeaderLayout* layout = header_layout(version);
  return layout != nullptr ? element_kind(*layout, kind) : nullptr;
}

}  // namespace

bool kind_known(int32_t version, int32_t kind) { return kind_of(version, kind) != nullptr; }

const char* kind_label(int32_t kind) {
  const ElementKind* k = kind_of(zt::kGaugeVersion, kind);  // the layout with every kind
  return k != nullptr ? k->name : "unknown";
}

std::vector<MotionSlot> motions(int32_t version, zt::ElementHeader& e) {
  std::vector<MotionSlot> slots;
  // One slot per motion field, in the descriptor's order; the source and callback pointers point
  // into `e` itself.
  if (const ElementKind* k = kind_of(version, e.kind))
    for (const MotionField& m : k->motions) slots.push_back({m.name, motion_source(e, m), motion_callback(e, m)});
  return slots;
}

zt::StringCallback* string_callback(int32_t version, zt::ElementHeader& e) {
  const ElementKind* k = kind_of(version, e.kind);
  // A zero offset in the descriptor means the kind has no string callback field.
  if (k == nullptr || k->string_callback == 0) return nullptr;
  // The descriptor gives a byte offset from the record's start, so the address is computed on a
  // char pointer and the result points into `e`.
  return reinterpret_cast<zt::StringCallback*>(reinterpret_cast<char*>(&e) + k->string_callback);
}

int32_t icon_images(int32_t version, const zt::ElementHeader& e) {
  const ElementKind* k = kind_of(version, e.kind);
  return k != nullptr ? k->image_count(e) : 0;
}

std::vector<uint32_t> bitmap_ids(int32_t version, const zt::ElementHeader& e) {
  const ElementKind* k = kind_of(version, e.kind);
  return k != nullptr ? image_ids(*k, e) : std::vector<uint32_t>{};
}

std::size_t record_size(int32_t version, int32_t kind) {
  const ElementKind* k = kind_of(version, kind);
  // An unknown kind or version falls back to the size of the bare header.
  return k != nullptr ? k->record_size : sizeof(zt::ElementHeader);
}

}  // namespace panelhost::validate
