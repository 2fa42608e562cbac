// The host against bad module files, unusual paths and long runs: it never removes a file it did
// not create, never crashes on a malformed module, reports every bad path as an error, keeps its
// memory bounded and leaves no shared-block object behind.

#include <elf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gauge_test.h"
#include "panelhost_run.h"
#include "panelhost/probe.h"
#include "panelhost/render.h"

namespace {

namespace fs = std::filesystem;

using zt84test::Outcome;

class HostFaultsTest : public zt84test::GaugeTest {
 protected:
  // Runs panelhost with its working directory in `cwd`.
  Outcome panelhost(const std::string& arguments, const fs::path& cwd) { return zt84test::run_panelhost(arguments, dir, cwd); }
  Outcome probe_script(const std::string& script, const fs::path& cwd) {
    std::ofstream(dir / "script") << script;
    return panelhost("probe '" + (dir / "script").string() + "'", cwd);
  }

  // Whether this test's shared-block object exists on the machine.
  static bool block_object_exists() { return fs::exists(fs::path("/dev/shm") / std::getenv("ZT84_BLOCK_NAME")); }

  zt84test::TempDir temp{"host-faults"};
  const fs::path& dir = temp.path();
};

// Loading by a bare file name, in every command that loads, leaves the module file where it was.
TEST_F(HostFaultsTest, BareFileNamesAreNeverRemoved) {
  fs::copy_file(zt84test::module_path("climbrate"), dir / "climbrate.gau");
  const std::string commands[] = {"state climbrate.gau", "bitmaps climbrate.gau", "render climbrate.gau -o out.png"};
  Outcome r = probe_script("load climbrate.gau\nunload\nload climbrate.gau\nframe\n", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "climbrate.gau")) << "probe";
  for (const std::string& c : commands) {
    r = panelhost(c, dir);
    EXPECT_EQ(r.status, 0) << c << ": " << r.err;
    EXPECT_TRUE(fs::exists(dir / "climbrate.gau")) << c;
  }
  // In process, loading a second time makes a private copy, and only that copy goes.
  fs::current_path(dir);
  host->load("climbrate.gau");
  panelhost::Host other;
  other.load("climbrate.gau");
  fs::current_path(fs::temp_directory_path());
  EXPECT_TRUE(fs::exists(dir / "climbrate.gau"));
}

// Where the last loadable segment of a module file ends.
std::uintmax_t end_of_loaded_segments(const fs::path& module) {
  std::ifstream in(module, std::ios::binary);
  Elf64_Ehdr header{};
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  std::uintmax_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    in.seekg(static_cast<std::streamoff>(header.e_phoff + static_cast<uint64_t>(i) * header.e_phentsize));
    in.read(reinterpret_cast<char*>(&segment), sizeof segment);
    if (segment.p_type == PT_LOAD) end = std::max<std::uintmax_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// A module file cut short, or one that is no library at all, is refused with its name before the
// dynamic loader sees it; the host exits cleanly and takes its block with it.
TEST_F(HostFaultsTest, TruncatedModulesAreRefused) {
  const fs::path whole = zt84test::module_path("climbrate");
  const std::uintmax_t loaded = end_of_loaded_segments(whole);
  ASSERT_GT(loaded, 8192u);
  const struct {
    std::uintmax_t keep;
    const char* reason;
  } cases[] = {
      {0, "not a shared library"},
      {10, "not a shared library"},
      {100, "cut short"},
      {loaded / 3, "cut short"},
      {loaded / 2, "cut short"},
      {loaded - 1, "cut short"},
  };
  for (const auto& c : cases) {
    fs::path cut = dir / "cut.gau";
    {
      std::ifstream in(whole, std::ios::binary);
      std::string bytes(c.keep, '\0');
      in.read(bytes.data(), static_cast<std::streamsize>(c.keep));
      std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes;
    }
    Outcome r = probe_script("load " + cut.string() + "\n", dir);
    EXPECT_EQ(r.status, 2) << c.keep << ": " << r.err;
    EXPECT_NE(r.err.find("script:1: " + cut.string() + ": "), std::string::npos) << c.keep << ": " << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.keep << ": " << r.err;
    // The block object is this test's own (GaugeTest's host has it open); nothing else is left.
    EXPECT_THROW(host->load(cut.string()), panelhost::HostError) << c.keep;
    EXPECT_TRUE(host->gauges().empty());
  }
}

// Paths that the filesystem refuses (a symbolic-link loop, a name too long) are errors of the
// line or command that gave them, never an abort.
TEST_F(HostFaultsTest, PathsTheFilesystemRefusesAreErrors) {
  fs::create_symlink(dir / "loop", dir / "loop");
  const std::string paths[] = {(dir / "loop").string(), (dir / "loop" / "x.gau").string(),
                               (dir / (std::string(300, 'a') + ".gau")).string()};
  for (const std::string& path : paths) {
    Outcome r = probe_script("frame\nload " + path + "\n", dir);
    EXPECT_EQ(r.status, 2) << path;
    EXPECT_NE(r.err.find("script:2: "), std::string::npos) << r.err;
    for (const std::string& c : {"state " + path, "bitmaps " + path, "render " + path + " -o out.png", "probe " + path}) {
      r = panelhost(c, dir);
      EXPECT_EQ(r.status, 2) << c << ": " << r.err;
      EXPECT_NE(r.err.find("panelhost"), std::string::npos) << c << ": " << r.err;
    }
    EXPECT_THROW(host->load(path), panelhost::HostError);
  }
  Outcome r = probe_script("load " + zt84test::module_path("climbrate") + "\nrender " + (dir / "loop" / "x.png").string() + "\n", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("script:2: "), std::string::npos) << r.err;
}

// A module whose mouse areas come without its background's size is refused, not followed.
TEST_F(HostFaultsTest, MouseAreasWithoutABackgroundAreRefused) {
  const struct {
    const char* module;
    const char* reason;
  } cases[] = {{"areasnobackground", "needs bitmap 0x4D"}, {"areasnosize", "install_mouse_areas"}};
  for (const auto& c : cases) {
    try {
      host->load(zt84test::test_module_path(c.module));
      ADD_FAILURE() << c.module << " was loaded";
    } catch (const panelhost::HostError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_TRUE(host->gauges().empty());
  }
}

// Side by side, a gauge with an empty picture takes no room, and the others land where the sheet
// has room for them.
TEST_F(HostFaultsTest, ComposingAZeroWidthPictureStaysInsideTheSheet) {
  panelhost::Gauge& empty = host->load(zt84test::test_module_path("testplain"));
  panelhost::Gauge& vsi = load("climbrate");
  host->frame();
  empty.nodes[0].image_record.width = 0;
  panelhost::redraw(*host, empty);
  ASSERT_EQ(panelhost::picture(empty).width, 0);
  panelhost::Canvas alone = panelhost::compose(*host, {&vsi});
  panelhost::Canvas both = panelhost::compose(*host, {&empty, &vsi});
  ASSERT_EQ(both.width, alone.width);
  ASSERT_EQ(both.height, alone.height);
  EXPECT_EQ(both.pixels, alone.pixels);
}

// The call trace of a gauge stays bounded over many kill and install cycles, and keeps the latest
// calls.
TEST_F(HostFaultsTest, TheCallTraceStaysBounded) {
  panelhost::Gauge& g = host->load(zt84test::test_module_path("testplain"));
  for (int i = 0; i < 5000; ++i) {
    host->kill(g);
    host->install(g);
  }
  EXPECT_LE(g.trace.size(), 1024u);
  ASSERT_GE(g.trace.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(g.trace.end() - 4, g.trace.end()),
            (std::vector<std::string>{"initialize_elements", "kill_elements", "install_elements", "initialize_elements"}))
      << "the last cycle";
}

// The gallery and every command remove the block object they made, whatever their gauges did.
TEST_F(HostFaultsTest, NoBlockObjectOutlivesTheHost) {
  host.reset();  // the test's own host no longer holds the block
  ASSERT_FALSE(block_object_exists());
  fs::create_directories(dir / "gauges");
  fs::create_directories(dir / "inputs" / "misbehave");
  fs::copy_file(zt84test::test_module_path("misbehave"), dir / "gauges" / "misbehave.gau");
  for (const char* inputs : {"var 950 1\n", "var 950 2\n"}) {
    std::ofstream(dir / "inputs" / "misbehave" / "gallery.probe") << inputs;
    Outcome r = panelhost("gallery -t 1 -g gauges -i inputs -o sheet.png", dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_FALSE(block_object_exists()) << inputs;
  }
  // A probe whose gauge crashes the host.
  Outcome r = probe_script("load " + zt84test::test_module_path("misbehave") + "\nvar 950 1\nframe\n", dir);
  EXPECT_NE(r.status, 0);
  EXPECT_FALSE(block_object_exists());
}

// A NUL byte or trailing junk makes a line bad; nothing is taken from the part before it.
TEST_F(HostFaultsTest, NulBytesAndTrailingJunkMakeABadLine) {
  const std::string lines[] = {std::string("var 65 1\0junk", 13), std::string("var 65 1\0", 9),
                               std::string("frame 2\0", 8), std::string("block bus_powered 1\0x", 21),
                               std::string("var 19 text AB\0CD", 17), "var 65 1x", "block @0 i32 5junk"};
  for (const std::string& line : lines) {
    std::ostringstream shown;
    for (char c : line) shown << (c == '\0' ? std::string("<NUL>") : std::string(1, c));
    try {
      probe(line + "\n");
      ADD_FAILURE() << shown.str() << " was taken";
    } catch (const panelhost::ProbeError& e) {
      EXPECT_EQ(e.line(), 1) << shown.str();
    }
  }
  EXPECT_EQ(dump()["block"]["bus_powered"], 0);
}

}  // namespace

namespace hostile {

struct Case {
  const char* module;
  const char* reason;  // what every command says about it
};

// Modules whose records point where no process maps memory, or whose code ends the process.
const Case kCases[] = {
    {"hostile_headerptr", "its gauge header does not lie within the module"},
    {"hostile_elementptr", "element 0 does not lie within the module"},
    {"hostile_childptr", "element 1 does not lie within the module"},
    {"hostile_titleptr", "its title does not lie within the module"},
    {"hostile_routineptr", "its gauge header names a routine outside the module's code"},
    {"hostile_callbackptr", "element 1 (needle) names a callback outside the module's code"},
};

}  // namespace hostile

// describe, probe and fly refuse a module whose records point outside it, naming the reason,
// instead of dying of it; fly shows it as a marked box and flies the rest; validate fails it.
TEST_F(HostFaultsTest, HostileModulesAreRefusedByEveryCommand) {
  fs::create_directories(dir / "gauges");
  fs::copy_file(zt84test::module_path("climbrate"), dir / "gauges" / "climbrate.gau");
  for (const hostile::Case& c : hostile::kCases) {
    SCOPED_TRACE(c.module);
    const std::string path = zt84test::test_module_path(c.module);
    Outcome r = panelhost("describe " + path, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    r = probe_script("load " + path + "\nframe\n", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script:1: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    r = panelhost("validate " + path + " --level 1 --seed 1", dir);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(std::string(c.module) + ".gau: FAIL"), std::string::npos) << r.out;

    fs::copy_file(path, dir / "gauges" / (std::string(c.module) + ".gau"), fs::copy_options::overwrite_existing);
    std::ofstream(dir / "panel.cfg") << "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=300,200\n"
                                     << "gauge00=" << c.module << "!Hostile Module, 0, 0, 100\n"
                                     << "gauge01=climbrate!Vertical Speed Indicator, 150, 0, 100\n";
    fs::remove(dir / "out" / "panel.png");
    r = panelhost("fly --headless --panel panel.cfg --gauges gauges --seconds 1 --out out", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("panel.cfg:5: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir / "out" / "panel.png"));
    fs::remove(dir / "gauges" / (std::string(c.module) + ".gau"));
  }
}

// A module whose load-time code ends the process with status 0 fails every command that loads it,
// which says what it was doing; the validator fails it too.
TEST_F(HostFaultsTest, AModuleThatEndsTheProcessFailsTheCommand) {
  const std::string path = zt84test::test_module_path("hostile_exit");
  const std::string ended = "the command ended before it finished (exit status 0) while loading " + path;
  for (const std::string& command : {"describe " + path, "state " + path, "render " + path + " -o out.png"}) {
    SCOPED_TRACE(command);
    Outcome r = panelhost(command, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(ended), std::string::npos) << r.err;
  }
  Outcome r = probe_script("load " + path + "\n", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(ended), std::string::npos) << r.err;

  fs::create_directories(dir / "gauges");
  fs::copy_file(path, dir / "gauges" / "hostile_exit.gau");
  std::ofstream(dir / "panel.cfg") << "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=300,200\n"
                                   << "gauge00=hostile_exit!Hostile Module, 0, 0, 100\n";
  r = panelhost("fly --headless --panel panel.cfg --gauges gauges --seconds 1 --out out", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the command ended before it finished (exit status 0) while loading"), std::string::npos) << r.err;

  std::string json = (dir / "report.json").string();
  r = panelhost("validate " + path + " --level 1 --seed 1 --json " + json, dir);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("FAIL  no crash or hang: ended (status 0) before it reported while reading its declarations"),
            std::string::npos)
      << r.out;
  std::ifstream in(json);
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_EQ(report["ok"], false);
}

// Outside text in a message has its control bytes written out: a script line cannot clear the
// terminal or forge a line of its own.
TEST_F(HostFaultsTest, ControlBytesInMessagesAreEscaped) {
  Outcome r = probe_script(std::string("var 65 1\x1b[2J\x07" "forged\x7f\n"), dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'1\\x1B[2J\\x07forged\\x7F' is not a number"), std::string::npos) << r.err;
}

// A panel.cfg's bytes in an error or a warning are written out escaped by every command that
// reads the file (serve ends at once on the error; with only a warning it would fly on).
TEST_F(HostFaultsTest, ControlBytesOfAPanelFileAreEscapedInEveryCommand) {
  const fs::path cfg = dir / "panel.cfg";
  const std::string fly = "fly --headless --seconds 0.1 --out '" + (dir / "out").string() + "' --panel '" + cfg.string() + "'";
  const std::string serve = "serve --port 0 --panel '" + cfg.string() + "'";
  const std::string describe = "describe '" + cfg.string() + "'";
  const struct {
    const char* what;
    std::string cfg;
    const char* message;
    std::vector<std::string> commands;
  } files[] = {
      {"an error", "[Window00]\nsize_mm=80\x1b[2J\x07,60\n", "width '80\\x1B[2J\\x07' is not a whole number", {fly, serve, describe}},
      {"a warning", "[Window00]\nsize_mm=80,60\nfoo\x1b[2J=1\n", "key 'foo\\x1B[2J' in [Window00] is not used here", {fly, describe}},
  };
  for (const auto& f : files) {
    std::ofstream(cfg, std::ios::binary) << "[Window Titles]\nWindow00=Main\n\n" << f.cfg;
    for (const std::string& c : f.commands) {
      SCOPED_TRACE(std::string(f.what) + ": " + c);
      Outcome r = panelhost(c, dir);
      EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
    }
  }
}
