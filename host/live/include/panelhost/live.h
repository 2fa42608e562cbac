#pragma once

// The live panel: the windows of the panel in an SDL window, flying the session's scenario in
// real time, with the mouse going to the gauges and the pilot's keys.

#include "panelhost/fly.h"

namespace panelhost::live {

// Whether a display can be opened (SDL's video starts).
bool display_available();

// Flies the session in a window until it is closed (or the scenario ends, with options.seconds
// given, after that many seconds). Returns the exit status; -1 when no window could be opened.
int fly_live(fly::Session& session, const fly::FlyOptions& options);

// The keys, for the help text and the README: key, what it does.
struct KeyHelp {
  const char* key;
  const char* action;
};
const std::vector<KeyHelp>& key_help();

}  // namespace panelhost::live
