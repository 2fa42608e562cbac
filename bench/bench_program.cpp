/*
 * Gives each benchmark program a shared-memory block named for its process, removes it at normal
 * exit or on a fatal signal, and runs Google Benchmark. use_private_block publishes the name in
 * ZT84_BLOCK_NAME and records the object that remove_private_block unlinks, and run_benchmarks
 * calls it before any benchmark runs.
 */
#include "bench_program.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "alloc_count.h"
#include "panelhost/render.h"

namespace {

// Zero-filled until use_private_block writes it, so removing before then unlinks nothing.
char g_block_object[64];  // "/zt84-<program>-<pid>", for shm_unlink

void remove_block_and_die(int sig) {
  zt84bench::remove_private_block();
  signal(sig, SIG_DFL);
  // The default action is restored first, so raising again ends the process by the same signal.
  raise(sig);
}

}  // namespace

namespace zt84bench {

void remove_private_block() {
  if (g_block_object[0] != '\0') shm_unlink(g_block_object);
}

void use_private_block(const char* program) {
  const std::string name = std::string("zt84-") + program + "-" + std::to_string(getpid());
  setenv("ZT84_BLOCK_NAME", name.c_str(), 1);
  std::snprintf(g_block_object, sizeof g_block_object, "/%s", name.c_str());
  std::atexit(remove_private_block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE})
    signal(sig, remove_block_and_die);
}

int run_benchmarks(int argc, char** argv, const char* program, void (*at_end)()) {
  use_private_block(program);
  panelhost::quiet_warnings(true);
  trace_allocations(false);  // reads ZT84_BENCH_ALLOC_TRACE
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (at_end != nullptr) at_end();
  remove_private_block();
  return 0;
}

}  // namespace zt84bench
