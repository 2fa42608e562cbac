// Where the program's own files are: the paths file beside a build's programs, and the installed
// layout without it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "panelhost/paths.h"

namespace {

using panelhost::paths::File;
using panelhost::paths::read_entry;
using panelhost::paths::where;

TEST(Paths, PathsFileEntries) {
  struct Case {
    const char* text;
    const char* kind;
    const char* expected;
  };
  const Case cases[] = {
      {"gauges=../gauges\n", "gauges", "../gauges"},
      {"# comment\n\nadf2=../adf2/adf2mod.so\r\ngauges=g\n", "adf2", "../adf2/adf2mod.so"},  // CRLF, comments
      {"gauges2=wrong\ngauges=right\n", "gauges", "right"},                                      // a longer key is another
      {"gauge=wrong\n", "gauges", ""},                                                          // a shorter one too
      {"panel\n=x\ngallery=\n", "panel", ""},                                                   // no '=': nothing
      {"gallery=\n", "gallery", ""},                                                            // empty: the default
      {"", "panel", ""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(read_entry(in, c.kind), c.expected) << c.text;
  }
}

// A test program of the build tree finds the build's files through the paths file beside it.
TEST(Paths, BuildTreeFilesBesideTheProgram) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::exists(panelhost::paths::program_folder() / "panelhost.paths"));
  EXPECT_TRUE(fs::is_directory(where(File::gauges))) << where(File::gauges);
  EXPECT_TRUE(fs::is_regular_file(where(File::adf2))) << where(File::adf2);
  EXPECT_TRUE(fs::is_regular_file(where(File::panel))) << where(File::panel);
  EXPECT_TRUE(fs::is_regular_file(fs::path(where(File::gallery)) / "climbrate" / "gallery.probe")) << where(File::gallery);
  EXPECT_TRUE(fs::equivalent(where(File::gauges), ZT84_MODULE_DIR));
  EXPECT_TRUE(fs::equivalent(where(File::adf2), ZT84_ADF2_STAND_IN_PATH));
  EXPECT_TRUE(fs::equivalent(where(File::panel), ZT84_SOURCE_PANEL_CFG));
}

}  // namespace
