#include "watch.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "allocation_count.h"
#include "kind_records.h"

namespace panelhost::validate {
namespace {

constexpr std::size_t kMotionSlots = 1024;
constexpr std::size_t kTextSlots = 512;
constexpr std::size_t kGuardBytes = 64;
constexpr unsigned char kGuard = 0xA5;
// Holds up to 512 distinct looked-up tokens; note_token drops any beyond that without a finding.
constexpr std::size_t kTokenSlots = 512;

struct MotionWatch {
  zt::ElementCallback original = nullptr;
  int element = 0;
  const char* kind = "";
  const char* motion = "";
};

struct TextWatch {
  zt::StringCallback original = nullptr;
  zt::StringElement* element = nullptr;
  int index = 0;
  std::vector<char> buffer;  // char_count + 1 characters, then the guard
};

struct State {
  std::array<MotionWatch, kMotionSlots> motions;
  std::size_t motion_count = 0;
  std::array<TextWatch, kTextSlots> texts;
  std::size_t text_count = 0;
  zt::PanelServices* host_services = nullptr;
  zt::PanelServices services{};
  std::array<int32_t, kTokenSlots> tokens{};
  std::size_t token_count = 0;
  WatchFindings findings;
};

State& state() {
  static State s;
  return s;
}

std::string where(int element, const char* kind) { return "element " + std::to_string(element) + " (" + kind + ")"; }

// Adds the allocation difference to the running total and files an item only when it is non-zero.
void note_allocations(uint64_t before, const std::string& what) {
  uint64_t n = g_allocations.count - before;
  state().findings.allocations += n;
  if (n > 0)
    state().findings.items.push_back({"no allocation in frames", what + " allocated " + std::to_string(n) + " time" + (n == 1 ? "" : "s")});
}

double watched_motion(std::size_t slot, zt::ModuleVariable* variable) {
  const MotionWatch& w = state().motions[slot];
  uint64_t before = g_allocations.count;
  double result;
  {
    Armed armed;
    result = w.original(variable);
  }
  // Counting stays paused for the rest of the function, so building finding strings is not charged
  // to the module.
  Armed paused(false);
  if (g_allocations.count != before) note_allocations(before, where(w.element, w.kind) + " " + w.motion + " callback");
  // NaN and ±infinity are filed, but the result is still returned unchanged.
  if (!std::isfinite(result)) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", result);
    state().findings.items.push_back(
        {"finite values", where(w.element, w.kind) + " " + w.motion + " callback returned " + value});
  }
  return result;
}

// The callback sees a private copy of the text. With char_count 8, the buffer holds 73 bytes: 8
// characters and a zero at index 8, then guard bytes at 9 through 72.
double watched_text(std::size_t slot, double value) {
  TextWatch& w = state().texts[slot];
  zt::StringElement& e = *w.element;
  char* host_text = e.text;
  std::size_t chars = static_cast<std::size_t>(e.char_count);
  // With no host text, the buffer keeps what it held before; it starts as zeros from attach.
  if (host_text != nullptr) std::memcpy(w.buffer.data(), host_text, chars + 1);
  std::memset(w.buffer.data() + chars + 1, kGuard, kGuardBytes);
  e.text = w.buffer.data();
  uint64_t before = g_allocations.count;
  double result;
  {
    Armed armed;
    result = w.original(value);
  }
  Armed paused(false);
  // The host pointer is restored before the checks, so the element never keeps pointing at the
  // buffer.
  e.text = host_text;
  if (g_allocations.count != before) note_allocations(before, where(w.index, "string") + " string callback");
  const char* b = w.buffer.data();
  std::size_t past = 0;
  // past becomes one more than the last changed guard byte. If only guard byte 2 changed, past is
  // 3.
  for (std::size_t i = 0; i < kGuardBytes; ++i)
    if (static_cast<unsigned char>(b[chars + 1 + i]) != kGuard) past = i + 1;
  // A text that overwrote its own zero without reaching the guard is also reported.
  if (past > 0 || std::memchr(b, '\0', chars + 1) == nullptr) {
    std::string message = where(w.index, "string") + " wrote past its " + std::to_string(chars) + " characters";
    if (past > 0) message += " (" + std::to_string(past) + " byte" + (past == 1 ? "" : "s") + " beyond the terminating zero)";
    else message += " (no terminating zero within char_count + 1)";
    state().findings.items.push_back({"texts within char_count", std::move(message)});
  }
  if (host_text != nullptr) {
    // At most chars characters, up to the first zero, are copied back and then terminated. The
    // host text never receives an overrun.
    std::size_t n = strnlen(b, chars);
    std::memcpy(host_text, b, n);
    host_text[n] = '\0';
  }
  return result;
}

template <std::size_t I>
double ZT84_CALL motion_stand_in(zt::ModuleVariable* variable) {
  return watched_motion(I, variable);
}
template <std::size_t I>
double ZT84_CALL text_stand_in(double value) {
  return watched_text(I, value);
}

template <std::size_t... I>
constexpr std::array<zt::ElementCallback, sizeof...(I)> motion_stand_ins(std::index_sequence<I...>) {
  return {&motion_stand_in<I>...};
}
template <std::size_t... I>
constexpr std::array<zt::StringCallback, sizeof...(I)> text_stand_ins(std::index_sequence<I...>) {
  return {&text_stand_in<I>...};
}

// Builds 1024 motion and 512 text function pointers at compile time, indexed by slot.
constexpr auto kMotionStandIns = motion_stand_ins(std::make_index_sequence<kMotionSlots>{});
constexpr auto kTextStandIns = text_stand_ins(std::make_index_sequence<kTextSlots>{});

void note_token(const zt::ModuleVariable* variable) {
  State& s = state();
  // Null variables and zero tokens are ignored. Duplicates are found by a linear scan.
  if (variable == nullptr || variable->token == 0) return;
  for (std::size_t i = 0; i < s.token_count; ++i)
    if (s.tokens[i] == variable->token) return;
  if (s.token_count < kTokenSlots) s.tokens[s.token_count++] = variable->token;
}

// The service table handed to the module: each call goes on to the host's with counting paused
// (the variable services below also note the token).
template <auto Member, typename F>
struct PassOn;
template <auto Member, typename R, typename... A>
struct PassOn<Member, R(ZT84_CALL*)(A...)> {
  // Forwards the arguments to the same member of the host's table.
  static R ZT84_CALL call(A... a) {
    Armed paused(false);
    return (state().host_services->*Member)(a...);
  }
};

// Replaces the generic pass-on for this service so that the token is recorded before the host
// call.
void ZT84_CALL pass_initialize_variable(zt::ModuleVariable* v) {
  Armed paused(false);
  note_token(v);
  state().host_services->initialize_variable(v);
}
void ZT84_CALL pass_lookup_variable(zt::ModuleVariable* v) {
  Armed paused(false);
  note_token(v);
  state().host_services->lookup_variable(v);
}

// Callback fields sit at 4-byte boundaries in the packed records: read and written by copying.
template <typename F>
F load(const F* field) {
  F f;
  std::memcpy(&f, field, sizeof f);
  return f;
}
template <typename F>
void store(F* field, F f) {
  std::memcpy(field, &f, sizeof f);
}

}  // namespace

// Clears the findings' items but not their allocation total.
std::string Watch::attach(Gauge& g) {
  State& s = state();
  s.motion_count = 0;
  s.text_count = 0;
  s.token_count = 0;
  s.findings.items.clear();
  std::string note;
  int32_t version = g.header->version;
  for (const Node& node : g.nodes) {
    zt::ElementHeader& e = *node.element;
    for (const MotionSlot& m : motions(version, e)) {
      zt::ElementCallback original = load(m.callback);
      // Null callbacks are left alone and take no slot.
      if (original == nullptr) continue;
      if (s.motion_count == kMotionSlots) {
        note = "more callbacks than the validator watches; the rest run unwatched";
        // Only this element's loop is left. Later elements reach the same full check and skip
        // their motions too.
        break;
      }
      s.motions[s.motion_count] = MotionWatch{original, node.index, kind_label(e.kind), m.name};
      store(m.callback, kMotionStandIns[s.motion_count++]);
    }
    if (zt::StringCallback* cb = string_callback(version, e); cb != nullptr && load(cb) != nullptr) {
      if (s.text_count == kTextSlots) {
        note = "more string callbacks than the validator watches; the rest run unwatched";
        continue;
      }
      auto& string = reinterpret_cast<zt::StringElement&>(e);
      TextWatch& w = s.texts[s.text_count];
      w.original = load(cb);
      w.element = &string;
      w.index = node.index;
      // The buffer is sized from char_count as it stands at attach time.
      w.buffer.assign(static_cast<std::size_t>(string.char_count) + 1 + kGuardBytes, '\0');
      store(cb, kTextStandIns[s.text_count++]);
    }
  }
  reattach(g);
  return note;
}

void Watch::reattach(Gauge& g) {
  State& s = state();
  zt::PanelServices* current = g.imports->entries[0].table;
  // Returns when our table is already installed; otherwise host_services would point at our own
  // table and calls would loop.
  if (current == &s.services) return;
  s.host_services = current;
  // Copies every entry, then overwrites each service listed by ZT84_SERVICES with its pass-on.
  s.services = *current;
#define ZT84_PASS_ON(name, slot) \
  s.services.name = &PassOn<&zt::PanelServices::name, decltype(zt::PanelServices::name)>::call;
  ZT84_SERVICES(ZT84_PASS_ON)
#undef ZT84_PASS_ON
  s.services.initialize_variable = &pass_initialize_variable;
  s.services.lookup_variable = &pass_lookup_variable;
  g.imports->entries[0].table = &s.services;
}

WatchFindings& Watch::findings() { return state().findings; }

std::set<int32_t> Watch::looked_up() const {
  const State& s = state();
  return std::set<int32_t>(s.tokens.begin(), s.tokens.begin() + static_cast<std::ptrdiff_t>(s.token_count));
}

// The string elements' source variables are read only when the header's version equals
// kGaugeVersion.
std::set<int32_t> tokens_read(const Gauge& g, const Watch& watch) {
  std::set<int32_t> tokens = watch.looked_up();
  for (const Node& node : g.nodes) {
    for (const MotionSlot& m : motions(g.header->version, *node.element))
      if (m.source->token != 0) tokens.insert(m.source->token);
    if (node.element->kind == zt::kString && g.header->version == zt::kGaugeVersion)
      for (const zt::ModuleVariable& v : reinterpret_cast<const zt::StringElement*>(node.element)->sources)
        if (v.token != 0) tokens.insert(v.token);
  }
  return tokens;
}

}  // namespace panelhost::validate
