#pragma once

// The checks that the validator runs on a module, and what each found: passed, or how many times
// it failed and the first failure with the frame and inputs that led to it.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace panelhost::validate {

// The checks, in the order the summary lists them.
inline constexpr const char* kExports = "exports";
inline constexpr const char* kHeader = "header";
inline constexpr const char* kElementTree = "element tree";
inline constexpr const char* kBitmaps = "bitmaps";
inline constexpr const char* kCalibration = "calibration tables";
inline constexpr const char* kFailureLists = "failure lists";
inline constexpr const char* kMouseAreas = "mouse areas";
inline constexpr const char* kStringBoxes = "string boxes";
inline constexpr const char* kLifecycle = "lifecycle";
inline constexpr const char* kResources = "file, mappings, descriptors";
inline constexpr const char* kSurvives = "no crash or hang";
inline constexpr const char* kTextBounds = "texts within char_count";
inline constexpr const char* kFinite = "finite values";
inline constexpr const char* kAllocations = "no allocation in frames";
inline constexpr const char* kFrameTime = "frame time";

inline constexpr const char* kAllChecks[] = {kExports,  kHeader,    kElementTree, kBitmaps,     kCalibration,
                                             kFailureLists, kMouseAreas, kStringBoxes, kLifecycle, kResources,
                                             kSurvives, kTextBounds, kFinite,      kAllocations, kFrameTime};

struct Finding {
  Finding() = default;
  explicit Finding(std::string message, int64_t frame = -1, nlohmann::json inputs = nullptr)
      : message(std::move(message)), frame(frame), inputs(std::move(inputs)) {}

  std::string message;
  int64_t frame = -1;        // the fuzzed frame, counted from 0; -1 outside the fuzzed frames
  nlohmann::json inputs;     // what the frame changed before it ran (null when not in a frame)
};

struct CheckResult {
  std::string name;
  bool run = false;
  uint64_t failures = 0;
  std::optional<Finding> first;
  std::string note;  // what a passing check measured, or why it did not run

  bool ok() const { return run && failures == 0; }
  nlohmann::json to_json() const;
  static CheckResult from_json(const nlohmann::json& j);
};

// The results of one module, by check.
class Results {
 public:
  CheckResult& at(const std::string& name);
  void pass(const std::string& name, const std::string& note = {});
  void fail(const std::string& name, Finding finding);
  // Marks checks as run (passing unless they failed).
  void ran(std::initializer_list<const char*> names);
  std::vector<CheckResult>& all() { return checks_; }
  const std::vector<CheckResult>& all() const { return checks_; }

 private:
  std::vector<CheckResult> checks_;
};

}  // namespace panelhost::validate
