#include "panelhost/activity.h"

#include <csignal>
#include <cstring>

namespace panelhost {
namespace {

char* g_buffer = nullptr;
std::size_t g_size = 0;
volatile sig_atomic_t g_stop = 0;

}  // namespace

void set_activity_buffer(char* buffer, std::size_t size) {
  g_buffer = size > 0 ? buffer : nullptr;
  g_size = size;
  if (g_buffer != nullptr) g_buffer[0] = '\0';
}

void note_activity(std::string_view what) {
  if (g_buffer == nullptr) return;
  std::size_t n = what.size() < g_size - 1 ? what.size() : g_size - 1;
  std::memcpy(g_buffer, what.data(), n);
  g_buffer[n] = '\0';
}

void request_stop(int signal) { g_stop = signal; }

int stop_requested() { return g_stop; }

std::string activity() { return g_buffer == nullptr ? std::string() : std::string(g_buffer, strnlen(g_buffer, g_size)); }

ActivityScope::ActivityScope(std::string_view what) : previous_(activity()) { note_activity(what); }

ActivityScope::~ActivityScope() { note_activity(previous_); }

}  // namespace panelhost
