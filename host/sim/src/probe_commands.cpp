// The stand-in's probe commands: a script can switch on the simulator's answers, move it with
// scenario actions and advance the flight model, to check a click end to end.

#include <cmath>
#include <iterator>
#include <sstream>

#include "panelhost/probe.h"
#include "panelhost/scenario.h"
#include "zt84/services.h"

namespace panelhost::sim {

namespace {
constexpr double kStep = 1.0 / zt::kFrameRate;  // the simulator's frame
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

namespace {

// The stand-in's rows of the probe language.
constexpr ProbeCommand kCommands[] = {
    {"answers", "answers on|off",
     [](ProbeLine& l) {
       l.arguments(1, 1);
       if (l.args[0] != "on" && l.args[0] != "off") l.usage();
       attached_simulator(l.host).set_answering(l.args[0] == "on");
     }},
    {"advance", "advance SECONDS (0 to 86400)",
     [](ProbeLine& l) {
       l.arguments(1, 1);
       double seconds = l.real(0, 0, 86400);
       Simulator& sim = attached_simulator(l.host);
       for (long n = std::lround(seconds / kStep); n > 0; --n) sim.step(kStep);
       sim.publish();
     }},
    {"sim", "sim ACTION ... (switch, set, lateral, vertical, event, phase)",
     [](ProbeLine& l) {
       if (l.args.empty()) l.usage();
       try {
         run_action(l.host, attached_simulator(l.host), l.rest(1), "sim");
       } catch (const ScenarioError& e) {
         std::string why = e.what();
         l.fail(why.substr(why.find(": ", why.find(':') + 1) + 2));
       }
     }},
};

}  // namespace

void register_probe_commands() { add_probe_commands(kCommands, std::size(kCommands)); }

}  // namespace panelhost::sim
