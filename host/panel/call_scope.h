#pragma once

// The link between a module's calls into the panel services and the host that made the call into
// the module.

#include "panelhost/host.h"
#include "zt84/services.h"

namespace panelhost {

// Makes the host the one that the modules' calls reach, and the gauge the one calling, for the
// duration of one call into a module.
class CallScope {
 public:
  CallScope(Host& host, Gauge* gauge);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Host* saved_host_;
  Gauge* saved_gauge_;
  Host& host_;
};

// The panel service table that every loaded module is given.
zt::PanelServices* panel_services();

}  // namespace panelhost
