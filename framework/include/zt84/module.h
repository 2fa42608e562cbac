#pragma once

// The skeleton shared by the panel modules: the exports, the seven gauge routines and the
// attachment to the shared state block. A module supplies its description tables, its callbacks
// and one definition of zt::module:
//
//   zt::Module zt::module = {
//       .header = zt::gauge_header("Vertical Speed Indicator", 100, element_list),
//       .mouse_areas = mouse_areas,
//   };
//
// Elements name their owning header as &zt::module.header.

#include <cstdint>

#include "zt84/block.h"
#include "zt84/convert.h"
#include "zt84/elements.h"
#include "zt84/lighting.h"
#include "zt84/records.h"
#include "zt84/services.h"

namespace zt {

// The ways in which a module's routines differ from the common skeleton.
struct ModuleHooks {
  void (*before_initialize)() = nullptr;  // runs first in the initialize routine
  void (*after_install)() = nullptr;      // runs last in the install routine
  void (*before_update)() = nullptr;      // the module's extra update steps
  bool kill_elements_first = false;       // kill runs kill_elements before unregister_mouse_areas
};

struct Module {
  GaugeHeader header;
  MouseArea* mouse_areas = nullptr;  // null: the gauge has no mouse area list
  ModuleHooks hooks = {};
};

// The module's one gauge; every panel module defines it.
extern Module module;

namespace skeleton {
void ZT84_CALL query();
void ZT84_CALL install(void* resource_handle);
void ZT84_CALL initialize();
void ZT84_CALL update();
void ZT84_CALL generate(uint32_t phase);
void ZT84_CALL draw();
void ZT84_CALL kill();
}  // namespace skeleton

constexpr GaugeHeader gauge_header(const char* title, int32_t nominal_width, ElementHeader* const* element_list) {
  return GaugeHeader{kGaugeVersion, title, element_list, &skeleton::query, &skeleton::install,
                     &skeleton::initialize, &skeleton::update, &skeleton::generate, &skeleton::draw,
                     &skeleton::kill, 0, nominal_width, {}, nullptr, nullptr};
}

// An element header of this module's gauge; the header words that the panel system owns are zero.
constexpr ElementHeader element_header(ElementKind kind, uint32_t resource_id, Point position, Point offset,
                                       ElementHeader* const* next_elements, const FailureRow* failure_list,
                                       uint32_t image_flags, uint32_t special_flags = 0) {
  return ElementHeader{kind,         resource_id,   position,    {},          offset, &module.header, nullptr,
                       next_elements, failure_list, image_flags, special_flags, 0};
}

// The panel service table, written into ImportTable by the panel system before any routine runs.
PanelServices& services();

// The shared state block as this module has it mapped (a null block before install or when it
// could not be opened).
Block block();

// Shorthands for the services that callbacks use.
void lookup(ModuleVariable& variable);
int32_t send_key_event(uint32_t event_id, uint32_t value = 0);

inline void set_flags(ElementHeader& element, uint32_t bits) { element.image_flags |= bits; }
inline void clear_flags(ElementHeader& element, uint32_t bits) { element.image_flags &= ~bits; }
inline void show(ElementHeader& element, bool shown) {
  if (shown) clear_flags(element, kImageHidden);
  else set_flags(element, kImageHidden);
}

}  // namespace zt
