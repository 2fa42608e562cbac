/*
 * Converts check results to and from JSON and collects them per check by name. Results::at finds a
 * check or appends it, so checks keep first-touch order. pass and fail both mark a check run; fail
 * counts every failure but keeps only the first finding.
 */
#include "checks.h"

namespace panelhost::validate {

nlohmann::json CheckResult::to_json() const {
  nlohmann::json j = {{"check", name}, {"run", run}, {"ok", ok()}, {"failures", failures}};
  if (first) {
    nlohmann::json f = {{"message", first->message}};
    if (first->frame >= 0) f["frame"] = first->frame;
    if (!first->inputs.is_null()) f["inputs"] = first->inputs;
    j["first"] = std::move(f);
  }
  if (!note.empty()) j["note"] = note;
  return j;
}

CheckResult CheckResult::from_json(const nlohmann::json& j) {
  CheckResult c;
  // Missing keys fall back to defaults, so a partial object still gives a result.
  c.name = j.value("check", "");
  c.run = j.value("run", false);
  c.failures = j.value("failures", uint64_t{0});
  c.note = j.value("note", "");
  if (j.contains("first")) {
    const auto& f = j["first"];
    // A missing frame reads back as -1 and missing inputs as null, matching Finding's defaults.
    c.first = Finding{f.value("message", ""), f.value("frame", int64_t{-1}), f.contains("inputs") ? f["inputs"] : nullptr};
  }
  return c;
}

CheckResult& Results::at(const std::string& name) {
  for (CheckResult& c : checks_)
    if (c.name == name) return c;
  CheckResult c;
  c.name = name;
  checks_.push_back(std::move(c));
  // The returned reference points into checks_, and the next append may invalidate it.
  return checks_.back();
}

void Results::pass(const std::string& name, const std::string& note) {
  CheckResult& c = at(name);
  c.run = true;
  if (!note.empty()) c.note = note;
}

void Results::fail(const std::string& name, Finding finding) {
  CheckResult& c = at(name);
  c.run = true;
  // Post-increment: the finding is kept only when the count was 0 before this call.
  if (c.failures++ == 0) c.first = std::move(finding);
}

void Results::ran(std::initializer_list<const char*> names) {
  for (const char* n : names) at(n).run = true;
}

}  // namespace panelhost::validate
