#pragma once

#include <functional>

namespace panelhost::cli {

// Runs a command in a child process and, however it ended (an exit, a crash of a module, a
// signal), removes the shared state block object when no other process holds it, so that no run
// of the program leaves one behind. Signals that ask the program to stop are passed on to the
// command. Returns the command's exit status; a command that died of a signal makes this process
// die of the same signal after the clean-up.
int run_guarded(const std::function<int()>& command);

}  // namespace panelhost::cli
