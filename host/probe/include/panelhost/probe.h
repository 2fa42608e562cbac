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

// A probe command that another part of the host adds (the simulator stand-in's `answers`, `fly`
// and `sim`): it gets the words after the command and the whole line; it throws HostError with
// the reason when the line cannot be run.
using ProbeCommand =
    std::function<void(const std::vector<std::string>& args, const std::string& line, Host& host, std::ostream& out)>;
void add_probe_command(const std::string& name, ProbeCommand command);

// Runs a probe script against a host, one command per line; dump lines go to out. Throws
// ProbeError for the first bad line.
void run_probe(std::istream& script, Host& host, std::ostream& out, const RenderFunction& render = {});

// Runs one probe command line (a script of one line) against a host.
void run_probe_line(const std::string& line, int line_number, Host& host, std::ostream& out,
                    const RenderFunction& render = {});

}  // namespace panelhost
