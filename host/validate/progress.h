#pragma once

// What a validating child process shares with its parent while it runs: the step it is in, the
// fuzzed frame and that frame's inputs, so that a crash or a hang can be reported with what
// reproduces it.

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace panelhost::validate {

enum class ActionKind : int32_t {
  none,
  var_f64,      // a: token, v: value
  var_i32,      // a: token, b: value
  var_text,     // a: token, b: length
  block_bytes,  // a: offset, b: bytes written from there
  block_fill,   // a: the byte the whole block was filled with (-1: random bytes)
  block_f64,    // a: offset, v: value
  block_i32,    // a: offset, b: value
  clock,        // v: seconds
  failure,      // a: key, b: 1 on, 0 off
  mouse,        // a: x, b: y, c: event bits
};

struct Action {
  ActionKind kind = ActionKind::none;
  int32_t a = 0;
  int32_t b = 0;
  uint32_t c = 0;
  double v = 0.0;
};

inline constexpr int kMaxActions = 24;

struct Progress {
  std::atomic<int64_t> frame{-1};  // the fuzzed frame running, or -1 outside the fuzzed frames
  std::atomic<uint64_t> beat{0};   // grows as the child goes on
  char step[160] = {};           // the step running
  int32_t action_count = 0;
  Action actions[kMaxActions];
};

// A frame's inputs as JSON ({"var": 65, "value": "nan"}, {"mouse": [x, y], "event": bits}, ...).
nlohmann::json actions_json(const Action* actions, int count);

}  // namespace panelhost::validate
