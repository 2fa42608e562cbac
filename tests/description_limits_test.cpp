// The limits of a gauge's description: the host and the validator give one verdict on the same
// records, at each limit (taken) and one past it (refused by the host at load, failed by the
// validator).

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "gauge_test.h"
#include "panelhost_run.h"

namespace {

using zt84test::Outcome;

struct Case {
  const char* limit;
  long taken, refused;
  const char* reason;  // what the host says of the refused one
};

// See tests/gauges/limits/limits.cpp for what each value builds.
const Case kCases[] = {
    {"depth", 64, 65, "nested more than 64 deep"},
    {"elements", 4096, 4097, "more than 4096 elements"},
    {"children", 1024, 1025, "child list without its terminating null"},
    {"failure_rows", 64, 65, "failure list without its terminating row"},
    {"calibration_rows", 4096, 4097, "calibration table of 4097 rows"},
    {"icon_images", 4096, 4097, "image_count 4097"},
    {"icon_images", 1, 0, "image_count 0"},
    {"chars", 4096, 4097, "char_count 4097"},
    {"chars", 1, 0, "char_count 0"},
    {"nominal_width", 4096, 4097, "nominal width 4097 is out of range"},
    {"nominal_width", 1, 0, "nominal width 0 is out of range"},
    {"area_rows", 4096, 4097, "no end-of-list row"},
    {"area_depth", 64, 65, "nest too deeply"},
};

class DescriptionLimits : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("ZT84_LIMIT"); }

  // The module, when next loaded, taken to `value` of `limit`.
  static void take(const std::string& limit, long value) {
    setenv("ZT84_LIMIT", (limit + " " + std::to_string(value)).c_str(), 1);
  }
  // The host's verdict: the module loaded, installed and run a frame, or the reason it was refused.
  Outcome host(const std::string& limit, long value) {
    take(limit, value);
    return zt84test::run_panelhost("state '" + module + "'", temp.path());
  }
  // The validator's verdict.
  bool validator_passes(const std::string& limit, long value) {
    take(limit, value);
    const std::string json = (temp / "report.json").string();
    Outcome r = zt84test::run_panelhost("validate '" + module + "' --level 1 --seed 1 --json '" + json + "'", temp.path());
    nlohmann::json report = nlohmann::json::parse(std::ifstream(json), nullptr, false);
    return r.status == 0 && !report.is_discarded() && report["ok"] == true;
  }

  const std::string module = zt84test::test_module_path("limits");
  zt84test::TempDir temp{"description-limits"};
};

TEST_F(DescriptionLimits, AModuleWithoutALimitSetIsSound) {
  EXPECT_EQ(host("none", 0).status, 0);
  EXPECT_TRUE(validator_passes("none", 0));
}

TEST_F(DescriptionLimits, HostAndValidatorAgreeAtAndPastEachLimit) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.limit) + " " + std::to_string(c.taken) + " / " + std::to_string(c.refused));
    Outcome taken = host(c.limit, c.taken);
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_TRUE(validator_passes(c.limit, c.taken));
    Outcome refused = host(c.limit, c.refused);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find(c.reason), std::string::npos) << refused.err;
    EXPECT_FALSE(validator_passes(c.limit, c.refused));
  }
}

}  // namespace
