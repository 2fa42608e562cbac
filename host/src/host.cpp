/*
 * Hosts gauge modules loaded as shared libraries. Each one is checked through its exported Linkage
 * and ImportTable, handed a table of panel services, and then driven through install, per-frame
 * update, generate and draw, mouse input, kill and release. Modules call back into the host
 * through the free service functions. These reach the Host through a process-wide pointer that
 * CallScope sets only while a module routine runs, and they find the gauge by matching a root
 * element or header pointer. Loading flattens each element tree into Nodes. install_elements binds
 * bitmaps and text buffers to those Nodes, update_elements fills in values and failure effects,
 * and dump reports them as JSON. Variables, the clock and active failures are host-wide and shared
 * by every loaded gauge.
 */
#include "panelhost/host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <unordered_set>

#include "panelhost/render.h"
#include "zt84/convert.h"
#include "zt84/resources.h"

namespace panelhost {
namespace {

// Only CallScope changes this pointer, and it restores the previous value afterwards. While it is
// null, every service function does nothing and zt84_host_clock falls back to wall-clock time.
Host* g_current = nullptr;

// These caps bound how far the host walks module-supplied records, so a corrupt record raises
// HostError instead of running on. kMaxRows caps both the needle calibration rows and the
// failure-list scan in failure_action.
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxElements = 4096;
constexpr std::size_t kMaxChildren = 1024;
constexpr int32_t kMaxChars = 4096;
constexpr int32_t kMaxImages = 4096;
constexpr uint32_t kMaxRows = 4096;

// Formats ids for error messages in upper-case hex; for example, 255 becomes "0xFF".
std::string hex(uint32_t v) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase << v;
  return s.str();
}

// Drops one trailing ".gau" from the file name, so "dir/alt.gau" gives "alt". The size test keeps
// a file named exactly ".gau" unchanged.
std::string stem_of(const std::string& path) {
  std::string file = std::filesystem::path(path).filename().string();
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".gau") == 0) file.resize(file.size() - 4);
  return file;
}

// Callers use this only after switching on element->kind, which picks the record type T.
template <typename T>
T& as(zt::ElementHeader* element) {
  return *reinterpret_cast<T*>(element);
}

// Numbers in the dump: non-finite values, which JSON cannot hold, are null.
nlohmann::json number(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

}  // namespace

// Makes the host the one that the modules' calls reach, for the duration of one call into a module.
class CallScope {
 public:
  // Saves the current host and calling gauge before replacing them, so scopes can nest and each
  // destructor puts back exactly what it found.
  CallScope(Host& host, Gauge* gauge) : saved_host_(g_current), saved_gauge_(host.calling_), host_(host) {
    g_current = &host;
    host.calling_ = gauge;
  }
  // This runs on every exit from the scope, including when a HostError is thrown after the module
  // call returns.
  ~CallScope() {
    host_.calling_ = saved_gauge_;
    g_current = saved_host_;
  }
  // Copying is disabled because two copies would each restore the saved state.
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Host* saved_host_;
  Gauge* saved_gauge_;
  Host& host_;
};

// ---- the panel service table ------------------------------------------------------------------

namespace {

// A pointer that is no loaded gauge's root returns null, so the service does nothing. It also
// records an error on the calling gauge, keeping only the first one; check() later turns that
// error into a HostError.
Gauge* gauge_for(const zt::ElementHeader* root, const char* service) {
  Host* host = Host::current();
  if (host == nullptr) return nullptr;
  Gauge* gauge = host->gauge_of_root(root);
  if (gauge == nullptr && host->calling_gauge() != nullptr && host->calling_gauge()->error.empty())
    host->calling_gauge()->error = std::string(service) + " was called with an element that is not the gauge's root";
  return gauge;
}

// Services that need no host work only append their name to the gauge's trace.
void ZT84_CALL svc_query_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "query_elements")) g->trace.push_back("query_elements");
}

void ZT84_CALL svc_install_elements(zt::ElementHeader* root, void* resource_handle) {
  if (Gauge* g = gauge_for(root, "install_elements")) {
    g->trace.push_back("install_elements");
    // The resource handle comes from the module. run_install passes g.library to install_routine.
    Host::current()->install_elements(*g, resource_handle);
  }
}

void ZT84_CALL svc_initialize_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "initialize_elements")) g->trace.push_back("initialize_elements");
}

void ZT84_CALL svc_update_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "update_elements")) Host::current()->update_elements(*g);
}

// This is only validated: a wrong root records an error, nothing is traced, and the second
// argument is ignored.
void ZT84_CALL svc_generate_elements(zt::ElementHeader* root, uint32_t) { gauge_for(root, "generate_elements"); }

void ZT84_CALL svc_plot_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "plot_elements")) Host::current()->plot_elements(*g);
}

void ZT84_CALL svc_kill_elements(zt::ElementHeader* root) {
  if (Gauge* g = gauge_for(root, "kill_elements")) g->trace.push_back("kill_elements");
}

// Unlike the element services, these look the gauge up by header. The list and size pointers are
// stored without copying; register_mouse_areas later accepts only this same list pointer.
void ZT84_CALL svc_install_mouse_areas(zt::MouseArea* areas, zt::GaugeHeader* header, zt::Point* size) {
  Host* host = Host::current();
  if (Gauge* g = host ? host->gauge_of_header(header) : nullptr) {
    g->trace.push_back("install_mouse_areas");
    g->areas = areas;
    g->area_size = size;
  }
}

// The layout and the registered flag are set by register_areas, which records an error instead of
// registering if the preconditions fail.
void ZT84_CALL svc_register_mouse_areas(zt::MouseArea* areas, zt::GaugeHeader* header) {
  Host* host = Host::current();
  if (Gauge* g = host ? host->gauge_of_header(header) : nullptr) {
    g->trace.push_back("register_mouse_areas");
    host->register_areas(*g, areas);
  }
}

// The list argument is ignored. Clearing the regions makes mouse() return false until the areas
// are registered again.
void ZT84_CALL svc_unregister_mouse_areas(zt::MouseArea*, zt::GaugeHeader* header) {
  Host* host = Host::current();
  if (Gauge* g = host ? host->gauge_of_header(header) : nullptr) {
    g->trace.push_back("unregister_mouse_areas");
    g->areas_registered = false;
    g->regions.clear();
  }
}

// The event is credited to the gauge whose routine is running. With no CallScope active, the event
// is dropped. The return value is always 0.
int32_t ZT84_CALL svc_trigger_key_event(uint32_t event_id, uint32_t value) {
  Host* host = Host::current();
  if (host != nullptr && host->calling_gauge() != nullptr) host->key_event(*host->calling_gauge(), event_id, value);
  return 0;
}

// Initialize and lookup both fill the variable from host state in the same way, through
// write_variable.
void ZT84_CALL svc_initialize_variable(zt::ModuleVariable* variable) {
  if (Host* host = Host::current(); host != nullptr && variable != nullptr) host->write_variable(*variable);
}

void ZT84_CALL svc_lookup_variable(zt::ModuleVariable* variable) {
  if (Host* host = Host::current(); host != nullptr && variable != nullptr) host->write_variable(*variable);
}

// Any service slot not set here stays zeroed by the value-initialisation of s.
zt::PanelServices make_services() {
  zt::PanelServices s{};
  s.query_elements = &svc_query_elements;
  s.install_elements = &svc_install_elements;
  s.initialize_elements = &svc_initialize_elements;
  s.update_elements = &svc_update_elements;
  s.generate_elements = &svc_generate_elements;
  s.plot_elements = &svc_plot_elements;
  s.kill_elements = &svc_kill_elements;
  s.install_mouse_areas = &svc_install_mouse_areas;
  s.register_mouse_areas = &svc_register_mouse_areas;
  s.unregister_mouse_areas = &svc_unregister_mouse_areas;
  s.trigger_key_event = &svc_trigger_key_event;
  s.initialize_variable = &svc_initialize_variable;
  s.lookup_variable = &svc_lookup_variable;
  return s;
}

// A single table is built at static initialisation and shared by all modules; load stores its
// address into each module's ImportTable.
zt::PanelServices g_services = make_services();

}  // namespace

}  // namespace panelhost

// The clock that modules read (the framework looks this symbol up in the process).
extern "C" __attribute__((visibility("default"))) int64_t zt84_host_clock() {
  // With no host inside a module call, modules get wall-clock seconds.
  panelhost::Host* host = panelhost::Host::current();
  return host != nullptr ? host->clock() : static_cast<int64_t>(std::time(nullptr));
}

namespace panelhost {

// Gives the kind a token has until one of the setters records a kind explicitly. The tokens listed
// map to i32 or text, and every other token maps to f64. The kind decides how write_variable lays
// out the value.
VariableKind default_kind(int32_t token) {
  switch (token) {
    case 43:
    case 355:
      return VariableKind::i32;
    case 19:
    case 47:
    case 56:
      return VariableKind::text;
    default:
      return VariableKind::f64;
  }
}

// Maps kind codes 0 to 6 by position; any value outside that range gives "unknown" instead of
// indexing past the array.
const char* kind_name(int32_t kind) {
  static const char* const names[] = {"static", "needle", "string", "slider", "icon", "moving", "sprite"};
  return kind >= 0 && kind <= 6 ? names[kind] : "unknown";
}

Node* Gauge::node_of(const zt::ElementHeader* element) {
  for (Node& n : nodes)
    if (n.element == element) return &n;
  return nullptr;
}

Host* Host::current() { return g_current; }

// Maps the shared block that dump() reads through block().
Host::Host() { zt::platform::open_block(block_mapping_); }

// The key listener is cleared first, so key events that modules trigger from their kill routines
// during teardown are still recorded but reach no listener. Gauges go newest first. Each pass
// removes the last gauge, either through unload or, if that throws HostError, through release, so
// the loop ends when gauges_ is empty.
Host::~Host() {
  attachments_.clear();
  key_listener_ = {};
  while (!gauges_.empty()) {
    try {
      unload(*gauges_.back());
    } catch (const HostError&) {
      release(*gauges_.back());
    }
  }
  // Only the directory is left to remove, because each private module copy is deleted right after
  // it is loaded.
  zt::platform::close_block(block_mapping_);
  if (!scratch_dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_dir_, ec);
  }
}

// A negative clock_ means no clock is set, so set_clock(-1) returns to wall-clock time.
int64_t Host::clock() const { return clock_ >= 0 ? clock_ : static_cast<int64_t>(std::time(nullptr)); }

Gauge* Host::gauge_of_root(const zt::ElementHeader* root) {
  for (auto& g : gauges_)
    if (g->root == root) return g.get();
  return nullptr;
}

Gauge* Host::gauge_of_header(const zt::GaugeHeader* header) {
  for (auto& g : gauges_)
    if (g->header == header) return g.get();
  return nullptr;
}

Gauge* Host::find(const std::string& name) {
  for (auto& g : gauges_)
    if (g->name == name) return g.get();
  return nullptr;
}

Gauge* Host::last() { return gauges_.empty() ? nullptr : gauges_.back().get(); }

// ---- loading -----------------------------------------------------------------------------------

namespace {

// Walks the element tree in drawing order, refusing trees that loop, nest absurdly deep or hold
// records that no gauge can have.
void build_nodes(Gauge& gauge) {
  // Records every element visited, so that a shared subtree or a cycle is caught on its second
  // visit.
  std::unordered_set<const zt::ElementHeader*> seen;
  struct Item {
    zt::ElementHeader* element;
    int depth;
    int parent;
  };
  // Depth-first stack seeded with the root at depth 0. The root's parent -1 is what ends the
  // ancestor walk in drawn().
  std::vector<Item> stack{{gauge.root, 0, -1}};
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    zt::ElementHeader* e = item.element;
    if (!seen.insert(e).second) throw HostError("its element tree loops (an element appears twice)");
    if (item.depth >= kMaxDepth) throw HostError("its element tree is nested more than " + std::to_string(kMaxDepth) + " deep");
    // The size is checked after the insert, so the 4097th distinct element throws.
    if (seen.size() > kMaxElements) throw HostError("its element tree has more than " + std::to_string(kMaxElements) + " elements");
    if (e->kind < zt::kStaticImage || e->kind > zt::kSprite)
      throw HostError("element " + std::to_string(gauge.nodes.size()) + " has unknown kind " + std::to_string(e->kind));
    Node node;
    node.element = e;
    node.index = static_cast<int>(gauge.nodes.size());
    node.depth = item.depth;
    node.parent = item.parent;
    std::string where = "element " + std::to_string(node.index) + " (" + kind_name(e->kind) + ")";
    switch (e->kind) {
      case zt::kString: {
        int32_t n = as<zt::StringElement>(e).char_count;
        if (n < 0 || n > kMaxChars) throw HostError(where + " has char_count " + std::to_string(n));
        // Reserves one more byte than char_count, so a terminating null always fits; char_count 8
        // gives a 9-byte buffer.
        node.text.assign(static_cast<size_t>(n) + 1, '\0');
        break;
      }
      case zt::kIcon: {
        int32_t n = as<zt::IconElement>(e).image_count;
        // At least one image is required because update_elements clamps the image index to
        // image_count - 1.
        if (n < 1 || n > kMaxImages) throw HostError(where + " has image_count " + std::to_string(n));
        break;
      }
      case zt::kNeedle: {
        auto& needle = as<zt::NeedleElement>(e);
        // A row count above zero requires a table pointer; zero rows means the needle uses plain
        // normalized degrees.
        if (needle.calibration_rows > kMaxRows || (needle.calibration_rows > 0 && needle.calibration_table == nullptr))
          throw HostError(where + " has a calibration table of " + std::to_string(needle.calibration_rows) + " rows");
        break;
      }
      default:
        break;
    }
    // A node's index equals its position in nodes. A parent is pushed before its children are
    // popped, so parent indices always point to earlier entries.
    gauge.nodes.push_back(std::move(node));
    // Counts the children up to the null terminator, with a cap, so an unterminated list fails
    // instead of running off the end.
    if (e->next_elements != nullptr) {
      std::size_t count = 0;
      while (e->next_elements[count] != nullptr) {
        if (++count > kMaxChildren) throw HostError(where + " has a child list without its terminating null");
      }
      // Children are pushed in reverse so the first child is popped next, giving pre-order drawing
      // order. For children A, B, C, the pushes are C, B, A and A is visited first.
      for (std::size_t i = count; i-- > 0;) stack.push_back({e->next_elements[i], item.depth + 1, node.index});
    }
  }
  // The root's kind is checked only after the walk, which has already confirmed that every kind is
  // in range.
  if (gauge.root->kind != zt::kStaticImage) throw HostError("its root element is not a static image");
}

// The bitmap ids an element draws with.
std::vector<uint32_t> bitmap_ids(const zt::ElementHeader* e) {
  switch (e->kind) {
    case zt::kString:
      return {};
    case zt::kIcon: {
      std::vector<uint32_t> ids;
      int32_t n = reinterpret_cast<const zt::IconElement*>(e)->image_count;
      // Icon image ids are spaced 3 apart. Resource id 0x100 with 3 images gives 0x100, 0x103 and
      // 0x106.
      for (int32_t k = 0; k < n; ++k) ids.push_back(e->resource_id + 3u * static_cast<uint32_t>(k));
      return ids;
    }
    case zt::kMovingImage:
    case zt::kSprite:
      // Moving images and sprites draw with two bitmaps: resource_id and resource_id + 3.
      return {e->resource_id, e->resource_id + 3};
    default:
      return {e->resource_id};
  }
}

}  // namespace

Gauge& Host::load(const std::string& path) {
  auto gauge = std::make_unique<Gauge>();
  gauge->name = stem_of(path);
  gauge->path = path;
  // A duplicate name is rejected before the file system is touched, since find() and dump() key
  // gauges by name.
  if (find(gauge->name) != nullptr) throw HostError(path + ": a module named " + gauge->name + " is already loaded");
  if (!std::filesystem::is_regular_file(path)) throw HostError(path + ": no such module file");

  // A bare file name gets a "./" prefix so the loader opens that exact file instead of searching
  // library paths.
  std::string open_path = path.find('/') == std::string::npos ? "./" + path : path;
  // A module that this process already has loaded would come back with its statics as they are;
  // load a private copy so that every load starts from the module's load-time state.
  if (void* existing = zt::platform::loaded_library(open_path.c_str())) {
    // The handle from the probe is released at once; only the answer to whether the library is
    // already loaded matters.
    zt::platform::free_library(existing);
    if (scratch_dir_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "panelhost-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) throw HostError(path + ": cannot make a private copy of the module");
      scratch_dir_ = pattern;
    }
    // This counter is shared by all hosts in the process. It makes repeated copies of one module
    // distinct, such as "1-alt.gau" and "2-alt.gau".
    static unsigned copies = 0;
    std::string copy = scratch_dir_ + "/" + std::to_string(++copies) + "-" + gauge->name + ".gau";
    std::error_code ec;
    std::filesystem::copy_file(path, copy, ec);
    if (ec) throw HostError(path + ": cannot make a private copy of the module: " + ec.message());
    open_path = copy;
  }
  gauge->loaded_path = open_path;
  // Clears any stale loader error so the message read below belongs to this load.
  dlerror();
  gauge->library = zt::platform::load_library(open_path.c_str());
  // The private copy is deleted as soon as it is loaded. The prefix test ensures that only files
  // inside the scratch directory are ever removed.
  if (open_path != path && open_path.rfind(scratch_dir_, 0) == 0) std::filesystem::remove(open_path);
  if (gauge->library == nullptr) {
    const char* why = dlerror();
    throw HostError(path + ": not a gauge module: " + (why ? why : "it cannot be loaded"));
  }
  Gauge& g = *gauge;
  // The gauge joins gauges_ before the checks run, so release() can find and erase it on any
  // failure below.
  gauges_.push_back(std::move(gauge));
  try {
    g.linkage = static_cast<zt::ModuleLinkage*>(zt::platform::library_symbol(g.library, "Linkage"));
    g.imports = static_cast<zt::ImportTableRecord*>(zt::platform::library_symbol(g.library, "ImportTable"));
    if (g.linkage == nullptr) throw HostError("it does not export Linkage");
    if (g.imports == nullptr) throw HostError("it does not export ImportTable");
    if (g.linkage->module_id != zt::kLinkageModuleId)
      throw HostError("its Linkage has module id " + hex(static_cast<uint32_t>(g.linkage->module_id)));
    // Slot 0 of the ImportTable must ask for the service table, because that is the slot the host
    // fills at 393.
    if (g.imports->entries[0].id != zt::kImportServiceTableId)
      throw HostError("its ImportTable does not ask for the panel service table");
    g.header = g.linkage->gauges[0];
    if (g.header == nullptr) throw HostError("its Linkage lists no gauge");
    if (g.header->version != zt::kGaugeVersion)
      throw HostError("its gauge header has unknown version " + std::to_string(g.header->version));
    if (g.header->element_list == nullptr || g.header->element_list[0] == nullptr)
      throw HostError("its gauge header has no element list");
    const zt::GaugeHeader& h = *g.header;
    if (!h.query_routine || !h.install_routine || !h.initialize_routine || !h.update_routine || !h.generate_routine ||
        !h.draw_routine || !h.kill_routine)
      throw HostError("its gauge header lacks one of the seven routines");
    // The first element list entry is the root of the tree that build_nodes walks.
    g.root = g.header->element_list[0];
    build_nodes(g);
    // The service table is handed over only after every structural check passes, and before
    // module_init so that init can already use services.
    g.imports->entries[0].table = &g_services;
    if (g.linkage->module_init) {
      CallScope scope(*this, &g);
      g.linkage->module_init();
    }
    {
      CallScope scope(*this, &g);
      g.header->query_routine();
    }
    // Turns any error that a service recorded during query into a HostError.
    check(g, "query");
    run_install(g);
  } catch (const HostError& e) {
    // release undoes whatever stage was reached: it kills the gauge if installed, runs deinit,
    // frees the library and removes the gauge from gauges_. Messages that already start with the
    // path are rethrown unchanged; others get the path prepended.
    release(g);
    std::string what = e.what();
    if (what.rfind(path + ":", 0) == 0) throw;
    throw HostError(path + ": not a usable gauge module: " + what);
  }
  return g;
}

// The error is moved out and cleared, so the next step starts clean. For example, an "install"
// failure reads "during install: bitmap 0x10 is malformed: …".
void Host::check(Gauge& gauge, const char* step) {
  if (gauge.error.empty()) return;
  std::string why = std::move(gauge.error);
  gauge.error.clear();
  throw HostError(std::string("during ") + step + ": " + why);
}

void Host::run_install(Gauge& g) {
  {
    CallScope scope(*this, &g);
    g.header->install_routine(g.library);
  }
  // installed is set before the check so that a failing install still gets kill_routine: install()
  // calls kill, and load's release does too.
  g.installed = true;
  check(g, "install");
  {
    CallScope scope(*this, &g);
    g.header->initialize_routine();
  }
  check(g, "initialize");
}

// This re-installs a gauge after kill(). On failure, kill returns it to the uninstalled state and
// the message gets the gauge path prepended.
void Host::install(Gauge& g) {
  if (g.installed) throw HostError(g.name + " is installed already");
  try {
    run_install(g);
  } catch (const HostError& e) {
    kill(g);
    throw HostError(g.path + ": " + e.what());
  }
}

// Does nothing for a gauge that is not installed. Otherwise it clears the mouse regions and any
// pending error, so a later install starts fresh.
void Host::kill(Gauge& g) {
  if (!g.installed) return;
  {
    CallScope scope(*this, &g);
    g.header->kill_routine();
  }
  g.installed = false;
  g.areas_registered = false;
  g.regions.clear();
  g.error.clear();
}

void Host::release(Gauge& g) {
  if (g.installed) kill(g);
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

// ---- elements ----------------------------------------------------------------------------------

void Host::install_elements(Gauge& g, void* resource_handle) {
  invalidate(g);
  // Bitmaps are looked up through the resource directory symbol in whatever library the module's
  // handle names.
  const auto* directory =
      static_cast<const zt::ResourceDirectory*>(zt::platform::library_symbol(resource_handle, zt::kResourceDirectorySymbol));
  if (directory == nullptr) {
    if (g.error.empty()) g.error = "the resource handle leads to no bitmaps";
    return;
  }
  // Decodes each bitmap id at most once per gauge and caches it in g.bitmaps. An id that is absent
  // from the directory returns null; a DIB that fails to decode becomes a HostError naming the id.
  auto find_bitmap = [&](uint32_t id) -> const Image* {
    auto it = g.bitmaps.find(id);
    if (it != g.bitmaps.end()) return &it->second;
    for (uint32_t i = 0; i < directory->count; ++i) {
      const zt::BitmapResource& r = directory->entries[i];
      if (r.id != id) continue;
      try {
        return &g.bitmaps.emplace(id, decode_dib(r.dib, r.size)).first->second;
      } catch (const std::exception& e) {
        throw HostError("bitmap " + hex(id) + " is malformed: " + e.what());
      }
    }
    return nullptr;
  };
  try {
    for (Node& node : g.nodes) {
      zt::ElementHeader* e = node.element;
      // Resets the per-node state so the first update after install sets values and angles
      // directly, without freezing or rate limiting.
      node.bitmaps.clear();
      node.updated = false;
      node.has_angle = false;
      for (uint32_t id : bitmap_ids(e)) {
        const Image* image = find_bitmap(id);
        if (image == nullptr)
          throw HostError("element " + std::to_string(node.index) + " (" + kind_name(e->kind) + ") needs bitmap " + hex(id) +
                          ", which the module does not carry");
        node.bitmaps.push_back(image);
      }
      if (e->kind == zt::kStaticImage) {
        // The image record is sized from the first bitmap. The element keeps a pointer into this
        // node, which stays valid only while nodes is not resized.
        node.image_record = ImageRecord{e->resource_id, node.bitmaps[0]->width, node.bitmaps[0]->height};
        as<zt::StaticImageElement>(e).image = &node.image_record;
      } else if (e->kind == zt::kString) {
        // Each install starts the text buffer empty and points the element's text at the
        // host-owned buffer.
        std::fill(node.text.begin(), node.text.end(), '\0');
        as<zt::StringElement>(e).text = node.text.data();
      }
    }
  } catch (const HostError& e) {
    // Stops at the first failing node and keeps only the first error; run_install's check then
    // raises it.
    if (g.error.empty()) g.error = e.what();
  }
}

// The event is kept for the next dump() and also passed to the listener, if one is set.
void Host::key_event(Gauge& gauge, uint32_t event, uint32_t value) {
  gauge.events.emplace_back(event, value);
  if (key_listener_) key_listener_(event, value);
}

// Unset tokens read as 0.0, and text-kind tokens always read as 0.0.
double Host::variable(int32_t token) const {
  auto k = kinds_.find(token);
  VariableKind kind = k != kinds_.end() ? k->second : default_kind(token);
  if (kind == VariableKind::f64) {
    auto it = f64_.find(token);
    return it != f64_.end() ? it->second : 0.0;
  }
  if (kind == VariableKind::i32) {
    auto it = i32_.find(token);
    return it != i32_.end() ? it->second : 0.0;
  }
  return 0.0;
}

void Host::write_variable(zt::ModuleVariable& variable) const {
  int32_t token = variable.token;
  // A variable with token 0 is left untouched.
  if (token == 0) return;
  auto k = kinds_.find(token);
  VariableKind kind = k != kinds_.end() ? k->second : default_kind(token);
  switch (kind) {
    case VariableKind::f64: {
      auto it = f64_.find(token);
      variable.value = it != f64_.end() ? it->second : 0.0;
      break;
    }
    case VariableKind::i32: {
      auto it = i32_.find(token);
      int32_t v = it != i32_.end() ? it->second : 0;
      // Zeroes the whole value before copying the 4-byte integer into its start, so the remaining
      // bytes are always zero.
      std::memset(&variable.value, 0, sizeof variable.value);
      std::memcpy(&variable.value, &v, sizeof v);
      break;
    }
    case VariableKind::text: {
      static const char empty[] = "";
      auto it = text_.find(token);
      // The pointer refers to the stored string in text_, which stays valid until that token's
      // text is set again.
      const char* p = it != text_.end() ? it->second.c_str() : empty;
      std::memset(&variable.value, 0, sizeof variable.value);
      std::memcpy(&variable.value, &p, sizeof p);
      break;
    }
  }
}

// Returns the highest action from 1 to 3 among rows whose failure key is active. The list ends at
// key 0 or after kMaxRows rows. For rows {5→1, 7→2} with both 5 and 7 active, the result is 2; an
// action of 4 is ignored.
int Host::failure_action(const zt::ElementHeader& element) const {
  if (element.failure_list == nullptr || failures_.empty()) return 0;
  int action = 0;
  for (std::size_t i = 0; i < kMaxRows && element.failure_list[i].failure_key != 0; ++i) {
    const zt::FailureRow& row = element.failure_list[i];
    if (failures_.count(row.failure_key) != 0 && row.failure_action > action && row.failure_action <= 3)
      action = row.failure_action;
  }
  return action;
}

namespace {

// With no callback, the raw variable value is shown.
double run_callback(zt::ElementCallback callback, zt::ModuleVariable& variable) {
  return callback != nullptr ? callback(&variable) : variable.value;
}

}  // namespace

void Host::update_elements(Gauge& g) {
  ++g.updates;
  for (Node& node : g.nodes) {
    zt::ElementHeader* e = node.element;
    int action = failure_action(*e);
    // Action 1 freezes a node only after its first update, so the node still gets an initial
    // value; action 2 forces the shown value to 0.
    bool frozen = action == 1 && node.updated;
    bool zeroed = action == 2;
    // Writes the host value into the source, runs the callback, applies zeroing, then stores the
    // result unless the node is frozen.
    auto motion = [&](zt::ModuleVariable& source, zt::ElementCallback callback, double& shown) {
      write_variable(source);
      double v = run_callback(callback, source);
      if (zeroed) v = 0.0;
      if (!frozen) shown = v;
    };
    switch (e->kind) {
      case zt::kStaticImage:
        break;
      case zt::kNeedle: {
        auto& needle = as<zt::NeedleElement>(e);
        motion(needle.source, needle.callback, node.value);
        double target = needle.calibration_rows > 0
                            ? calibrated_angle(needle.calibration_table, needle.calibration_rows, e->position, node.value)
                            : normalize_degrees(node.value);
        // After the first update, the needle moves from its previous angle toward the target at
        // most by rate_limit.
        node.angle = node.has_angle ? rate_limited(node.angle, target, needle.rate_limit) : target;
        node.has_angle = true;
        break;
      }
      case zt::kIcon: {
        auto& icon = as<zt::IconElement>(e);
        motion(icon.source, icon.callback, node.value);
        // Truncates, then clamps to the image range. With 4 images, 2.7 gives 2, -1 gives 0 and 9
        // gives 3.
        node.image = std::clamp(zt::trunc_i32(node.value), 0, icon.image_count - 1);
        break;
      }
      case zt::kSlider: {
        auto& slider = as<zt::SliderElement>(e);
        motion(slider.source_x, slider.callback_x, node.x);
        motion(slider.source_y, slider.callback_y, node.y);
        break;
      }
      case zt::kMovingImage: {
        auto& moving = as<zt::MovingImageElement>(e);
        motion(moving.source_x, moving.callback_x, node.x);
        motion(moving.source_y, moving.callback_y, node.y);
        // The bounds may come in either order, so min 10 and max 0 clamp to [0, 10]; NaN goes to
        // the lower bound.
        auto limit = [](double v, double a, double b) {
          double lo = std::min(a, b), hi = std::max(a, b);
          return std::isnan(v) ? lo : std::clamp(v, lo, hi);
        };
        node.x = limit(node.x, moving.min_x, moving.max_x);
        node.y = limit(node.y, moving.min_y, moving.max_y);
        break;
      }
      case zt::kSprite: {
        auto& sprite = as<zt::SpriteElement>(e);
        motion(sprite.source_x, sprite.callback_x, node.x);
        motion(sprite.source_y, sprite.callback_y, node.y);
        motion(sprite.source_angle, sprite.callback_angle, node.angle);
        break;
      }
      case zt::kString: {
        auto& string = as<zt::StringElement>(e);
        write_variable(string.sources[0]);
        // A frozen string keeps the text it had before the callback ran, even though the callback
        // writes into the buffer.
        std::vector<char> kept;
        if (frozen) kept = node.text;
        double v = string.sources[0].value;
        if (string.string_callback != nullptr) {
          string.text = node.text.data();
          v = string.string_callback(string.sources[0].value);
        }
        // Forces a terminator in the last byte in case the callback filled the whole buffer.
        node.text.back() = '\0';
        if (frozen) node.text = kept;
        if (zeroed) v = 0.0;
        if (!frozen) node.value = v;
        // The element is pointed back at the host buffer in case the callback replaced it.
        string.text = node.text.data();
        break;
      }
    }
    node.updated = true;
  }
}

void Host::plot_elements(Gauge& g) {
  // The plot service draws only while drawing_ is set; otherwise the call is accepted and ignored.
  if (drawing_) plot(*this, g);
}

bool Host::drawn(const Gauge& g, const Node& node) const {
  const zt::ElementHeader* e = node.element;
  // The element is hidden by its own hidden flag, by failure action 3, or by a subtree-hidden flag
  // on itself or any ancestor. The walk follows parent indices until it reaches -1.
  if ((e->image_flags & zt::kImageHidden) != 0 || failure_action(*e) == 3) return false;
  for (int i = node.index; i >= 0; i = g.nodes[static_cast<size_t>(i)].parent)
    if ((g.nodes[static_cast<size_t>(i)].element->image_flags & zt::kImageSubtreeHidden) != 0) return false;
  return true;
}

// ---- frames, input, state ----------------------------------------------------------------------

void Host::frame(int n) {
  for (int i = 0; i < n; ++i) {
    // Each frame runs update, generate and draw on every installed gauge in load order, each
    // inside its own CallScope.
    for (std::size_t k = 0; k < gauges_.size(); ++k) {
      Gauge& g = *gauges_[k];
      if (!g.installed) continue;
      CallScope scope(*this, &g);
      g.header->update_routine();
      g.header->generate_routine(0);
      g.header->draw_routine();
    }
    ++frames_;
  }
}

void Host::register_areas(Gauge& g, zt::MouseArea* areas) {
  // Registration requires that install_mouse_areas stored this same list pointer first; otherwise
  // an error is recorded and nothing is registered.
  if (g.area_size == nullptr || areas != g.areas) {
    if (g.error.empty()) g.error = "register_mouse_areas was called without install_mouse_areas for its list";
    return;
  }
  try {
    g.regions = layout_areas(areas, *g.area_size);
    g.areas_registered = true;
  } catch (const std::exception& e) {
    if (g.error.empty()) g.error = e.what();
  }
}

bool Host::mouse(Gauge& g, int x, int y, uint32_t event) {
  if (!g.installed || !g.areas_registered) return false;
  const AreaLayout* child = child_at(g.regions, x, y);
  // Only a child region whose flags include the event bits counts as a hit.
  if (child == nullptr || (child->row->mouse_flags & event) == 0) return false;
  // A non-zero event id takes precedence over the callback. The callback gets the point relative
  // to the box: a click at (50, 40) on a box at (30, 30) passes (20, 10).
  if (child->row->event_id != 0) {
    key_event(g, child->row->event_id, 0);
  } else if (child->row->mouse_callback != nullptr) {
    zt::Point point{x - child->box.x, y - child->box.y};
    CallScope scope(*this, &g);
    child->row->mouse_callback(&point, event);
  }
  // A matching region reports true even when it has neither an event id nor a callback.
  return true;
}

void Host::set_variable(int32_t token, double value) {
  auto k = kinds_.find(token);
  VariableKind kind = k != kinds_.end() ? k->second : default_kind(token);
  // A token of i32 kind is truncated to an integer. Any other token, including one of text kind,
  // becomes f64 from then on.
  if (kind == VariableKind::i32) {
    set_variable_i32(token, zt::trunc_i32(value));
  } else {
    kinds_[token] = VariableKind::f64;
    f64_[token] = value;
  }
}

void Host::set_variable_i32(int32_t token, int32_t value) {
  kinds_[token] = VariableKind::i32;
  i32_[token] = value;
}

void Host::set_variable_text(int32_t token, const std::string& text) {
  kinds_[token] = VariableKind::text;
  text_[token] = text;
}

void Host::set_clock(int64_t seconds) { clock_ = seconds; }

void Host::set_failure(int32_t key, bool active) {
  if (active) failures_.insert(key);
  else failures_.erase(key);
}

// ---- the dump ----------------------------------------------------------------------------------

nlohmann::json Host::dump() {
  using nlohmann::json;
  json gauges = json::array();
  for (auto& gp : gauges_) {
    Gauge& g = *gp;
    json elements = json::array();
    for (const Node& node : g.nodes) {
      const zt::ElementHeader* e = node.element;
      json el = {{"index", node.index},
                 {"depth", node.depth},
                 {"kind", kind_name(e->kind)},
                 {"resource_id", e->resource_id},
                 {"position", {e->position.x, e->position.y}},
                 {"image_flags", e->image_flags},
                 {"drawn", drawn(g, node)}};
      switch (e->kind) {
        case zt::kNeedle:
          el["value"] = number(node.value);
          el["angle"] = number(node.angle);
          break;
        case zt::kIcon:
          el["value"] = number(node.value);
          el["image"] = node.image;
          break;
        case zt::kSlider:
        case zt::kMovingImage:
          el["x"] = number(node.x);
          el["y"] = number(node.y);
          break;
        case zt::kSprite:
          el["x"] = number(node.x);
          el["y"] = number(node.y);
          el["angle"] = number(node.angle);
          break;
        case zt::kString: {
          const auto* s = reinterpret_cast<const zt::StringElement*>(e);
          el["value"] = number(node.value);
          // The text is reported up to its first null.
          el["text"] = std::string(node.text.data());
          el["text_colour"] = s->text_colour;
          break;
        }
        default:
          break;
      }
      elements.push_back(std::move(el));
    }
    json events = json::array();
    for (auto& [id, value] : g.events) events.push_back({id, value});
    // Events are consumed, so each dump reports only the events raised since the previous dump.
    g.events.clear();
    json areas = json::array();
    for (const AreaLayout& a : g.regions) {
      json area = {{"type", a.row->area_type == zt::kAreaParent ? "parent" : "child"},
                   {"box", {a.box.x, a.box.y, a.box.w, a.box.h}},
                   {"cursor", a.row->cursor},
                   {"help_id", a.row->help_id}};
      // Only child regions carry mouse flags, an event id and a callback.
      if (a.row->area_type == zt::kAreaChild) {
        area["mouse_flags"] = a.row->mouse_flags;
        area["event_id"] = a.row->event_id;
        area["callback"] = a.row->mouse_callback != nullptr;
      }
      areas.push_back(std::move(area));
    }
    gauges.push_back({{"module", g.name},
                      {"title", g.header->title != nullptr ? g.header->title : ""},
                      {"version", g.header->version},
                      {"nominal_width", g.header->nominal_width},
                      {"installed", g.installed},
                      {"size", {g.width(), g.height()}},
                      {"elements", std::move(elements)},
                      {"areas", std::move(areas)},
                      {"events", std::move(events)}});
  }
  json block_json = json::object();
  zt::Block b = block();
  // Each block field is read according to its type in kBlockFields. Addresses are reported as
  // unsigned 32-bit values, u8 fields with a count above 1 become arrays, and text stops at the
  // first null or after count bytes.
  for (const zt::FieldInfo& f : zt::kBlockFields) {
    switch (f.type) {
      case zt::FieldType::i32:
        block_json[f.name] = b.at<int32_t>(f.offset);
        break;
      case zt::FieldType::address:
        block_json[f.name] = b.at<uint32_t>(f.offset);
        break;
      case zt::FieldType::f64:
        block_json[f.name] = number(b.at<double>(f.offset));
        break;
      case zt::FieldType::u8:
        if (f.count == 1) {
          block_json[f.name] = b.at<uint8_t>(f.offset);
        } else {
          json bytes = json::array();
          for (std::size_t i = 0; i < f.count; ++i) bytes.push_back(b.at<uint8_t>(f.offset + i));
          block_json[f.name] = std::move(bytes);
        }
        break;
      case zt::FieldType::text: {
        std::string text;
        for (std::size_t i = 0; i < f.count; ++i) {
          char c = b.at<char>(f.offset + i);
          if (c == '\0') break;
          text.push_back(c);
        }
        block_json[f.name] = text;
        break;
      }
    }
  }
  return json{{"frame", frames_}, {"gauges", std::move(gauges)}, {"block", std::move(block_json)}};
}

}  // namespace panelhost
