// Marker push-button: a two-position switch, 7 x 16 pixels, that sends key event 66477 on each
// click and shows its lever down or up. A gauge of header version 800: its mouse areas stand in
// the header for the panel system to lay out, a gauge callback starts it, and it needs neither the
// panel skeleton nor the shared state block.

#include "zt84/elements.h"
#include "zt84/records800.h"
#include "zt84/services.h"
#include "zt84/tokens.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace zt;

int32_t switch_state = 0;  // 0 lever down, 1 lever up
int32_t started = 0;

extern GaugeHeader gauge;

constexpr ElementHeader element(ElementKind kind, uint32_t resource_id, ElementHeader* const* next_elements,
                                const FailureRow* failure_list, uint32_t image_flags) {
  return ElementHeader{kind,          resource_id,  {0, 0},      {}, {}, &gauge, nullptr,
                       next_elements, failure_list, image_flags, 0,  0};
}

const FailureRow no_failures[] = {{0, 0, 0}};

double ZT84_CALL switch_image(ModuleVariable*) { return switch_state; }

IconElement800 lever = icon_element_800(element(kIcon, 0x1100, nullptr, no_failures, 0x4083), variable(),
                                        &switch_image, 3, 2);
ElementHeader* const lever_list[] = {&lever.header, nullptr};

StaticImageElement800 background = static_element_800(element(kStaticImage, 0x100, lever_list, no_failures, 0x4083));
ElementHeader* const element_list[] = {&background.header, nullptr};

PanelServices& services();

// The service's result decides the new state: with 0 (the usual answer) the switch alternates.
// Other results are taken as they come; the icon shows the nearest of its two images.
int32_t ZT84_CALL toggle(Point*, uint32_t) {
  const int32_t r = services().trigger_key_event(event::marker_button, 0);
  switch_state = switch_state == 1 ? r : static_cast<int32_t>(static_cast<uint32_t>(r) + 1u);
  return 0;
}

MouseArea mouse_areas[] = {
    parent_area(0, 0, 0, 0),
    child_area(0, 0, 7, 15, kCursorHand, kMousePress, 0, &toggle),
    end_of_parent(),
    end_of_list(),
};

// The first start after load puts the lever down; later starts leave it where it is.
void ZT84_CALL gauge_service(GaugeHeader*, int32_t service_id, uint32_t) {
  if (service_id != kServiceStarted || started != 0) return;
  started = 1;
  switch_state = 0;
}

// The routines read the root afresh from the header each time.
ElementHeader* root() { return gauge.element_list[0]; }
void ZT84_CALL query() { services().query_elements(root()); }
void ZT84_CALL install(void* resource_handle) { services().install_elements(root(), resource_handle); }
void ZT84_CALL initialize() { services().initialize_elements(root()); }
void ZT84_CALL update() { services().update_elements(root()); }
void ZT84_CALL generate(uint32_t phase) { services().generate_elements(root(), phase); }
void ZT84_CALL draw() { services().plot_elements(root()); }
void ZT84_CALL kill() { services().kill_elements(root()); }

GaugeHeader gauge = {kGaugeVersion800, "zt84mrkbtn", element_list, &query, &install, &initialize, &update, &generate,
                     &draw, &kill, 0, 100, {}, mouse_areas, &gauge_service};

void ZT84_CALL module_init() {}
void ZT84_CALL module_deinit() {}

}  // namespace

// The two exports, each also under a second name for panel systems that look for that one.
extern "C" {
ZT84_EXPORT zt::ModuleLinkage Linkage = {
    zt::kLinkageModuleId, &module_init, &module_deinit, 0, 0, zt::kLinkageVersion800, {&gauge, nullptr}};
ZT84_EXPORT zt::ImportTableRecord ImportTable = {{{zt::kImportServiceTableId, nullptr}, {0, nullptr}}};
ZT84_EXPORT extern zt::ModuleLinkage _Linkage __attribute__((alias("Linkage")));
ZT84_EXPORT extern zt::ImportTableRecord _ImportTable __attribute__((alias("ImportTable")));
}

namespace {
PanelServices& services() { return *ImportTable.entries[0].table; }
}  // namespace

#if defined(_WIN32)
// The module's entry: nothing to do on any notification.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
