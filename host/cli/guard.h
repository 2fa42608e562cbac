#pragma once

#include <functional>

namespace panelhost::cli {

// Runs a command in a child process and, however it ended (an exit, a crash of a module, a
// signal), removes the shared state block object when no other process holds it, so that no run
// of the program leaves one behind. Signals that ask the program to stop (INT, TERM, HUP) are
// passed on to the command, which ends in its own time (panelhost/activity.h), as does a command
// whose guard was killed outright; one that does not end within a few seconds dies of the signal. A command that ends without
// finishing (a module that ends the process) fails, the message naming what it was doing
// (panelhost/activity.h). Returns the command's exit status; a command that died of a signal makes
// this process die of the same signal after the clean-up. A command that crashes (a fault, an
// abort) is said with the signal and the module whose code it was in (or the step it was at) and
// fails with status 2. With hang_seconds above 0, a call into a module's code that has not
// returned for that long stops the command (status 2), said the same way.
int run_guarded(const std::function<int()>& command, int hang_seconds = 0);

}  // namespace panelhost::cli
