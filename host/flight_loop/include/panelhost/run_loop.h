#pragma once

// The paced loop under every front end of the whole panel (`fly` headless, the live window,
// `serve`): opening the session, the frames at the simulator's rate, the signals, the dump on
// request and the end-of-run outputs. A front end brings only its turn: its input, the session's
// frames and what it shows.
//
// Signals while a run flies: INT, TERM and HUP end it as its end would (pictures and dump
// written); a second one ends the process at once. USR1 writes the dump now.

#include <memory>
#include <string>
#include <string_view>

#include "panelhost/flight_loop.h"

namespace CLI {
class App;
}

namespace panelhost::fly {

// The options of the flight itself (panel, scenario, gauges, seconds, out, dump, windows, feed),
// for every command that flies the panel.
void add_flight_options(CLI::App& command, FlyOptions& options);

// What a front end brings to the loop.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // After the panel's first frame, before the first turn.
  virtual void begin(Session&) {}
  // One turn: the front end's input, the session's frame (or none), what it shows. False ends
  // the run.
  virtual bool turn(Session& session) = 0;
  // Turns back to back (a deterministic headless flight, a benchmark) instead of at the
  // simulator's frame rate.
  virtual bool paced() const { return true; }
};

// The session of a run; null, with the reason said on stderr (escaped: it can carry the bytes of
// a panel.cfg or scenario), when its files or its feed are refused.
std::unique_ptr<Session> open_session(const FlyOptions& options, std::string_view command);

// Runs the loop until the front end ends it or a signal asks to stop.
void run_frames(Session& session, const FlyOptions& options, FrontEnd& front, std::string_view command);

// The end of a run: DIR/panel.png (when `picture`; its path in `panel_png`) and the dump, each
// written whatever became of the other. False, with the reasons said, when one could not be.
bool write_end_outputs(Session& session, const FlyOptions& options, bool picture, std::string& panel_png);

// An error of a run on stderr: "panelhost COMMAND: MESSAGE", the message escaped.
void say_error(std::string_view command, std::string_view message);

}  // namespace panelhost::fly
