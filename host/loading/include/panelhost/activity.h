#pragma once

// What the program is doing (loading a module, flying the panel, a probe script's line), kept in
// a buffer that its guard process can read: a command whose process ends before it finished
// (a module that ends the process from its own code) is reported with the step it was in.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace panelhost {

// Where the notes go (memory shared with the guard); none until set.
void set_activity_buffer(char* buffer, std::size_t size);
// Replaces the note (cut to the buffer); allocates nothing.
void note_activity(std::string_view what);
// The note as it stands.
std::string activity();

// A request to stop the command (a signal: INT, TERM, HUP, or the guard's death), which long
// commands (a flight, a probe script) answer by ending as they would at their end, writing what
// they write. The signal, or 0. Safe in a signal handler.
void request_stop(int signal);
int stop_requested();

// The calls into modules' code, as the host makes them (each of its calls into a module enters and
// leaves once), and the module of the latest: what a watchdog reads to tell a module that does
// not return (the count stands still while the depth is above 0) from a host at work, and what a
// crash is reported with. Kept in memory shared with the guard once it is set.
struct ModuleCalls {
  std::atomic<uint32_t> depth{0};
  std::atomic<uint32_t> count{0};  // wraps: only its changes count
  char module[128] = {};  // the module's name, of the latest call
};
void set_module_calls(ModuleCalls* shared);  // null: back to the process's own
ModuleCalls& module_calls();
void enter_module(std::string_view name);  // allocates nothing
void leave_module();

// A note for the length of a scope; the one before it comes back after.
class ActivityScope {
 public:
  explicit ActivityScope(std::string_view what);
  ~ActivityScope();
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace panelhost
