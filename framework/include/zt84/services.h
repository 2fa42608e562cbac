#pragma once

// The panel service table that the panel system lends every module, and the two exports through
// which it finds a module's gauges and hands over the table.

#include <cstddef>
#include <cstdint>

#include "zt84/records.h"

namespace zt {

// Entry i of the table sits at byte slot 4 * i of the 32-bit table; unused entries are reserved.
struct PanelServices {
  void* reserved_0[24];
  void(ZT84_CALL* query_elements)(ElementHeader* root);                                // slot 96
  void(ZT84_CALL* install_elements)(ElementHeader* root, void* resource_handle);       // slot 100
  void(ZT84_CALL* initialize_elements)(ElementHeader* root);                           // slot 104
  void(ZT84_CALL* update_elements)(ElementHeader* root);                               // slot 108
  void(ZT84_CALL* generate_elements)(ElementHeader* root, uint32_t phase);             // slot 112
  void(ZT84_CALL* plot_elements)(ElementHeader* root);                                 // slot 116
  void* reserved_30;                                                                   // slot 120
  void(ZT84_CALL* kill_elements)(ElementHeader* root);                                 // slot 124
  void(ZT84_CALL* install_mouse_areas)(MouseArea* areas, GaugeHeader* gauge, Point* size);  // slot 128
  void(ZT84_CALL* register_mouse_areas)(MouseArea* areas, GaugeHeader* gauge);         // slot 132
  void(ZT84_CALL* unregister_mouse_areas)(MouseArea* areas, GaugeHeader* gauge);       // slot 136
  void* reserved_35;                                                                   // slot 140
  int32_t(ZT84_CALL* trigger_key_event)(uint32_t event_id, uint32_t value);            // slot 144
  void* reserved_37;                                                                   // slot 148
  void(ZT84_CALL* initialize_variable)(ModuleVariable* variable);                      // slot 152
  void* reserved_39;                                                                   // slot 156
  void(ZT84_CALL* lookup_variable)(ModuleVariable* variable);                          // slot 160
  void* reserved_41[23];
};

inline constexpr std::size_t service_index(std::size_t slot) { return slot / 4; }

static_assert(offsetof(PanelServices, query_elements) == service_index(96) * sizeof(void*));
static_assert(offsetof(PanelServices, install_elements) == service_index(100) * sizeof(void*));
static_assert(offsetof(PanelServices, initialize_elements) == service_index(104) * sizeof(void*));
static_assert(offsetof(PanelServices, update_elements) == service_index(108) * sizeof(void*));
static_assert(offsetof(PanelServices, generate_elements) == service_index(112) * sizeof(void*));
static_assert(offsetof(PanelServices, plot_elements) == service_index(116) * sizeof(void*));
static_assert(offsetof(PanelServices, kill_elements) == service_index(124) * sizeof(void*));
static_assert(offsetof(PanelServices, install_mouse_areas) == service_index(128) * sizeof(void*));
static_assert(offsetof(PanelServices, register_mouse_areas) == service_index(132) * sizeof(void*));
static_assert(offsetof(PanelServices, unregister_mouse_areas) == service_index(136) * sizeof(void*));
static_assert(offsetof(PanelServices, trigger_key_event) == service_index(144) * sizeof(void*));
static_assert(offsetof(PanelServices, initialize_variable) == service_index(152) * sizeof(void*));
static_assert(offsetof(PanelServices, lookup_variable) == service_index(160) * sizeof(void*));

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
