#pragma once

// The panel service table that the panel system lends every module, and the two exports through
// which it finds a module's gauges and hands over the table.

#include <cstddef>
#include <cstdint>

#include "zt84/records.h"

namespace zt {

// Entry i of the table sits at byte slot 4 * i of the 32-bit table; unused entries are reserved.
// The services the modules call, with their byte slots, listed once: the offsets below are checked
// from this list, and the host fills (and the validator watches) the table from it.
#define ZT84_SERVICES(X)          \
  X(query_elements, 96)           \
  X(install_elements, 100)        \
  X(initialize_elements, 104)     \
  X(update_elements, 108)         \
  X(generate_elements, 112)       \
  X(plot_elements, 116)           \
  X(kill_elements, 124)           \
  X(install_mouse_areas, 128)     \
  X(register_mouse_areas, 132)    \
  X(unregister_mouse_areas, 136)  \
  X(trigger_key_event, 144)       \
  X(initialize_variable, 152)     \
  X(lookup_variable, 160)

struct PanelServices {
  void* reserved_0[24];
  void(ZT84_CALL* query_elements)(ElementHeader* root);
  void(ZT84_CALL* install_elements)(ElementHeader* root, void* resource_handle);
  void(ZT84_CALL* initialize_elements)(ElementHeader* root);
  void(ZT84_CALL* update_elements)(ElementHeader* root);
  void(ZT84_CALL* generate_elements)(ElementHeader* root, uint32_t phase);
  void(ZT84_CALL* plot_elements)(ElementHeader* root);
  void* reserved_30;
  void(ZT84_CALL* kill_elements)(ElementHeader* root);
  void(ZT84_CALL* install_mouse_areas)(MouseArea* areas, GaugeHeader* gauge, Point* size);
  void(ZT84_CALL* register_mouse_areas)(MouseArea* areas, GaugeHeader* gauge);
  void(ZT84_CALL* unregister_mouse_areas)(MouseArea* areas, GaugeHeader* gauge);
  void* reserved_35;
  int32_t(ZT84_CALL* trigger_key_event)(uint32_t event_id, uint32_t value);
  void* reserved_37;
  void(ZT84_CALL* initialize_variable)(ModuleVariable* variable);
  void* reserved_39;
  void(ZT84_CALL* lookup_variable)(ModuleVariable* variable);
  void* reserved_41[23];
};

inline constexpr std::size_t service_index(std::size_t slot) { return slot / 4; }

#define ZT84_SERVICE_AT_ITS_SLOT(name, slot) \
  static_assert(offsetof(PanelServices, name) == service_index(slot) * sizeof(void*), #name " is not at slot " #slot);
ZT84_SERVICES(ZT84_SERVICE_AT_ITS_SLOT)
#undef ZT84_SERVICE_AT_ITS_SLOT

// The panel system runs every gauge's frame (update, generate, draw) this many times a second;
// a held mouse button repeats at the same rate.
inline constexpr double kFrameRate = 18.0;

inline constexpr int32_t kLinkageModuleId = 0x13;
inline constexpr uint32_t kImportServiceTableId = 0x0F;

#pragma pack(push, 4)
struct ModuleLinkage {
  int32_t module_id;
  void(ZT84_CALL* module_init)();
  void(ZT84_CALL* module_deinit)();
  uint32_t flags;
  uint32_t status;
  uint32_t version;
  GaugeHeader* gauges[2];  // null-terminated
};

struct ImportEntry {
  uint32_t id;
  PanelServices* table;
};

struct ImportTableRecord {
  ImportEntry entries[2];
};
#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(PanelServices) == 64 * 4);
static_assert(offsetof(ModuleLinkage, gauges) == 24);
static_assert(sizeof(ImportTableRecord) == 16);
#endif

}  // namespace zt
