#pragma once

// The panel host: stands in for the flight simulator's panel system. It loads gauge modules,
// lends them the panel service table, keeps the simulator variables, runs the frame loop,
// computes what every element shows, applies failures and dispatches mouse events.
//
// Where its parts live (host/, each a build target with its own include folder; docs/architecture.md):
//   loading/  reading and checking module files, bitmap decoding, HostError
//   gauge/    a loaded gauge as the host holds it: its nodes, element kinds, motions, mouse areas
//   drawing/  the renderer: change detection, the painter, raster and text, PNG and the sheet
//   stand_ins/  the second ADF receiver's controls and the engine's GPS records (what the host
//             stands in for beyond the panel system)
//   panel/    this class: the lifecycle (Host::load, kill, install, unload), the element tree,
//             the service table, simulator variables, failures, element evaluation by kind
//             (kind_table.cpp), mouse, the frame loop and the dump
//   probe/    the probe language

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "panelhost/adf2_stand_in.h"
#include "panelhost/element_kind.h"
#include "panelhost/gauge.h"
#include "panelhost/host_error.h"
#include "panelhost/picture_source.h"
#include "panelhost/gps_records.h"
#include "zt84/block.h"
#include "zt84/platform.h"
#include "zt84/records.h"
#include "zt84/services.h"
#include "zt84/tokens.h"

namespace panelhost {

// How the host keeps a token's value: the vocabulary's kinds (number, whole, text).
using VariableKind = zt::VariableKind;

// The host is what its gauges' pictures are drawn from (panelhost/picture_source.h): its gauges
// and the failures that apply to their elements. Its draw routine brings a gauge's picture up to
// date through the plot hook (the renderer's, where it is linked in).
class Host final : public PictureSource {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Loads a module and runs its query, install and initialize routines.
  Gauge& load(const std::string& path);
  void kill(Gauge& gauge);
  void install(Gauge& gauge);  // install and initialize again after a kill
  void unload(Gauge& gauge);

  // Runs n frames: update, generate and draw of every installed gauge.
  void frame(int n = 1);

  // Whether the draw routine brings each gauge's picture up to date (panelhost/render.h); on
  // unless turned off.
  void set_drawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }
  // What the draw routine draws with: the default hook when the host was made (the renderer's,
  // where it is linked in), or none.
  void set_plot_hook(PlotHook hook) { plot_hook_ = hook; }

  // A mouse event (zt::kMousePress, kMouseRepeat, kMouseMove or kMouseRelease) at a point
  // of the gauge's background; true when an area took it. A press holds the area under the point
  // for the drag that follows: its repeats, moves and release go to that area, the point relative
  // to the area's box and not clamped to it, until the release or the next press; meanwhile the
  // other gauges' areas get nothing. Without a drag, events go to the area under the point.
  bool mouse(Gauge& gauge, int x, int y, uint32_t event);
  // The gauge whose area holds the current drag, or null: a panel that hit-tests its gauges sends
  // the drag's moves and release there.
  Gauge* mouse_capture() const { return capture_.gauge; }

  void set_variable(int32_t token, double value);  // stored in the token's kind
  void set_variable_i32(int32_t token, int32_t value);
  void set_variable_text(int32_t token, const std::string& text);
  void set_clock(int64_t seconds);
  void set_failure(int32_t key, bool active);

  // A simulator variable's value as a double (whole-number tokens converted; text tokens 0).
  double variable(int32_t token) const;

  // Called for every key event that a gauge sends (through trigger_key_event or an area's
  // event_id), after the gauge's event list has it; the simulator stand-in answers through it.
  using KeyEventListener = std::function<void(uint32_t event, uint32_t value)>;
  void set_key_event_listener(KeyEventListener listener) { key_listener_ = std::move(listener); }
  void key_event(Gauge& gauge, uint32_t event, uint32_t value);

  // Parts of the host that live as long as it does, by name (the simulator stand-in that probe
  // scripts attach); destroyed before the host's other members.
  std::shared_ptr<void>& attachment(const std::string& name) { return attachments_[name]; }

  zt::Block block() const { return zt::Block(static_cast<uint8_t*>(block_mapping_.view)); }
  // The second ADF receiver and the engine's GPS records, as the host stands in for them.
  Adf2StandIn& adf2() { return adf2_; }
  GpsRecords& gps() { return gps_; }
  uint64_t frames() const { return frames_; }

  Gauge* find(const std::string& name);
  Gauge* last();
  const std::vector<std::unique_ptr<Gauge>>& gauges() const override { return gauges_; }

  // The whole observable state; key events are reported once.
  nlohmann::json dump();

  // Whether an element is drawn: not hidden, not below a subtree_hidden element, not failed out.
  bool drawn(const Gauge& gauge, const Node& node) const;
  // The strongest failure action that applies to an element (0 when none).
  int failure_action(const zt::ElementHeader& element) const override;

  // Used by the service table.
  void write_variable(zt::ModuleVariable& variable) const;
  Gauge* gauge_of_root(const zt::ElementHeader* root);
  Gauge* gauge_of_header(const zt::GaugeHeader* header);
  Gauge* calling_gauge() const { return calling_; }
  void update_elements(Gauge& gauge);
  void install_elements(Gauge& gauge, void* resource_handle);
  void register_areas(Gauge& gauge, zt::MouseArea* areas);
  void plot_elements(Gauge& gauge);

  static Host* current();
  int64_t clock() const;

 private:
  friend class CallScope;
  void run_install(Gauge& gauge);
  // A gauge whose header holds its mouse areas (version 800): laid out after install.
  void register_header_areas(Gauge& gauge);
  // A gauge started by its gauge callback (version 800): called once per install, after initialize.
  void start(Gauge& gauge);
  void check(Gauge& gauge, const char* step);
  void release(Gauge& gauge);
  const AreaLayout* mouse_target(Gauge& gauge, int x, int y, uint32_t event);
  void end_mouse_capture(const Gauge& gauge);

  struct MouseCapture {
    Gauge* gauge = nullptr;
    const zt::MouseArea* row = nullptr;
  };

  std::vector<std::unique_ptr<Gauge>> gauges_;
  std::map<int32_t, VariableKind> kinds_;
  std::map<int32_t, double> f64_;
  std::map<int32_t, int32_t> i32_;
  std::map<int32_t, std::string> text_;
  std::set<int32_t> failures_;
  int64_t clock_ = -1;
  uint64_t frames_ = 0;
  zt::platform::SharedMapping block_mapping_;
  Adf2StandIn adf2_;
  GpsRecords gps_;
  Gauge* calling_ = nullptr;
  std::string scratch_dir_;
  bool drawing_ = true;
  PlotHook plot_hook_ = default_plot_hook();
  MouseCapture capture_;
  KeyEventListener key_listener_;
  std::map<std::string, std::shared_ptr<void>> attachments_;  // last: destroyed first
};


}  // namespace panelhost
