// The panel service table: what the modules call, routed to the host and gauge of the current call.

#include <ctime>
#include <string>

#include "call_scope.h"
#include "panelhost/activity.h"
#include "zt84/callconv.h"

namespace panelhost {
namespace {

// Holds the host whose call into a module is in progress; the service functions take no host
// argument and find it here.
Host* g_current = nullptr;

}  // namespace

// The previous host and calling gauge are saved so that nested scopes put back the outer call's
// state when they end. A null gauge enters with an empty name.
CallScope::CallScope(Host& host, Gauge* gauge) : saved_host_(g_current), saved_gauge_(host.calling_), host_(host) {
  g_current = &host;
  host.calling_ = gauge;
  enter_module(gauge != nullptr ? std::string_view(gauge->name) : std::string_view());
}

CallScope::~CallScope() {
  // Undoes the constructor's steps in reverse order.
  leave_module();
  host_.calling_ = saved_gauge_;
  g_current = saved_host_;
}

Host* Host::current() { return g_current; }

namespace {

void note(Gauge& g, const char* service) { g.note(service); }

Gauge* gauge_for(const zt::ElementHeader* root, const char* service) {
  Host* host = Host::current();
  if (host == nullptr) return nullptr;
  // Outside any host call this gives null. A root that belongs to no gauge records an error on the
  // calling gauge, and only when it has none yet, so the first error is kept.
  Gauge* gauge = host->gauge_of_root(root);
  if (gauge == nullptr && host->calling_gauge() != nullptr && host->calling_gauge()->error.empty())
    host->calling_gauge()->error = std::string(service) + " was called with an element that is not the gauge's root";
  return gauge;
}

// Unlike the root lookup, an unknown header records no error.
Gauge* gauge_for(const zt::GaugeHeader* header) {
  Host* host = Host::current();
  return host != nullptr ? host->gauge_of_header(header) : nullptr;
}

void ZT84_CALL svc_query_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "query_elements")) note(*g, "query_elements");
}

void ZT84_CALL svc_install_elements(zt::ElementHeader* root, void* resource_handle) {
  if (Gauge* g = gauge_for(root, "install_elements")) {
    note(*g, "install_elements");
    Host::current()->install_elements(*g, resource_handle);
  }
}

void ZT84_CALL svc_initialize_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "initialize_elements")) note(*g, "initialize_elements");
}

void ZT84_CALL svc_update_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "update_elements")) Host::current()->update_elements(*g);
}

// The gauge is looked up only for the root check; nothing else is done.
void ZT84_CALL svc_generate_elements(zt::ElementHeader* root, uint32_t) { gauge_for(root, "generate_elements"); }

void ZT84_CALL svc_plot_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "plot_elements")) Host::current()->plot_elements(*g);
}

void ZT84_CALL svc_kill_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "kill_elements")) note(*g, "kill_elements");
}

// Mouse areas are laid out on the background, so they need its image installed and its size.
bool background_installed(const Gauge& g) {
  const auto* root = reinterpret_cast<const zt::StaticImageElement*>(g.root);
  // nodes is tested before root->image is read, and the short-circuit keeps an empty gauge from
  // being read through its root.
  return !g.nodes.empty() && !g.nodes[0].bitmaps.empty() && root->image == &g.nodes[0].image_record;
}

void ZT84_CALL svc_install_mouse_areas(zt::MouseArea* areas, zt::GaugeHeader* header, zt::Point* size) {
  if (Gauge* g = gauge_for(header)) {
    note(*g, "install_mouse_areas");
    // Both are cleared first, so a failed install leaves no earlier list behind and register_areas
    // refuses it, since it needs area_size.
    g->areas = nullptr;
    g->area_size = nullptr;
    if (size == nullptr || !background_installed(*g)) {
      if (g->error.empty())
        g->error = size == nullptr ? "install_mouse_areas was called without the background's size"
                                   : "install_mouse_areas was called before the background image was installed";
      return;
    }
    // The module's own pointers are kept; register_mouse_areas must later pass this same list.
    g->areas = areas;
    g->area_size = size;
  }
}

void ZT84_CALL svc_register_mouse_areas(zt::MouseArea* areas, zt::GaugeHeader* header) {
  if (Gauge* g = gauge_for(header)) {
    note(*g, "register_mouse_areas");
    Host::current()->register_areas(*g, areas);
  }
}

void ZT84_CALL svc_unregister_mouse_areas(zt::MouseArea*, zt::GaugeHeader* header) {
  if (Gauge* g = gauge_for(header)) {
    note(*g, "unregister_mouse_areas");
    // The list argument is ignored: every registered area of the gauge is dropped.
    g->areas_registered = false;
    g->regions.clear();
  }
}

int32_t ZT84_CALL svc_trigger_key_event(uint32_t event_id, uint32_t value) {
  Host* host = Host::current();
  // The event is credited to the gauge whose call is running; outside a call it is dropped. 0 is
  // returned either way.
  if (host != nullptr && host->calling_gauge() != nullptr) host->key_event(*host->calling_gauge(), event_id, value);
  return 0;
}

void ZT84_CALL svc_initialize_variable(zt::ModuleVariable* variable) {
  // Initializing and looking up a variable both copy the host's current value into the module's
  // variable.
  if (Host* host = Host::current(); host != nullptr && variable != nullptr) host->write_variable(*variable);
}

void ZT84_CALL svc_lookup_variable(zt::ModuleVariable* variable) {
  if (Host* host = Host::current(); host != nullptr && variable != nullptr) host->write_variable(*variable);
}

zt::PanelServices make_services() {
  zt::PanelServices s{};
// Each service named in ZT84_SERVICES is bound to svc_<name>; s{} zero-fills any slot the list
// does not name.
#define ZT84_HOST_SERVICE(name, slot) s.name = &svc_##name;
  ZT84_SERVICES(ZT84_HOST_SERVICE)
#undef ZT84_HOST_SERVICE
  return s;
}

// Built once during static initialization; every panel_services call returns this same table.
zt::PanelServices g_services = make_services();

}  // namespace

zt::PanelServices* panel_services() { return &g_services; }

}  // namespace panelhost

// The clock that modules read (the framework looks this symbol up in the process).
extern "C" ZT84_EXPORT int64_t zt84_host_clock() {
  panelhost::Host* host = panelhost::Host::current();
  // Outside any host call, modules read the wall clock in seconds instead.
  return host != nullptr ? host->clock() : static_cast<int64_t>(std::time(nullptr));
}
