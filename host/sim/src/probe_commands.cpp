// The stand-in's probe commands: a script can switch on the simulator's answers, move it with
// scenario actions and advance the flight model, to check a click end to end.

#include <cmath>
#include <sstream>

#include "panelhost/probe.h"
#include "panelhost/scenario.h"

namespace panelhost::sim {

namespace {
constexpr double kStep = 1.0 / 18.0;  // the simulator's frame
}

Simulator& attached_simulator(Host& host) {
  std::shared_ptr<void>& slot = host.attachment("simulator");
  if (!slot) {
    auto sim = std::make_shared<Simulator>(host);
    sim->set_answering(false);
    slot = sim;
  }
  return *static_cast<Simulator*>(slot.get());
}

void run_action(Host& host, Simulator& sim, const std::string& action, const std::string& source) {
  std::istringstream in("0 " + action);
  Scenario one = parse_scenario(in, source);
  Flight flight(host, sim, std::move(one));
  flight.fire_now();
}

void register_probe_commands() {
  add_probe_command("answers", [](const std::vector<std::string>& args, const std::string&, Host& host, std::ostream&) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) throw HostError("usage: answers on|off");
    attached_simulator(host).set_answering(args[0] == "on");
  });
  add_probe_command("advance", [](const std::vector<std::string>& args, const std::string&, Host& host, std::ostream&) {
    double seconds = args.size() == 1 ? std::strtod(args[0].c_str(), nullptr) : -1;
    if (args.size() != 1 || !(seconds >= 0 && seconds <= 86400)) throw HostError("usage: advance SECONDS (0 to 86400)");
    Simulator& sim = attached_simulator(host);
    for (long n = std::lround(seconds / kStep); n > 0; --n) sim.step(kStep);
    sim.publish();
  });
  add_probe_command("sim", [](const std::vector<std::string>& args, const std::string& line, Host& host, std::ostream&) {
    if (args.empty()) throw HostError("usage: sim ACTION ... (switch, set, lateral, vertical, event, phase)");
    std::string action = line.substr(line.find("sim") + 3);
    try {
      run_action(host, attached_simulator(host), action, "sim");
    } catch (const ScenarioError& e) {
      std::string why = e.what();
      throw HostError(why.substr(why.find(": ", why.find(':') + 1) + 2));
    }
  });
}

}  // namespace panelhost::sim
