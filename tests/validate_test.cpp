// The validator through the panelhost program: every planted fault (tests/gauges/faulty) reported
// under its check with a seed and, for faults found in fuzzed frames, a frame that the same seed
// finds again; the run's shared state block removed however its processes end; and `describe`
// giving the test panel's records field by field.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gauge_test.h"
#include "panelhost_run.h"

namespace {

using nlohmann::json;

using zt84test::Outcome;

// Each test gets its own TempDir, whose folder holds the captured standard error and the JSON
// report; the program runs in the test's own working folder.
class ValidateTest : public ::testing::Test {
 protected:
  Outcome panelhost(const std::string& arguments) { return zt84test::run_panelhost(arguments, dir); }

  // Validates one module at level 1 and returns its report.
  json validate(const std::string& module, uint64_t seed, int* status = nullptr) {
    // One report path per fixture: each validate call writes over the last one's report.
    std::string report = (dir / "report.json").string();
    Outcome r = panelhost("validate " + module + " --level 1 --seed " + std::to_string(seed) + " --json " + report);
    if (status != nullptr) *status = r.status;
    std::ifstream in(report);
    // Parsing without exceptions: a missing or broken report gives a discarded value, reported as
    // a failure with the program's output, and the caller then gets a null json.
    json doc = json::parse(in, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << r.out;
    // The report lists modules; one module was validated, so its entry is the first.
    return doc.is_discarded() ? json() : doc["modules"][0];
  }

  // Returns the first check whose name matches; ADD_FAILURE does not stop the test, which goes on
  // with an empty value.
  static json check(const json& module, const std::string& name) {
    for (const json& c : module["checks"])
      if (c["check"] == name) return c;
    ADD_FAILURE() << "no check " << name;
    return {};
  }

  // Declared before dir, which refers to its path and would otherwise bind to a member not yet
  // constructed.
  zt84test::TempDir temp{"validate-test"};
  const std::filesystem::path& dir = temp.path();
};

// One planted fault: the module, the check that must fail, and a text that must appear within that
// check's first message.
struct Planted {
  const char* module;
  const char* check;
  const char* says;
  bool in_frames;  // found by the fuzzed frames (so it has a frame that the seed reproduces)
};

// Entries with in_frames false are found without fuzzed frames, so no frame or inputs are checked
// for them.
const Planted kPlanted[] = {
    {"fault_textoverflow", "texts within char_count", "element 3 (string) wrote past its 4 characters", true},
    {"fault_allocates", "no allocation in frames", "element 1 (needle) value callback allocated 1 time", true},
    {"fault_nanangle", "finite values", "element 1 (needle) value callback returned nan", true},
    {"fault_openmouse", "mouse areas", "mouse area list ends inside an open parent", false},
    {"fault_missingbitmap", "bitmaps", "needs bitmap 0x28, which the module does not carry", false},
    {"fault_crashvalue", "no crash or hang", "while running the fuzzed frames", true},
    {"fault_leftmapping", "file, mappings, descriptors", "after kill, first install (round 1): mappings of /dev/shm/", false},
};

TEST_F(ValidateTest, ReportsEachPlantedFaultWithItsReproducer) {
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(p.module);
    int status = 0;
    // Seed 4242 for every module; the reproduce line must name that seed.
    json m = validate(zt84test::test_module_path(p.module), 4242, &status);
    // A failing module makes the program exit with 1.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(m["ok"], false);
    json c = check(m, p.check);
    EXPECT_EQ(c["ok"], false);
    std::string first = c["first"].value("message", "");
    EXPECT_NE(first.find(p.says), std::string::npos) << first;
    EXPECT_NE(m["reproduce"].get<std::string>().find("validate " + zt84test::test_module_path(p.module) + " --level 1 --seed 4242"),
              std::string::npos);
    // Only faults in fuzzed frames carry a frame and inputs to compare.
    if (!p.in_frames) continue;
    ASSERT_TRUE(c["first"].contains("frame")) << c;
    ASSERT_TRUE(c["first"].contains("inputs")) << c;
    // The same seed finds the same fault in the same frame.
    json again = check(validate(zt84test::test_module_path(p.module), 4242), p.check);
    // The whole first finding, frame and inputs included, must match between the two runs.
    EXPECT_EQ(again["first"], c["first"]);
  }
}

TEST_F(ValidateTest, CrashReportCarriesTheFramesInputs) {
  // A seed other than the table's 4242: the crash must be found and carry its inputs under seed 99
  // as well.
  json c = check(validate(zt84test::test_module_path("fault_crashvalue"), 99), "no crash or hang");
  ASSERT_TRUE(c["first"].contains("inputs")) << c;
  // The icon's token took a value of 2 or more in the frame that crashed.
  bool culprit = false;
  for (const json& input : c["first"]["inputs"]) {
    // Only the input with var 951 counts; inputs without var default to 0 and are skipped.
    if (input.value("var", 0) != 951) continue;
    if (input.contains("value") && input["value"].is_number() && input["value"].get<double>() >= 2) culprit = true;
    // A non-finite value is written as the string "inf", since JSON numbers cannot hold it; this
    // also counts as 2 or more.
    if (input["value"] == "inf") culprit = true;
  }
  EXPECT_TRUE(culprit) << c;
}

TEST_F(ValidateTest, SoundModulePassesEveryCheck) {
  int status = 0;
  // climbrate comes from the regular module paths, not the test modules; with seed 5 the program
  // must exit 0.
  json m = validate(zt84test::module_path("climbrate"), 5, &status);
  EXPECT_EQ(status, 0) << m.dump(2);
  for (const json& c : m["checks"]) {
    SCOPED_TRACE(c["check"].get<std::string>());
    // Every check must have run, not merely passed by being skipped.
    EXPECT_EQ(c["run"], true);
    EXPECT_EQ(c["ok"], true);
  }
}

TEST_F(ValidateTest, SummaryHasOneLinePerCheck) {
  Outcome r = panelhost("validate " + zt84test::test_module_path("fault_nanangle") + " --level 1 --seed 3");
  EXPECT_EQ(r.status, 1);
  std::istringstream in(r.out);
  std::string line;
  int pass = 0, fail = 0;
  while (std::getline(in, line)) {
    // rfind at position 0 tests whether the line starts with the prefix.
    if (line.rfind("  pass  ", 0) == 0) ++pass;
    // The failing line must give the message and then the frame in brackets.
    if (line.rfind("  FAIL  finite values: element 1 (needle) value callback returned nan while every input was finite [frame ", 0) == 0) ++fail;
  }
  EXPECT_EQ(fail, 1) << r.out;
  EXPECT_EQ(pass, 14) << r.out;
  // The reproduce line starts with the program's full path, as ZT84_PANELHOST gives it.
  EXPECT_NE(r.out.find("reproduce: " + std::string(ZT84_PANELHOST) + " validate"), std::string::npos) << r.out;
}

// ---- the run's shared state block ----------------------------------------------------------------

// Starts `panelhost validate MODULE ARGUMENTS...`, its output dropped; returns its process.
pid_t start_validate(const std::string& module, std::vector<std::string> arguments) {
  // argv[0] is the program's path, as execv does no PATH search.
  arguments.insert(arguments.begin(), {ZT84_PANELHOST, "validate", module});
  pid_t pid = fork();
  if (pid == 0) {
    // In the child only: standard output and error go to /dev/null so the run's summary does not
    // mix into the test's output.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    // arguments is a copy, so its strings can give the non-const char* that execv takes.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the forked copy's exit handlers and destructors,
    // and 127 marks a program that could not be started.
    _exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  // waitpid is retried when a signal interrupts it; the raw status is returned for the WIF macros.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The block object that a run started as process `pid` uses.
bool block_of_run_exists(pid_t pid) {
  // execv keeps the forked pid, so pid is the validate process's own and names its block.
  return std::filesystem::exists("/dev/shm/zt84-validate-" + std::to_string(pid));
}

using zt84test::child_of;

// Each run is waited for; the program itself must exit normally, even when the module's process
// crashes, and leave no block behind.
TEST_F(ValidateTest, EveryEndOfAModulesProcessRemovesTheRunsBlock) {
  // The module's process crashes; ends with a mapping of the block that the module left open; ends
  // as it should.
  for (const std::string& module : {zt84test::test_module_path("fault_crashvalue"),
                                    zt84test::test_module_path("fault_leftmapping"), zt84test::module_path("climbrate")}) {
    SCOPED_TRACE(module);
    pid_t run = start_validate(module, {"--level", "1", "--seed", "99"});
    int status = wait_for(run);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_FALSE(block_of_run_exists(run));
  }
}

TEST_F(ValidateTest, AStoppedRunRemovesItsBlock) {
  struct Stop {
    const char* how;
    bool at_guard;  // the signal goes to the program's guard process, else to the validating parent
    int signal;
  };
  for (const Stop& stop : {Stop{"terminated", true, SIGTERM}, Stop{"interrupted", true, SIGINT},
                           Stop{"parent killed outright", false, SIGKILL}}) {
    SCOPED_TRACE(stop.how);
    // Level 10, so the run lasts long enough to be stopped while the block exists.
    pid_t run = start_validate(zt84test::module_path("climbrate"), {"--level", "10", "--seed", "1"});
    // Until a module's process has the block open.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 20 ms for up to 60 s until the block appears.
    while (!block_of_run_exists(run) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // child_of gives the first child of the guard that /proc lists, taken as the validating
    // parent.
    pid_t target = stop.at_guard ? run : child_of(run);
    // Without a block or a child, the run is killed and reaped so no process outlives the test,
    // and FAIL ends the test.
    if (!block_of_run_exists(run) || target <= 0) {
      kill(run, SIGKILL);
      wait_for(run);
      FAIL() << "the run never opened its block";
    }
    kill(target, stop.signal);
    // Waits on the guard in every case: its status must show the same signal even when the signal
    // went to the validating parent.
    int status = wait_for(run);
    EXPECT_TRUE(WIFSIGNALED(status));
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), stop.signal);
    }
    // The block must be gone once the guard has ended.
    EXPECT_FALSE(block_of_run_exists(run));
  }
}

TEST_F(ValidateTest, DescribeGivesEveryFieldOfTheTestPanel) {
  // describe writes the module's records as JSON on standard output.
  Outcome r = panelhost("describe " + zt84test::test_module_path("testpanel"));
  ASSERT_EQ(r.status, 0);
  // json::parse throws on output that is not JSON, which fails the test.
  json d = json::parse(r.out);
  // The records of tests/gauges/testpanel, field by field (image_flags as they stand after install:
  // the lit branch's head carries subtree_hidden).
  json expected = json::parse(R"(
{"module": "testpanel", "title": "Host Test Panel", "version": 610, "nominal_width": 120, "size": [100, 80],
 "image_count": 13, "bitmaps_found": 11,
 "elements": [
  {"bitmaps": [{"id": 100, "size": [100, 80]}], "depth": 0, "failures": [], "image_flags": 0, "index": 0, "kind": "static", "offset": [0, 0], "parent": -1, "position": [0, 0], "resource_id": 100, "special_flags": 0},
  {"bitmaps": [{"id": 200, "size": [20, 5]}], "calibration": [], "depth": 1, "failures": [[5, 1], [6, 2], [7, 3]], "image_flags": 1073741824, "index": 1, "kind": "needle", "offset": [2, 2], "parent": 0, "position": [50, 40], "rate_limit": 10, "reference_point": [0, 0], "resource_id": 200, "source": {"callback": true, "token": 901}, "special_flags": 0},
  {"bitmaps": [{"id": 300, "size": [10, 10]}, {"id": 303, "size": [10, 10]}, {"id": 306, "size": [10, 10]}], "depth": 2, "failures": [], "image_count": 3, "image_flags": 0, "index": 2, "kind": "icon", "offset": [0, 0], "parent": 1, "position": [0, 0], "resource_id": 300, "source": {"callback": false, "token": 902}, "special_flags": 0},
  {"bitmaps": [{"id": 400, "size": [10, 10]}], "depth": 3, "failures": [], "image_flags": 0, "index": 3, "kind": "slider", "offset": [0, 0], "parent": 2, "position": [10, 10], "resource_id": 400, "special_flags": 0, "x": {"callback": true, "scale": 2.0, "token": 910}, "y": {"callback": true, "scale": 1.0, "token": 0}},
  {"bitmaps": [{"id": 500, "size": [40, 40]}, {"id": 503, "size": [20, 20]}], "depth": 4, "failures": [], "image_flags": 0, "index": 4, "kind": "moving", "offset": [0, 0], "parent": 3, "position": [0, 40], "resource_id": 500, "special_flags": 0, "x": {"callback": false, "max": 20.0, "min": 0.0, "token": 908}, "y": {"callback": false, "max": -10.0, "min": 10.0, "token": 909}},
  {"angle": {"callback": true, "scale": 1.0, "token": 907}, "bitmaps": [{"id": 600, "size": [60, 60]}, {"id": 603, "size": [30, 30]}], "depth": 5, "failures": [], "image_flags": 0, "index": 5, "kind": "sprite", "offset": [55, 15], "parent": 4, "position": [40, 0], "resource_id": 600, "special_flags": 0, "texture_scale": [1.0, 1.0], "texture_words": [0, 0], "x": {"callback": false, "scale": 1.0, "token": 905}, "y": {"callback": false, "scale": -1.0, "token": 906}},
  {"bitmaps": [], "box_size": [40, 12], "callback": true, "char_count": 5, "depth": 6, "failures": [], "font": {"charset": 1, "face": "Quartz", "weight": 400}, "image_flags": 0, "index": 6, "kind": "string", "offset": [0, 0], "parent": 5, "position": [60, 60], "resource_id": 4294967295, "sources": [904, 0, 0], "special_flags": 0, "text_colour": 255, "text_format": 37},
  {"bitmaps": [{"id": 700, "size": [10, 10]}], "depth": 1, "failures": [], "image_count": 1, "image_flags": 33554436, "index": 7, "kind": "icon", "offset": [0, 0], "parent": 0, "position": [0, 0], "resource_id": 700, "source": {"callback": false, "token": 0}, "special_flags": 0},
  {"bitmaps": [{"id": 700, "size": [10, 10]}], "depth": 2, "failures": [], "image_count": 1, "image_flags": 0, "index": 8, "kind": "icon", "offset": [0, 0], "parent": 7, "position": [0, 0], "resource_id": 700, "source": {"callback": false, "token": 0}, "special_flags": 0},
  {"bitmaps": [{"id": 200, "size": [20, 5]}], "calibration": [], "depth": 1, "failures": [], "image_flags": 0, "index": 9, "kind": "needle", "offset": [2, 2], "parent": 0, "position": [50, 40], "rate_limit": 0, "reference_point": [0, 0], "resource_id": 200, "source": {"callback": true, "token": 0}, "special_flags": 0}
 ],
 "mouse_areas": [
  {"box": [0, 0, 0, 0], "callback": false, "cursor": -1, "event_id": 0, "help_id": 43777, "mouse_flags": 0, "type": "parent"},
  {"box": [0, 0, 100, 80], "callback": false, "cursor": 5, "event_id": 65537, "help_id": 0, "mouse_flags": 536870912, "type": "child"},
  {"box": [50, 20, 40, 40], "callback": false, "cursor": -1, "event_id": 0, "help_id": 43778, "mouse_flags": 0, "type": "parent"},
  {"box": [10, 10, 20, 20], "callback": true, "cursor": 1, "event_id": 0, "help_id": 0, "mouse_flags": 538968064, "type": "child"},
  {"box": [0, 0, 0, 0], "callback": false, "cursor": -1, "event_id": 0, "help_id": 43779, "mouse_flags": 0, "type": "parent"},
  {"box": [0, 30, 40, 10], "callback": false, "cursor": 2, "event_id": 65538, "help_id": 0, "mouse_flags": 545259520, "type": "child"},
  {"type": "end_of_parent"},
  {"type": "end_of_parent"},
  {"type": "end_of_parent"},
  {"type": "end_of_list"}
 ]}
)");
  // The comparison is of the whole document, so any added, missing or changed field fails; the
  // dump shows what describe gave.
  EXPECT_EQ(d, expected) << d.dump(2);
}

TEST_F(ValidateTest, DescribeRefusesWhatIsNotAGauge) {
  Outcome r = panelhost("describe " + zt84test::test_module_path("notagauge"));
  // Exit status 2 and no output at all for a file that is not a gauge.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
}

// What is not a regular file fails at once with the system's reason: a pipe never answers, a
// device never ends, a link that loops leads nowhere.
TEST_F(ValidateTest, WhatIsNotARegularFileFails) {
  const std::string fifo = (dir / "pipe.gau").string();
  // A named pipe in the test's folder; opening it for reading would wait for a writer.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A link to itself: resolving it fails with ELOOP, whose system text the expected message
  // carries.
  std::filesystem::create_symlink(dir / "loop.gau", dir / "loop.gau");
  const struct {
    std::string path;
    std::string says;
  } cases[] = {
      {fifo, "it cannot be loaded: it is not a regular file (a device, a pipe or a socket)"},
      {"/dev/zero", "it cannot be loaded: it is not a regular file (a device, a pipe or a socket)"},
      {(dir / "loop.gau").string(), "it cannot be loaded: cannot read the file: Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto started = std::chrono::steady_clock::now();
    int status = 0;
    // Each path goes through validate, whose report must fail the exports check with exactly the
    // given message.
    json m = validate(c.path, 1, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(m["ok"], false);
    EXPECT_EQ(check(m, "exports")["first"]["message"], c.says);
    // Under 30 seconds: the file is refused without waiting on the pipe or reading the device to
    // its end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  }
}

}  // namespace
