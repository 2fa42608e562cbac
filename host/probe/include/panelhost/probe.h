#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "panelhost/host.h"

namespace panelhost {

// A bad script line: its number and the reason.
class ProbeError : public std::runtime_error {
 public:
  ProbeError(int line, const std::string& why) : std::runtime_error(why), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Draws the host's gauges to a PNG file; set by the program once the renderer is linked in.
using RenderFunction = std::function<void(Host&, const std::string& path)>;

struct ProbeCommand;

// One line of a probe script as its command sees it: the words after the command, the whole line,
// and the strict readers of its numbers. fail() and usage() throw ProbeError with the line's
// number; a command may also throw HostError (or any std::exception) with the reason.
class ProbeLine {
 public:
  ProbeLine(const ProbeCommand& command, int number, const std::string& text, std::vector<std::string> args, Host& host,
            std::ostream& out, const RenderFunction& render)
      : command(command), number(number), text(text), args(std::move(args)), host(host), out(out), render(render) {}

  [[noreturn]] void fail(const std::string& why) const;
  [[noreturn]] void usage() const;  // "usage: " and the command's usage
  // usage() unless the line has lo to hi arguments.
  void arguments(std::size_t lo, std::size_t hi) const;
  // Argument i as a whole number within lo..hi, as a number (nan, inf included), as a number
  // within lo..hi.
  int64_t whole(std::size_t i, int64_t lo, int64_t hi) const;
  double real(std::size_t i) const;
  double real(std::size_t i, double lo, double hi) const;
  // The text of the line after its first n words (the separator after the last one dropped).
  std::string rest(std::size_t n) const;

  const ProbeCommand& command;
  const int number;
  const std::string& text;
  std::vector<std::string> args;
  Host& host;
  std::ostream& out;
  const RenderFunction& render;
};

// A command of the probe language: its name, its usage (what follows "usage: " when a line cannot
// be read) and what it does.
struct ProbeCommand {
  const char* name;
  const char* usage;
  void (*run)(ProbeLine& line);
};

// Every command: the host's own, then those another part of the host added.
const std::vector<ProbeCommand>& probe_commands();
// Adds the commands of another part of the host to the table (the simulator stand-in's `answers`,
// `advance` and `sim`); a name already in the table keeps its row.
void add_probe_commands(const ProbeCommand* commands, std::size_t count);

// Runs a probe script against a host, one command per line; dump lines go to out. Throws
// ProbeError for the first bad line.
void run_probe(std::istream& script, Host& host, std::ostream& out, const RenderFunction& render = {});

// Runs one probe command line (a script of one line) against a host.
void run_probe_line(const std::string& line, int line_number, Host& host, std::ostream& out,
                    const RenderFunction& render = {});

}  // namespace panelhost
