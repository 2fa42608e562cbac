#pragma once

// What the gauge tests share: a host of their own with a shared state block of their own, and
// short ways to load a built module, run frames and read the state.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "panelhost/host.h"

namespace zt84test {

// The path of a built module, by deliverable name.
std::string module_path(const std::string& deliverable);
// The path of a module built for the tests only (tests/gauges/<name>).
std::string test_module_path(const std::string& name);

// Gives the running test a shared state block name of its own, so tests in parallel never share
// a block.
void use_private_block();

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

  std::unique_ptr<panelhost::Host> host;
};

}  // namespace zt84test
