// Loading a module and running its lifecycle: load (query, install, initialize), kill, install
// again, unload.

#include <filesystem>

#include "element_tree.h"
#include "panelhost/activity.h"
#include "panelhost/host_error.h"
#include "panelhost/loading.h"
#include "call_scope.h"
#include "panelhost/kind_table.h"
#include "zt84/limits.h"
#include "zt84/records800.h"

namespace panelhost {
namespace {

// Finds the module's Linkage and ImportTable and its gauge header, refusing any that is not well
// formed.
void read_exports(Gauge& g) {
  // Both symbols are looked up by name in the loaded library. A missing export gives null and is
  // refused just below.
  g.linkage = static_cast<zt::ModuleLinkage*>(zt::platform::library_symbol(g.library, "Linkage"));
  g.imports = static_cast<zt::ImportTableRecord*>(zt::platform::library_symbol(g.library, "ImportTable"));
  if (g.linkage == nullptr) throw HostError("it does not export Linkage");
  if (g.imports == nullptr) throw HostError("it does not export ImportTable");
  // Every pointer of the records is checked against the module's memory before it is followed.
  g.image = ModuleImage(g.linkage);
  const ModuleImage& image = g.image;
  // The Linkage and ImportTable must lie in the module before any field of theirs, such as
  // module_id, is read.
  if (!image.holds(g.linkage, sizeof *g.linkage)) throw HostError("its Linkage does not lie within the module");
  if (!image.holds(g.imports, sizeof *g.imports)) throw HostError("its ImportTable does not lie within the module");
  if (g.linkage->module_id != zt::kLinkageModuleId)
    throw HostError("its Linkage has module id " + hex(static_cast<uint32_t>(g.linkage->module_id)));
  // The first import entry must ask for the service table, because load writes the table into that
  // entry.
  if (g.imports->entries[0].id != zt::kImportServiceTableId)
    throw HostError("its ImportTable does not ask for the panel service table");
  // Module init and deinit are optional, but any that is given must be the module's code.
  for (auto* routine : {g.linkage->module_init, g.linkage->module_deinit})
    if (routine != nullptr && !image.runs(reinterpret_cast<const void*>(routine)))
      throw HostError("its Linkage names a routine outside the module's code");
  // Only the first gauge that the Linkage lists is used.
  g.header = g.linkage->gauges[0];
  if (g.header == nullptr) throw HostError("its Linkage lists no gauge");
  if (!image.holds(g.header, sizeof *g.header)) throw HostError("its gauge header does not lie within the module");
  // The header's version picks the layout that decides the element kinds, their record sizes and
  // the version-800 steps.
  g.layout = header_layout(g.header->version);
  if (g.layout == nullptr) throw HostError("its gauge header has unknown version " + std::to_string(g.header->version));
  const zt::GaugeHeader& h = *g.header;
  // A title is optional, but one that is given must end within 256 characters inside the module.
  if (h.title != nullptr && !image.text_length(h.title, 256))
    throw HostError("its title does not lie within the module or is not terminated within 256 characters");
  // The list pointer, its first slot and the root element in that slot are all required. The root
  // becomes g.root.
  if (h.element_list == nullptr || !image.holds(h.element_list, sizeof(void*)) || h.element_list[0] == nullptr)
    throw HostError("its gauge header has no element list");
  if (!h.query_routine || !h.install_routine || !h.initialize_routine || !h.update_routine || !h.generate_routine ||
      !h.draw_routine || !h.kill_routine)
    throw HostError("its gauge header lacks one of the seven routines");
  // The nominal width must be between 1 and kNominalWidth.
  if (h.nominal_width < 1 || h.nominal_width > zt::limit::kNominalWidth)
    throw HostError("its nominal width " + std::to_string(h.nominal_width) + " is out of range (1 to " +
                    std::to_string(zt::limit::kNominalWidth) + ")");
  for (const void* routine :
       {reinterpret_cast<const void*>(h.query_routine), reinterpret_cast<const void*>(h.install_routine),
        reinterpret_cast<const void*>(h.initialize_routine), reinterpret_cast<const void*>(h.update_routine),
        reinterpret_cast<const void*>(h.generate_routine), reinterpret_cast<const void*>(h.draw_routine),
        reinterpret_cast<const void*>(h.kill_routine)})
    if (!image.runs(routine)) throw HostError("its gauge header names a routine outside the module's code");
  // The gauge callback is checked only for layouts that call it through start.
  if (g.layout->started_by_callback && h.gauge_callback != nullptr &&
      !image.runs(reinterpret_cast<const void*>(h.gauge_callback)))
    throw HostError("its gauge header names a gauge callback outside the module's code");
  g.root = g.header->element_list[0];
}

}  // namespace

Gauge& Host::load(const std::string& path) {
  ActivityScope activity("loading " + path);
  auto gauge = std::make_unique<Gauge>();
  gauge->name = module_name(path);
  gauge->path = path;
  gauge->events.reserve(Gauge::kEventLimit);
  // A name already loaded is refused before the file is checked or copied.
  if (find(gauge->name) != nullptr) throw HostError(path + ": a module named " + gauge->name + " is already loaded");
  check_module_file(path);

  // A module that this process already has loaded would come back with its statics as they are;
  // load a private copy so that every load starts from the module's load-time state.
  const OpenPath open = path_to_open(path, gauge->name, scratch_dir_);
  gauge->loaded_path = open.path;
  // Loading runs the module's load-time code: a call into the module, for the watchdog.
  enter_module(gauge->name);
  gauge->library = zt::platform::load_library(open.path.c_str());
  leave_module();
  // The loader's error text is captured before the private copy is removed, and the copy is
  // removed whether or not the load succeeded.
  std::string why = gauge->library == nullptr ? zt::platform::library_error() : "";
  remove_private_copy(open);
  if (gauge->library == nullptr) throw HostError(path + ": not a gauge module: " + why);
  Gauge& g = *gauge;
  // The gauge is owned by gauges_ from here on, so release can find and erase it if any step below
  // fails. g stays valid because the Gauge lives behind a unique_ptr.
  gauges_.push_back(std::move(gauge));
  try {
    read_exports(g);
    build_element_tree(g);
    // The service table is handed over before module init, the first module routine to run after
    // loading.
    g.imports->entries[0].table = panel_services();
    if (g.linkage->module_init) {
      CallScope scope(*this, &g);
      g.linkage->module_init();
    }
    {
      CallScope scope(*this, &g);
      g.header->query_routine();
    }
    // Errors that services record on the gauge during a routine become a HostError through check
    // after the routine returns.
    check(g, "query");
    run_install(g);
  } catch (const HostError& e) {
    // release undoes everything done so far: kill if installed, deinit, free the library and erase
    // the gauge. A message already prefixed with the path is rethrown as is. Others become, for
    // example, "path: not a usable gauge module: its Linkage lists no gauge".
    release(g);
    std::string what = e.what();
    if (what.rfind(path + ":", 0) == 0) throw;
    throw HostError(path + ": not a usable gauge module: " + what);
  }
  return g;
}

void Host::check(Gauge& gauge, const char* step) {
  if (gauge.error.empty()) return;
  // The error is moved out and cleared, so it is reported once and the next step starts with none.
  std::string why = std::move(gauge.error);
  gauge.error.clear();
  throw HostError(std::string("during ") + step + ": " + why);
}

void Host::run_install(Gauge& g) {
  {
    CallScope scope(*this, &g);
    g.header->install_routine(g.library);
  }
  // installed is set before any check, so a failure from here on still runs kill_routine through
  // kill or release.
  g.installed = true;
  check(g, "install");
  // The first install check catches errors from the install routine; the second catches errors
  // from laying out the header's areas.
  if (g.layout->areas_in_header) register_header_areas(g);
  check(g, "install");
  {
    CallScope scope(*this, &g);
    g.header->initialize_routine();
  }
  check(g, "initialize");
  if (g.layout->started_by_callback) start(g);
  check(g, "start");
}

void Host::start(Gauge& g) {
  // With no gauge callback there is nothing to start. Otherwise the call is noted on the gauge,
  // then made with kServiceStarted.
  if (g.header->gauge_callback == nullptr) return;
  g.note("gauge_callback " + std::to_string(zt::kServiceStarted));
  CallScope scope(*this, &g);
  g.header->gauge_callback(g.header, zt::kServiceStarted, 0);
}

void Host::install(Gauge& g) {
  // A failed reinstall is undone with kill. The gauge stays loaded and its message gains the
  // module's path.
  if (g.installed) throw HostError(g.name + " is installed already");
  try {
    run_install(g);
  } catch (const HostError& e) {
    kill(g);
    throw HostError(g.path + ": " + e.what());
  }
}

void Host::kill(Gauge& g) {
  // Killing a gauge that is not installed does nothing.
  if (!g.installed) return;
  {
    CallScope scope(*this, &g);
    g.header->kill_routine();
  }
  g.installed = false;
  // The areas go with the gauge, whether it registered them itself or its header holds them.
  g.areas_registered = false;
  g.regions.clear();
  end_mouse_capture(g);
  // A pending error is dropped so that the next install starts clean.
  g.error.clear();
}

void Host::release(Gauge& g) {
  // Erasing the gauge at the end destroys it, so g must not be used after release or unload.
  if (g.installed) kill(g);
  end_mouse_capture(g);
  if (g.linkage != nullptr && g.linkage->module_deinit) {
    CallScope scope(*this, &g);
    g.linkage->module_deinit();
  }
  if (g.library != nullptr) zt::platform::free_library(g.library);
  for (auto it = gauges_.begin(); it != gauges_.end(); ++it) {
    if (it->get() == &g) {
      gauges_.erase(it);
      break;
    }
  }
}

void Host::unload(Gauge& g) { release(g); }

}  // namespace panelhost
