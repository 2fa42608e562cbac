#pragma once

// `panelhost fly`: the whole panel of a panel.cfg flying a scenario with the simulator stand-in,
// headless (pictures at the end) or live in a window.

#include <string>
#include <utility>
#include <vector>

#include "panelhost/flight_loop.h"
#include "panelhost/render.h"

namespace CLI {
class App;
}

namespace panelhost::fly {

// Adds the `fly` subcommand to the program's command line.
CLI::App* add_fly_command(CLI::App& app, FlyOptions& options);
// Runs it: headless when asked or when no display can be opened. Exit status 0, or 2 for bad input.
int run_fly(FlyOptions options);

// Headless: flies, then writes DIR/panel.png, DIR/flight.png and the dump. Deterministic.
int fly_headless(Session& session, FlyOptions options);
// Headless with a feed: frames at the simulator's rate in real time until --seconds have passed
// or a stop signal comes (the run loop's signals, panelhost/run_loop.h), the feed's status changes
// on stderr; then DIR/panel.png and the dump.
int fly_feed_headless(Session& session, FlyOptions options);

// A contact sheet: pictures with their labels, in rows.
Canvas contact_sheet(const std::vector<std::pair<Canvas, std::string>>& shots, int columns);

}  // namespace panelhost::fly
