#pragma once

// The live panel: the windows of the panel in an SDL window, flying the session's scenario in
// real time, with the mouse going to the gauges and the pilot's keys.

#include <functional>
#include <string>
#include <vector>

#include "panelhost/flight_loop.h"
#include "panelhost/render.h"

namespace panelhost::live {

// Whether a display can be opened (SDL's video starts).
bool display_available();

// What a test (or a recorder) may do after each frame: push events into SDL's queue (for the
// SDL window `window_id`), look at the session and the window's pixels. `to_window` turns a point
// of a panel window (window index, x, y in its own units) into SDL window pixels. Return false to
// end the run.
using ToWindow = std::function<std::pair<int, int>(std::size_t window, double x, double y)>;

// Where a live frame's time goes, in milliseconds: the whole frame (events, simulation, gauges,
// drawing and present), the simulation with the gauges' frames, bringing the panel windows'
// pictures up to date and laying what changed into the window's pixels, and sending the changed
// rectangles to the window system (0 for a frame in which nothing changed).
struct LiveTimes {
  fly::FrameTimes whole, simulation, drawing, present;
  uint64_t uploads = 0;   // rectangles sent to the window system
  uint64_t pixels = 0;    // the pixels in them
  uint64_t presents = 0;  // frames presented
};

// A frame as the hook sees it.
struct Frame {
  long number;
  uint32_t window_id;
  ToWindow to_window;
  const Canvas& screen;  // the window's pixels as sent to the window system
  LiveTimes& times;      // the run's times so far (a hook may start them again)
};

struct FrameHook {
  std::function<bool(const Frame& frame)> after_frame;
  bool unpaced = false;         // frames back to back, not at the simulator's rate (a benchmark)
  LiveTimes* times = nullptr;   // when given, filled with the run's frame times at its end
};

// Flies the session in a window until it is closed (Escape or the window's close button), the
// scenario ends with options.seconds given, or the hook says so. Prints the frame times at exit.
// Returns the exit status; -1 when no window could be opened.
int fly_live(fly::Session& session, const fly::FlyOptions& options, const FrameHook* hook = nullptr);

// The keys, for the help text and docs/flying.md (checked by tests/docs_test.cpp): key, what it does.
struct KeyHelp {
  const char* key;
  const char* action;
};
const std::vector<KeyHelp>& key_help();

}  // namespace panelhost::live
