/*
 * Provides the module's exported linkage and import table, and the skeleton routines the host
 * calls. Each routine forwards to the host's panel services with the element tree rooted at the
 * module's first element. install maps the shared state block and installs the elements. When the
 * module has mouse areas, install also sizes them to the background image and registers them. kill
 * undoes both and unmaps the block, and module hooks run after install, before initialize and
 * before update.
 */
#include "zt84/module.h"

#include "zt84/platform.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zt {
namespace {

// Stays mapped from install until kill; block() wraps block_pointer, which is null outside that
// span.
platform::SharedMapping block_mapping;
uint8_t* block_pointer = nullptr;

void ZT84_CALL module_init() {}
void ZT84_CALL module_deinit() {}

// install reads this element as a static image to size the mouse areas, so when mouse areas exist
// the first listed element must be one.
ElementHeader* root() { return module.header.element_list[0]; }

}  // namespace
}  // namespace zt

extern "C" {
ZT84_EXPORT zt::ModuleLinkage Linkage = {
    zt::kLinkageModuleId, &zt::module_init, &zt::module_deinit, 0, 0, 0, {&zt::module.header, nullptr}};
ZT84_EXPORT zt::ImportTableRecord ImportTable = {{{zt::kImportServiceTableId, nullptr}, {0, nullptr}}};
}

namespace zt {

// The single service entry starts null, so it must be filled before any routine here runs.
PanelServices& services() { return *ImportTable.entries[0].table; }

Block block() { return Block(block_pointer); }

void lookup(ModuleVariable& variable) { services().lookup_variable(&variable); }

int32_t send_key_event(uint32_t event_id, uint32_t value) { return services().trigger_key_event(event_id, value); }

namespace skeleton {

void ZT84_CALL query() { services().query_elements(root()); }

void ZT84_CALL install(void* resource_handle) {
  // Reuses a view that is already mapped, so a repeated install does not open the block again.
  block_pointer = static_cast<uint8_t*>(block_mapping.view != nullptr ? block_mapping.view
                                                                     : platform::open_block(block_mapping));
  services().install_elements(root(), resource_handle);
  if (module.mouse_areas != nullptr) {
    auto* background = reinterpret_cast<StaticImageElement*>(root());
    services().install_mouse_areas(module.mouse_areas, &module.header, image_size(*background));
    services().register_mouse_areas(module.mouse_areas, &module.header);
  }
  if (module.hooks.after_install != nullptr) module.hooks.after_install();
}

void ZT84_CALL initialize() {
  if (module.hooks.before_initialize != nullptr) module.hooks.before_initialize();
  services().initialize_elements(root());
}

void ZT84_CALL update() {
  if (module.hooks.before_update != nullptr) module.hooks.before_update();
  services().update_elements(root());
}

void ZT84_CALL generate(uint32_t phase) { services().generate_elements(root(), phase); }

void ZT84_CALL draw() { services().plot_elements(root()); }

void ZT84_CALL kill() {
  // The hook flag only chooses whether elements or mouse areas are torn down first; both always
  // are.
  if (module.hooks.kill_elements_first) {
    services().kill_elements(root());
    if (module.mouse_areas != nullptr) services().unregister_mouse_areas(module.mouse_areas, &module.header);
  } else {
    if (module.mouse_areas != nullptr) services().unregister_mouse_areas(module.mouse_areas, &module.header);
    services().kill_elements(root());
  }
  platform::close_block(block_mapping);
  // Nothing reads the block between kill and the next install; forget the unmapped address.
  block_pointer = nullptr;
}

}  // namespace skeleton
}  // namespace zt

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
#endif
