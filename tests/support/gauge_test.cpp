/*
 * Provides the fixture and checks that the gauge tests share. Each test first gets its own shared
 * state block name through an environment variable, and only then is a fresh host made. A test
 * loads built modules by path, runs frames or probe scripts and reads the host's JSON dump back.
 * The helpers compare dump elements and areas against expected rows, step the lighting variable
 * (token 10) and check which branch is drawn, and feed hostile values into a gauge's inputs.
 */
#include "gauge_test.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "panelhost/probe.h"
#include "panelhost/scenario.h"
#include "zt84/records.h"

namespace zt84test {

// Joins the build-time ZT84_MODULE_DIR, the name and ".gau": "x" becomes "<dir>/x.gau".
std::string module_path(const std::string& deliverable) { return std::string(ZT84_MODULE_DIR) + "/" + deliverable + ".gau"; }

std::string test_module_path(const std::string& name) {
  return std::string(ZT84_TEST_MODULE_DIR) + "/" + name + ".gau";
}

// The process id keeps parallel test processes apart, and the counter keeps successive tests in
// one process apart. Up to 40 characters of the test name follow the counter directly, with each
// non-alphanumeric character made '_': pid 123, second call, test "Walk/0" gives
// "zt84test-123-2Walk_0".
void use_private_block() {
  static int counter = 0;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "zt84test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  // Outside a running test, info is null and the name is only the prefix, pid and counter.
  if (info != nullptr) {
    // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
    for (char c : std::string(info->name()).substr(0, 40))
      name.push_back((std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_');
  }
  // The last argument 1 overwrites any name left by an earlier test.
  setenv("ZT84_BLOCK_NAME", name.c_str(), 1);
}

void GaugeTest::SetUp() {
  use_private_block();
  host = std::make_unique<panelhost::Host>();
  // A null base ends the test here, before any test body uses the host.
  ASSERT_NE(host->block().base(), nullptr) << "the test's shared state block could not be opened";
}

// Destroys the host before the next test's SetUp sets a new block name.
void GaugeTest::TearDown() { host.reset(); }

panelhost::Gauge& GaugeTest::load(const std::string& deliverable) { return host->load(module_path(deliverable)); }

nlohmann::json GaugeTest::gauge_dump(const panelhost::Gauge& gauge) {
  nlohmann::json d = host->dump();
  // Returns the first entry whose "module" matches. If none matches, a nonfatal failure is
  // recorded and an empty JSON value is returned.
  for (auto& g : d["gauges"])
    if (g["module"] == gauge.name) return g;
  ADD_FAILURE() << gauge.name << " is not in the dump";
  return {};
}

nlohmann::json GaugeTest::element(const panelhost::Gauge& gauge, int index) {
  // at() throws on an index past the end rather than reading a null.
  return gauge_dump(gauge)["elements"].at(static_cast<size_t>(index));
}

std::string GaugeTest::probe(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  // Registers the sim commands before each run; the result is whatever run_probe wrote.
  panelhost::sim::register_probe_commands();  // answers, advance and sim
  panelhost::run_probe(in, *host, out);
  return out.str();
}

void expect_elements(const nlohmann::json& elements, std::span<const ElementRow> rows) {
  // A count mismatch stops the helper, so the loop never indexes past either list.
  ASSERT_EQ(elements.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    const nlohmann::json& e = elements[i];
    EXPECT_EQ(e["kind"], rows[i].kind);
    EXPECT_EQ(e["resource_id"], rows[i].resource_id);
    EXPECT_EQ(e["position"], nlohmann::json({rows[i].x, rows[i].y}));
    EXPECT_EQ(e["image_flags"], rows[i].image_flags);
    EXPECT_EQ(e["depth"], rows[i].depth);
  }
}

void expect_areas(const nlohmann::json& areas, std::span<const AreaRow> rows) {
  ASSERT_EQ(areas.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("area " + std::to_string(i));
    const nlohmann::json& a = areas[i];
    const AreaRow& r = rows[i];
    EXPECT_EQ(a["type"], r.type);
    EXPECT_EQ(a["box"], nlohmann::json({r.x, r.y, r.w, r.h}));
    EXPECT_EQ(a["cursor"], r.cursor);
    EXPECT_EQ(a["help_id"], r.help_id);
    // Only child areas carry mouse fields, so a parent row's defaults are never compared.
    if (std::string(r.type) == "child") {
      EXPECT_EQ(a["mouse_flags"], r.mouse_flags);
      EXPECT_EQ(a["event_id"], r.event_id);
      EXPECT_EQ(a["callback"], r.callback);
    }
  }
}

void expect_branch(const nlohmann::json& elements, const LightingBranches& branches, bool lit) {
  for (int n : branches.day) EXPECT_EQ(elements[n]["drawn"], !lit) << "day element " << n;
  for (int n : branches.lit) EXPECT_EQ(elements[n]["drawn"], lit) << "lit element " << n;
  // front() is called on both lists, so subtrees needs a day and a lit element. Lit hides the day
  // branch's root; dark hides the lit branch's root.
  if (branches.subtrees) {
    auto hidden = [&](int n) { return (elements[n]["image_flags"].get<uint32_t>() & zt::kImageSubtreeHidden) != 0; };
    EXPECT_EQ(hidden(branches.day.front()), lit) << "the day branch's subtree flag";
    EXPECT_EQ(hidden(branches.lit.front()), !lit) << "the lit branch's subtree flag";
  }
  // An icon of -1 skips this check.
  if (branches.icon >= 0) {
    EXPECT_EQ(elements[branches.icon]["image"], lit ? branches.icon_lit : branches.icon_day) << "the lighting icon";
  }
}

void GaugeTest::expect_lighting_walk(const panelhost::Gauge& gauge, const LightingBranches& branches,
                                     std::span<const LightingStep> steps, const LightingCheck& also, int frames) {
  for (const LightingStep& s : steps) {
    SCOPED_TRACE(::testing::Message() << "lighting " << s.lighting);
    host->set_variable(10, s.lighting);
    // The step is checked only after `frames` frames have run with the new value.
    host->frame(frames);
    nlohmann::json e = gauge_dump(gauge)["elements"];
    expect_branch(e, branches, s.lit);
    if (also) also(e, s.lit);
  }
}

void GaugeTest::expect_lighting_after_reinstall(panelhost::Gauge& gauge, const LightingBranches& branches,
                                                const LightingCheck& also) {
  // Each pass lights the gauge for one frame, kills and reinstalls it, then steps lighting to
  // first and then 1 - first. Pass one checks lit then day, pass two day then lit, so each branch
  // is the first one shown after a reinstall.
  for (double first : {1.0, 0.0}) {
    SCOPED_TRACE(::testing::Message() << "reinstalled, then lighting " << first);
    host->set_variable(10, 1);
    host->frame();
    host->kill(gauge);
    host->install(gauge);
    for (double lighting : {first, 1 - first}) {
      host->set_variable(10, lighting);
      host->frame();
      nlohmann::json e = gauge_dump(gauge)["elements"];
      expect_branch(e, branches, lighting != 0);
      if (also) also(e, lighting != 0);
    }
  }
}

void expect_texts_fit(const panelhost::Gauge& gauge, const nlohmann::json& elements) {
  for (std::size_t i = 0; i < elements.size() && i < gauge.nodes.size(); ++i) {
    if (elements[i]["kind"] != "string") continue;
    // Relies on dump elements and gauge.nodes sharing index order, and reinterprets a node only
    // where the dump says "string".
    auto& s = *reinterpret_cast<const zt::StringElement*>(gauge.nodes[i].element);
    EXPECT_LE(elements[i]["text"].get<std::string>().size(), static_cast<std::size_t>(s.char_count)) << "element " << i;
  }
}

const std::vector<std::string> kHostileValues = {"nan",   "inf",        "-inf",       "1e300",      "-1e300", "1e308",
                                                 "-1e308", "2147483648", "-2147483649", "4294967296", "-1"};

void GaugeTest::expect_hostile_values_safe(const panelhost::Gauge& gauge, const HostileInputs& inputs,
                                           const HostileCheck& also) {
  const std::size_t count = gauge.nodes.size();
  for (const std::string& v : kHostileValues) {
    SCOPED_TRACE("value " + v);
    std::string script;
    // Token 65 and "nan" give the line "var 65 nan".
    for (int32_t token : inputs.tokens) script += "var " + std::to_string(token) + " " + v + "\n";
    std::string rest = inputs.script;
    // The search resumes after the inserted value, so it is never rescanned: "var 3 $v" with "-1"
    // becomes "var 3 -1".
    for (std::size_t at = rest.find("$v"); at != std::string::npos; at = rest.find("$v", at + v.size()))
      rest.replace(at, 2, v);
    probe(script + rest);
    EXPECT_TRUE(gauge.error.empty()) << gauge.error;
    nlohmann::json e = gauge_dump(gauge)["elements"];
    // count is taken before any value is sent, so the gauge must keep every element throughout.
    ASSERT_EQ(e.size(), count);
    // With finite false, this loop is skipped; otherwise no shown number may be null.
    for (std::size_t i = 0; inputs.finite && i < count; ++i) {
      for (const char* shown : {"value", "angle", "x", "y"}) {
        if (e[i].contains(shown)) {
          EXPECT_FALSE(e[i][shown].is_null()) << "element " << i << "'s " << shown;
        }
      }
    }
    expect_texts_fit(gauge, e);
    if (also) also(e);
  }
}

}  // namespace zt84test
