/*
 * Keeps three kinds of process-wide state: a note of what the program is doing, a stop signal, and
 * counts of calls into modules. Notes go into a buffer that the caller supplies through
 * set_activity_buffer. Until that call, note_activity does nothing and activity returns an empty
 * string. Module calls are counted in a record of the process's own until set_module_calls points
 * them at a shared one. ActivityScope saves the current note and puts it back when the scope ends.
 */
#include "panelhost/activity.h"

#include <csignal>
#include <cstring>

namespace panelhost {
namespace {

char* g_buffer = nullptr;
std::size_t g_size = 0;
volatile sig_atomic_t g_stop = 0;
ModuleCalls g_own_calls;
ModuleCalls* g_calls = &g_own_calls;

}  // namespace

void set_activity_buffer(char* buffer, std::size_t size) {
  g_buffer = size > 0 ? buffer : nullptr;
  g_size = size;
  if (g_buffer != nullptr) g_buffer[0] = '\0';
}

void note_activity(std::string_view what) {
  if (g_buffer == nullptr) return;
  // g_size is at least 1 here, because a zero size leaves the buffer null, so one byte always
  // remains for the terminator; for example, with g_size 8, "loading gauge" is cut to "loading".
  std::size_t n = what.size() < g_size - 1 ? what.size() : g_size - 1;
  std::memcpy(g_buffer, what.data(), n);
  g_buffer[n] = '\0';
}

void set_module_calls(ModuleCalls* shared) { g_calls = shared != nullptr ? shared : &g_own_calls; }

ModuleCalls& module_calls() { return *g_calls; }

void enter_module(std::string_view name) {
  ModuleCalls& c = *g_calls;
  const std::size_t n = name.size() < sizeof c.module - 1 ? name.size() : sizeof c.module - 1;
  // A name that already stands is not rewritten, so a reader of the shared record never sees it
  // half-copied when the same module is entered again.
  if (std::strncmp(c.module, name.data(), n) != 0 || c.module[n] != '\0') {
    std::memcpy(c.module, name.data(), n);
    c.module[n] = '\0';
  }
  c.depth.fetch_add(1, std::memory_order_relaxed);
  c.count.fetch_add(1, std::memory_order_relaxed);
}

void leave_module() {
  ModuleCalls& c = *g_calls;
  c.depth.fetch_sub(1, std::memory_order_relaxed);
  c.count.fetch_add(1, std::memory_order_relaxed);
}

void request_stop(int signal) { g_stop = signal; }

int stop_requested() { return g_stop; }

// strnlen stops at g_size, so the read stays inside the buffer even if the shared memory lacks a
// terminator.
std::string activity() { return g_buffer == nullptr ? std::string() : std::string(g_buffer, strnlen(g_buffer, g_size)); }

ActivityScope::ActivityScope(std::string_view what) : previous_(activity()) { note_activity(what); }

ActivityScope::~ActivityScope() { note_activity(previous_); }

}  // namespace panelhost
