#pragma once

// Running the panelhost program from a test, with a temporary folder of the test's own for what it
// reads and writes.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace zt84test {

// What a run of panelhost gave: its exit status (-1 when it did not exit) and what it wrote.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// A folder of its own under the system's temporary folder, named after `prefix` and the test
// process; removed with everything in it at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs `panelhost ARGUMENTS` (words as the shell reads them) in the folder `cwd` (empty: the
// test's own), keeping its standard error in a file of `dir`; `before` goes before the program on
// the shell's line ("ulimit -f 1;", "X=1").
Outcome run_panelhost(const std::string& arguments, const std::filesystem::path& dir,
                      const std::filesystem::path& cwd = {}, const std::string& before = {});

// A child process of `parent` (the first /proc lists), or -1 when it has none.
pid_t child_of(pid_t parent);

// Whether a process runs: an ended one that waits as a zombie to be reaped does not.
bool alive(pid_t p);

}  // namespace zt84test
