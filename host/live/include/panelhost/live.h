#pragma once

// The live panel: the windows of the panel in an SDL window, flying the session's scenario in
// real time, with the mouse going to the gauges and the pilot's keys.

#include <functional>
#include <string>
#include <vector>

#include "panelhost/flight_loop.h"

struct SDL_Window;
struct SDL_Renderer;

namespace panelhost::live {

// Whether a display can be opened (SDL's video starts).
bool display_available();

// What a test (or a recorder) may do after each frame: push events into SDL's queue (for the
// SDL window `window_id`), look at the session. `to_window` turns a point of a panel window
// (window index, x, y in its own units) into SDL window pixels. Return false to end the run.
using ToWindow = std::function<std::pair<int, int>(std::size_t window, double x, double y)>;
struct FrameHook {
  std::function<bool(long frame, uint32_t window_id, const ToWindow& to_window)> after_frame;
};

// Flies the session in a window until it is closed (Escape or the window's close button), the
// scenario ends with options.seconds given, or the hook says so. Prints the frame times at exit.
// Returns the exit status; -1 when no window could be opened.
int fly_live(fly::Session& session, const fly::FlyOptions& options, const FrameHook* hook = nullptr);

// The keys, for the help text and the README: key, what it does.
struct KeyHelp {
  const char* key;
  const char* action;
};
const std::vector<KeyHelp>& key_help();

}  // namespace panelhost::live
