#pragma once

// What the gauge tests share: a host of their own with a shared state block of their own, and
// short ways to load a built module, run frames and read the state.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "panelhost/host.h"

namespace zt84test {

// The path of a built module, by deliverable name.
std::string module_path(const std::string& deliverable);
// The path of a module built for the tests only (tests/gauges/<name>).
std::string test_module_path(const std::string& name);

// Gives the running test a shared state block name of its own, so tests in parallel never share
// a block.
void use_private_block();

// One element as the gauge describes it, before its first frame.
struct ElementRow {
  const char* kind;
  uint32_t resource_id;
  int x, y;
  uint32_t image_flags;
  int depth;
};
// Expects a dump's elements to be these rows, in drawing order.
void expect_elements(const nlohmann::json& elements, std::span<const ElementRow> rows);

// One mouse area as the gauge lays it out: a parent has no mouse fields.
struct AreaRow {
  const char* type;
  int x, y, w, h;
  int cursor;
  uint32_t help_id;
  uint32_t mouse_flags = 0, event_id = 0;
  bool callback = false;
};
// Expects a dump's areas to be these rows, in order.
void expect_areas(const nlohmann::json& areas, std::span<const AreaRow> rows);

// The two branches that the lighting switch (token 10) shows: the day branch while its
// whole-number value is zero, the lit branch otherwise.
struct LightingBranches {
  std::vector<int> day, lit;  // the elements drawn only by day, only lit
  // Each branch hangs below its first element, which hides it as a subtree.
  bool subtrees = false;
  // The lighting icon and its image by day and lit; -1: none to check.
  int icon = -1, icon_day = 0, icon_lit = 0;
};
struct LightingStep {
  double lighting;
  bool lit;
};
// Expects a dump's elements to show the lit branch (lit) or the day branch, and nothing of the other.
void expect_branch(const nlohmann::json& elements, const LightingBranches& branches, bool lit);
// A gauge's own checks of the elements after a lighting step.
using LightingCheck = std::function<void(const nlohmann::json& elements, bool lit)>;

// What no simulator should send and every gauge must take, as a probe writes it: not a number,
// the infinities, values beyond every whole number and beyond most doubles, a negative one.
extern const std::vector<std::string> kHostileValues;
struct HostileInputs {
  std::vector<int32_t> tokens;   // set to each value
  std::string script = "frame";  // probe lines run after them, "$v" standing for the value
  bool finite = true;            // every number the elements show stays finite
};
// A gauge's own checks of the elements after a hostile value.
using HostileCheck = std::function<void(const nlohmann::json& elements)>;
// Expects every text a dump's elements show to fit in its string element's char_count.
void expect_texts_fit(const panelhost::Gauge& gauge, const nlohmann::json& elements);

class GaugeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  panelhost::Gauge& load(const std::string& deliverable);
  // The gauge's element (by drawing-order index) in the host's latest dump.
  nlohmann::json element(const panelhost::Gauge& gauge, int index);
  nlohmann::json dump() { return host->dump(); }
  nlohmann::json gauge_dump(const panelhost::Gauge& gauge);
  zt::Block block() { return host->block(); }

  // Runs probe lines ("var 65 100\nframe") against the host; returns the dump lines printed.
  std::string probe(const std::string& script);

  // Sets the lighting to each step's value, runs `frames` frames and expects the step's branch.
  void expect_lighting_walk(const panelhost::Gauge& gauge, const LightingBranches& branches,
                            std::span<const LightingStep> steps, const LightingCheck& also = {}, int frames = 1);
  // Killed while lit and installed again, the gauge shows the branch of the first frame's lighting,
  // lit or not, and still acts on the next change.
  void expect_lighting_after_reinstall(panelhost::Gauge& gauge, const LightingBranches& branches,
                                       const LightingCheck& also = {});
  // Runs the inputs once for each hostile value: the host finds no fault in the gauge, which keeps
  // its elements, shows finite numbers (where asked) and texts that fit their char_count.
  void expect_hostile_values_safe(const panelhost::Gauge& gauge, const HostileInputs& inputs,
                                  const HostileCheck& also = {});

  std::unique_ptr<panelhost::Host> host;
};

}  // namespace zt84test
