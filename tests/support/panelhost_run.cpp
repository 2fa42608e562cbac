/*
 * Test helpers that run the panelhost program through the shell and look at processes through
 * /proc. run_panelhost reads standard output through a pipe and standard error back from a file in
 * the folder it is given, such as a TempDir's, which is removed with its contents when the TempDir
 * ends. child_of and alive both read /proc/PID/stat through one parser that steps past the
 * command's name.
 */
#include "panelhost_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zt84test {

TempDir::TempDir(const std::string& prefix)
    : path_(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()))) {
  // The name holds only the prefix and the pid, so two TempDirs with one prefix in one process
  // share a folder.
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

Outcome run_panelhost(const std::string& arguments, const std::filesystem::path& dir, const std::filesystem::path& cwd,
                      const std::string& before) {
  const std::filesystem::path err = dir / "panelhost.err";
  std::string cmd = before + " " + ZT84_PANELHOST + " " + arguments + " 2>'" + err.string() + "'";
  if (!cwd.empty()) cmd = "cd '" + cwd.string() + "' && " + cmd;
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  // When the shell cannot be started, status stays -1 and both texts stay empty.
  if (p == nullptr) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream text;
  text << std::ifstream(err).rdbuf();
  r.err = text.str();
  return r;
}

namespace {

// The fields of /proc/PID/stat after the command's name (which may hold spaces and parentheses):
// the state first, then the parent's pid. False when the process is gone.
bool stat_after_name(const std::filesystem::path& proc, char& state, long& ppid) {
  std::ifstream stat(proc / "stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The last ')' ends the name, so "12 (a) b) S 1" leaves " S 1": state 'S', parent 1.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  return static_cast<bool>(rest >> state >> ppid);
}

}  // namespace

pid_t child_of(pid_t parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    char state = 0;
    long ppid = 0;
    if (stat_after_name(entry.path(), state, ppid) && ppid == parent)
      return static_cast<pid_t>(std::stol(entry.path().filename().string()));
  }
  return -1;
}

bool alive(pid_t p) {
  char state = 0;
  long ppid = 0;
  return stat_after_name("/proc/" + std::to_string(p), state, ppid) && state != 'Z';
}

}  // namespace zt84test
