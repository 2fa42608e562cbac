// Every file the host writes is written whole or not at all: a write that fails (a full disk, a
// file size limit, a folder that is missing) leaves the earlier file as it was and no temporary
// beside it, and the error names the file and the system's reason; a command refuses an output it
// could not write before it starts its work.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gauge_test.h"
#include "panelhost/output_file.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string read_file(const fs::path& p) {
  std::stringstream s;
  s << std::ifstream(p, std::ios::binary).rdbuf();
  return s.str();
}

class OutputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zt84test::use_private_block();
    dir = fs::temp_directory_path() / ("output-files-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "gauges");
    fs::copy_file(zt84test::module_path("climbrate"), dir / "gauges" / "climbrate.gau");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs a panelhost command line in `dir`, its files limited to `file_limit` bytes when not 0
  // (writes beyond fail with EFBIG, as on a full disk with ENOSPC).
  Outcome panelhost(const std::string& arguments, rlim_t file_limit = 0) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      int out = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644), err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      if (file_limit > 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{file_limit, file_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      std::string command = std::string(ZT84_PANELHOST) + " " + arguments;
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(dir / "stdout");
    r.err = read_file(dir / "stderr");
    return r;
  }

  // The files of a folder whose names start with '.' (the temporaries).
  static std::vector<std::string> hidden_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir;
};

TEST_F(OutputFilesTest, TheHelperReplacesAFileOnlyWhenComplete) {
  const fs::path file = dir / "kept.txt";
  std::ofstream(file) << "the earlier file";
  {
    panelhost::OutputFile out(file.string());
    out.write("half of a new fi");
    // Never committed (an error came between): the earlier file stays, and no temporary.
  }
  EXPECT_EQ(read_file(file), "the earlier file");
  EXPECT_TRUE(hidden_files(dir).empty());
  panelhost::write_file(file.string(), "the new file");
  EXPECT_EQ(read_file(file), "the new file");
  EXPECT_TRUE(hidden_files(dir).empty());
  // A link is followed: the file it leads to is replaced, the link stays a link.
  fs::create_symlink(file, dir / "link.txt");
  panelhost::write_file((dir / "link.txt").string(), "through the link");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(read_file(file), "through the link");
}

TEST_F(OutputFilesTest, TheHelperNamesTheFileAndTheSystemsReason) {
  std::ofstream(dir / "plain") << "x";
  const struct {
    std::string path;
    std::string says;
  } cases[] = {
      {"/dev/full", "cannot write /dev/full: No space left on device"},
      {(dir / "missing" / "a.png").string(), "cannot write " + (dir / "missing" / "a.png").string() + ": No such file or directory"},
      {(dir / "plain" / "a.png").string(), "cannot write " + (dir / "plain" / "a.png").string() + ": Not a directory"},
      {dir.string(), "cannot write " + dir.string() + ": Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      panelhost::write_file(c.path, std::string(100000, 'x'));
      ADD_FAILURE() << "written";
    } catch (const panelhost::OutputError& e) {
      EXPECT_EQ(std::string(e.what()), c.says);
    }
  }
  EXPECT_TRUE(fs::exists("/dev/full"));
}

// Each command that writes, on a disk that takes no more than 1 KB a file: the earlier output
// stays whole, the error names it with the system's reason, the command fails, nothing is left.
TEST_F(OutputFilesTest, AFailedWriteLeavesTheEarlierOutput) {
  fs::create_directories(dir / "out");
  const std::string climbrate = (dir / "gauges" / "climbrate.gau").string();
  const struct {
    std::string command;
    std::vector<std::string> files;  // relative to dir
  } cases[] = {
      {"render " + climbrate + " -o out.png", {"out.png"}},
      {"gallery -g gauges -o sheet.png", {"sheet.png"}},
      {"validate " + climbrate + " --level 1 --seed 1 --json report.json", {"report.json"}},
      {"fly --headless --seconds 2 --out out --dump dump.json", {"out/panel.png", "out/flight.png", "dump.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    for (const std::string& f : c.files) std::ofstream(dir / f) << "an earlier good " << f;
    Outcome r = panelhost(c.command, 1024);
    EXPECT_NE(r.status, 0) << r.err;
    for (const std::string& f : c.files) {
      EXPECT_EQ(read_file(dir / f), "an earlier good " + f);
      EXPECT_NE(r.err.find("cannot write " + f + ": File too large"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(hidden_files(dir).empty());
    EXPECT_TRUE(hidden_files(dir / "out").empty());
  }
}

// An output that cannot be written is refused before the work: no flight, no validation.
TEST_F(OutputFilesTest, UnwritableOutputsAreRefusedAtStart) {
  std::ofstream(dir / "plain") << "x";
  const std::string climbrate = (dir / "gauges" / "climbrate.gau").string();
  const struct {
    std::string command;
    std::string says;
  } cases[] = {
      {"fly --headless --seconds 600 --dump missing/dump.json", "cannot write missing/dump.json: No such file or directory"},
      {"fly --headless --seconds 600 --out plain/out", "cannot make plain/out"},
      {"validate " + climbrate + " --level 10 --json missing/report.json",
       "cannot write missing/report.json: No such file or directory"},
      {"render " + climbrate + " -o plain/x.png", "cannot write plain/x.png: Not a directory"},
      {"gallery -g gauges -o missing/sheet.png", "cannot write missing/sheet.png: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto started = std::chrono::steady_clock::now();
    Outcome r = panelhost(c.command);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  }
}

}  // namespace
