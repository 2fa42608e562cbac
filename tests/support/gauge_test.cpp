#include "gauge_test.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "panelhost/probe.h"
#include "panelhost/scenario.h"

namespace zt84test {

std::string module_path(const std::string& deliverable) { return std::string(ZT84_MODULE_DIR) + "/" + deliverable + ".gau"; }

std::string test_module_path(const std::string& name) {
  return std::string(ZT84_TEST_MODULE_DIR) + "/" + name + ".gau";
}

void use_private_block() {
  static int counter = 0;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "zt84test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  if (info != nullptr) {
    for (char c : std::string(info->name()).substr(0, 40))
      name.push_back((std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_');
  }
  setenv("ZT84_BLOCK_NAME", name.c_str(), 1);
}

void GaugeTest::SetUp() {
  use_private_block();
  host = std::make_unique<panelhost::Host>();
  ASSERT_NE(host->block().base(), nullptr) << "the test's shared state block could not be opened";
}

void GaugeTest::TearDown() { host.reset(); }

panelhost::Gauge& GaugeTest::load(const std::string& deliverable) { return host->load(module_path(deliverable)); }

nlohmann::json GaugeTest::gauge_dump(const panelhost::Gauge& gauge) {
  nlohmann::json d = host->dump();
  for (auto& g : d["gauges"])
    if (g["module"] == gauge.name) return g;
  ADD_FAILURE() << gauge.name << " is not in the dump";
  return {};
}

nlohmann::json GaugeTest::element(const panelhost::Gauge& gauge, int index) {
  return gauge_dump(gauge)["elements"].at(static_cast<size_t>(index));
}

std::string GaugeTest::probe(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  panelhost::sim::register_probe_commands();  // answers, advance and sim
  panelhost::run_probe(in, *host, out);
  return out.str();
}

}  // namespace zt84test
