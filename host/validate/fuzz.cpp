/*
 * Drives an installed gauge through a seeded run of random frames and files failures under the
 * text bounds, finite value, frame time, allocation and lifecycle checks. fuzz_frames seeds a
 * fresh Rng from the plan's seed and the frame number each frame. FrameInputs then applies
 * variable, block, clock, failure and mouse changes to the host and records each one as an Action
 * in progress. After each frame the watch's findings are filed, and a check's first failure
 * carries that frame's actions. Non-finite results are excused while any input is implausible.
 * actions_json turns the recorded actions into JSON.
 */
#include "fuzz.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "panelhost/mouse_areas.h"
#include "allocation_count.h"
#include "kind_records.h"
#include "zt84/limits.h"
#include "zt84/platform.h"
#include "zt84/tokens.h"

namespace panelhost::validate {
namespace {

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  // The stream number is mixed into the seed, so each stream starts from a different state; the
  // first output is discarded.
  Rng(uint64_t seed, uint64_t stream) : state_(seed ^ (stream * 0x9E3779B97F4A7C15ull) ^ 0xD1B54A32D192ED03ull) { next(); }
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // below(0) returns 0 instead of dividing by zero.
  uint32_t below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(next() % n); }
  // Keeps the top 53 bits and scales them by 2^-53, giving a double in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
  bool chance(double p) { return unit() < p; }
  template <typename T>
  const T& pick(const std::vector<T>& v) {
    return v[below(static_cast<uint32_t>(v.size()))];
  }

 private:
  uint64_t state_;
};

// Edge values for fuzz_value: NaN and infinity of both signs, signed zeros, the largest, smallest
// and subnormal doubles, values around 32-bit and 64-bit integer limits, and common angle and
// range bounds.
const std::vector<double> kSpecialValues = {
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 1e300, -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, 4.9e-324, -4.9e-324,
    2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 4294967296.0, 9.2233720368547758e18, -9.2233720368547758e18,
    1e15, -1e15, 360.0, -360.0, 359.9999, 180.0, -180.0, 90.0, -90.0, 65535.0, 65536.0, 99999.0, 100000.0, 1e-9};

// Three draws in eight pick an edge value; the rest draw from a symmetric range, an angle, a
// larger positive range, a wide range, or whole numbers. below(60) gives 0 to 59, so the whole
// numbers run from -10 to 49.
double fuzz_value(Rng& rng) {
  switch (rng.below(8)) {
    case 0:
    case 1:
    case 2:
      return rng.pick(kSpecialValues);
    case 3:
      return rng.between(-500.0, 500.0);
    case 4:
      return rng.between(0.0, 360.0);
    case 5:
      return rng.between(0.0, 50000.0);
    case 6:
      return static_cast<double>(static_cast<int32_t>(rng.below(60)) - 10);
    default:
      return rng.between(-1e6, 1e6);
  }
}

int32_t fuzz_whole(Rng& rng) {
  static const std::vector<int32_t> special = {0, 1, -1, 2, 255, 256, 65535, -65536, 2147483647, -2147483647 - 1};
  // Half the time a boundary integer; otherwise the low 32 bits of a raw draw.
  return rng.chance(0.5) ? rng.pick(special) : static_cast<int32_t>(rng.next());
}

std::string fuzz_text(Rng& rng) {
  static const std::vector<std::size_t> lengths = {0, 1, 3, 4, 5, 8, 12, 40, 255, 1000};
  std::size_t n = rng.pick(lengths);
  bool printable = rng.chance(0.7);
  std::string s(n, ' ');
  // Seven times in ten the text is printable ASCII, 32 to 126. Otherwise any byte from 1 to 255 is
  // used, never zero, so the text holds no embedded null.
  for (char& c : s) c = static_cast<char>(printable ? 32 + rng.below(95) : 1 + rng.below(255));
  return s;
}

// The tokens worth fuzzing: those the gauge names and looks up, and a few others.
std::vector<int32_t> tokens_of(const Gauge& g, const Watch& watch, Rng& rng) {
  std::set<int32_t> tokens = tokens_read(g, watch);
  std::vector<int32_t> out(tokens.begin(), tokens.end());
  // The eight extra tokens fall in 1 to 1000 and may repeat ones already listed, which makes those
  // more likely to be picked.
  for (int i = 0; i < 8; ++i) out.push_back(1 + static_cast<int32_t>(rng.below(1000)));
  return out;
}

std::vector<int32_t> failure_keys_of(const Gauge& g) {
  // Starts from the known failure keys and adds every key the elements list, using the same
  // zero-terminated, kFailureRows-capped walk; the set drops duplicates.
  std::set<int32_t> keys(std::begin(zt::kFailureKeys), std::end(zt::kFailureKeys));
  for (const Node& node : g.nodes)
    if (const zt::FailureRow* rows = node.element->failure_list)
      for (std::size_t i = 0; i < zt::limit::kFailureRows && rows[i].failure_key != 0; ++i) keys.insert(rows[i].failure_key);
  return {keys.begin(), keys.end()};
}

// A value a simulator could give: finite and not absurdly large. Only frames whose inputs are all
// plausible hold a gauge to showing finite values.
bool plausible(double v) { return std::isfinite(v) && std::fabs(v) <= 1e9; }

// Checks every entry of every f64 field, each at offset + i * size; a single non-finite or
// over-large entry makes the whole block implausible.
bool block_plausible(const zt::Block& b) {
  for (const zt::FieldInfo& f : zt::kBlockFields)
    if (f.type == zt::FieldType::f64)
      for (std::size_t i = 0; i < f.count; ++i)
        if (!plausible(b.at<double>(f.offset + i * f.size))) return false;
  return true;
}

// Applies one frame's input changes to the host and records them as Actions. It holds references
// to fuzz_frames' host, gauge, progress and implausible set, so it must not outlive them.
class FrameInputs {
 public:
  FrameInputs(Host& host, Gauge& g, Progress& progress, std::set<int32_t>& implausible)
      : host_(host), g_(g), progress_(progress), implausible_(implausible) {}

  void add(const Action& a) {
    // Actions past kMaxActions are still applied but not recorded, so a filed input list can be
    // shorter than what the frame did.
    if (progress_.action_count < kMaxActions) progress_.actions[progress_.action_count++] = a;
  }

  // The value type follows the token's kind. Whole and text values always take the token out of
  // the implausible set; a number keeps it there only while the value fails plausible.
  void variable(Rng& rng, int32_t token) {
    switch (zt::token_kind(token)) {
      case VariableKind::whole: {
        int32_t v = fuzz_whole(rng);
        host_.set_variable_i32(token, v);
        implausible_.erase(token);
        add({ActionKind::var_i32, token, v});
        break;
      }
      case VariableKind::text: {
        std::string text = fuzz_text(rng);
        host_.set_variable_text(token, text);
        implausible_.erase(token);
        // Only the text's length is recorded, not its characters.
        add({ActionKind::var_text, token, static_cast<int32_t>(text.size())});
        break;
      }
      case VariableKind::number: {
        double v = fuzz_value(rng);
        host_.set_variable(token, v);
        if (plausible(v)) implausible_.erase(token);
        else implausible_.insert(token);
        add({ActionKind::var_f64, token, 0, 0, v});
        break;
      }
    }
  }

  void block_bytes(Rng& rng) {
    zt::Block b = host_.block();
    int32_t at = static_cast<int32_t>(rng.below(zt::kBlockSize));
    // Between 1 and 8 bytes are overwritten from a random offset, and recorded as offset and
    // count.
    int32_t n = 1 + static_cast<int32_t>(rng.below(8));
    for (int32_t i = 0; i < n; ++i) b.put<uint8_t>(static_cast<std::size_t>(at + i), static_cast<uint8_t>(rng.next()));
    add({ActionKind::block_bytes, at, n});
  }

  void block_fill(Rng& rng) {
    // A fill of -1 draws each byte at random, which actions_json shows as "random".
    static const std::vector<int32_t> fills = {0x00, 0xFF, 0x7F, 0x80, 0x01, -1};
    int32_t fill = rng.pick(fills);
    zt::Block b = host_.block();
    for (std::size_t i = 0; i < zt::kBlockSize; ++i)
      b.put<uint8_t>(i, static_cast<uint8_t>(fill < 0 ? rng.next() : static_cast<uint64_t>(fill)));
    add({ActionKind::block_fill, fill});
  }

  void block_field(Rng& rng) {
    const zt::FieldInfo& f = zt::kBlockFields[rng.below(static_cast<uint32_t>(std::size(zt::kBlockFields)))];
    // Picks one entry of a declared field; for example, offset 16, size 8 and count 3 gives an
    // offset of 16, 24 or 32.
    std::size_t at = f.offset + f.size * rng.below(static_cast<uint32_t>(f.count));
    zt::Block b = host_.block();
    if (f.type == zt::FieldType::f64) {
      double v = fuzz_value(rng);
      b.put<double>(at, v);
      add({ActionKind::block_f64, static_cast<int32_t>(at), 0, 0, v});
    } else {
      int32_t v = fuzz_whole(rng);
      // Non-double fields take the fuzzed whole number as 4 bytes when they are 4 bytes wide, and
      // otherwise only its low byte.
      if (f.size == 4) b.put<int32_t>(at, v);
      else b.put<uint8_t>(at, static_cast<uint8_t>(v));
      add({ActionKind::block_i32, static_cast<int32_t>(at), v});
    }
  }

  // A mouse event inside one of the gauge's areas, on its edge, or far outside; true when a mouse
  // callback takes it.
  const AreaLayout* mouse(Rng& rng, int& x, int& y, uint32_t& event) {
    // Press is listed twice, so it is drawn two times in five.
    static const std::vector<uint32_t> events = {zt::kMousePress, zt::kMousePress, zt::kMouseRepeat, zt::kMouseMove,
                                                 zt::kMousePress | zt::kMouseRepeat};
    event = rng.pick(events);
    // When the gauge has areas, eight times in ten the point lands inside a random area's box,
    // which counts as at least one pixel wide and high. A tenth of those move x to the box's right
    // edge, one past its last column.
    if (!g_.regions.empty() && rng.chance(0.8)) {
      const AreaLayout& a = g_.regions[rng.below(static_cast<uint32_t>(g_.regions.size()))];
      x = a.box.x + static_cast<int>(rng.below(static_cast<uint32_t>(std::max(1, a.box.w))));
      y = a.box.y + static_cast<int>(rng.below(static_cast<uint32_t>(std::max(1, a.box.h))));
      if (rng.chance(0.1)) x = a.box.x + a.box.w;
    } else {
      static const std::vector<int> far = {-1, 0, -1000000, 1000000, -50};
      // Otherwise each coordinate is either a far value or within ten pixels around the gauge; for
      // example, a width of 100 gives x from -10 to 109.
      x = rng.chance(0.5) ? rng.pick(far) : static_cast<int>(rng.below(static_cast<uint32_t>(g_.width() + 20))) - 10;
      y = rng.chance(0.5) ? rng.pick(far) : static_cast<int>(rng.below(static_cast<uint32_t>(g_.height() + 20))) - 10;
    }
    add({ActionKind::mouse, x, y, event});
    // Returns the child area hit only when its mouse_flags share a bit with the event, and null
    // otherwise.
    const AreaLayout* child = child_at(g_.regions, x, y);
    return child != nullptr && (child->row->mouse_flags & event) != 0 ? child : nullptr;
  }

 private:
  Host& host_;
  Gauge& g_;
  Progress& progress_;
  std::set<int32_t>& implausible_;
};

// Rounds to whole microseconds; for example, 0.002 s becomes "2000 us".
std::string micros(double seconds) { return std::to_string(static_cast<int64_t>(std::llround(seconds * 1e6))) + " us"; }

}  // namespace

void fuzz_frames(Host& host, Gauge& g, Watch& watch, const FuzzPlan& plan, Results& r, Progress& progress) {
  // Checks are marked as run before any frame, so they are reported as run even if nothing fails.
  // Allocations are marked run only when counting is on, and otherwise carry a note.
  r.ran({kTextBounds, kFinite, kFrameTime});
  if (g_allocations.counting) r.ran({kAllocations});
  else r.at(kAllocations).note = "not counted: this program does not count allocations";
  // Setup uses stream ~0, apart from the frame streams, which count up from 0.
  Rng setup(plan.seed, ~0ull);
  std::vector<int32_t> tokens = tokens_of(g, watch, setup);
  std::vector<int32_t> keys = failure_keys_of(g);
  std::set<int32_t> failing;
  std::set<int32_t> implausible;  // tokens holding a value no simulator gives
  uint64_t excused = 0;           // non-finite results under such inputs
  int64_t clock = zt::platform::kHostEpoch;
  host.set_clock(clock);
  double total = 0.0, slowest = 0.0;
  int64_t slowest_frame = 0;
  using steady = std::chrono::steady_clock;

  auto file = [&](const char* check, std::string message, int64_t frame) {
    Finding f{std::move(message), frame, nullptr};
    // The frame's action list is attached only to a check's first failure, giving one input set
    // per check to reproduce.
    if (r.at(check).failures == 0) f.inputs = actions_json(progress.actions, progress.action_count);
    r.fail(check, std::move(f));
  };
  auto file_watch = [&](int64_t frame) {
    // Non-finite findings are dropped and counted as excused whenever a token or any block f64
    // entry holds an implausible value; all other findings are filed. Clearing the items
    // afterwards files each one only once.
    bool inputs_plausible = implausible.empty() && block_plausible(host.block());
    for (auto& item : watch.findings().items) {
      if (item.check == std::string(kFinite) && !inputs_plausible) {
        ++excused;
        continue;
      }
      file(item.check, std::move(item.message) + (item.check == std::string(kFinite) ? " while every input was finite" : ""), frame);
    }
    watch.findings().items.clear();
  };

  for (int64_t frame = 0; frame < plan.frames; ++frame) {
    // At frames 4095, 8191 and so on, tokens the gauge has looked up are appended, skipping those
    // already present.
    if (frame % 4096 == 4095) {
      // Tokens the gauge looked up for the first time join those fuzzed.
      std::set<int32_t> known(tokens.begin(), tokens.end());
      for (int32_t t : watch.looked_up())
        if (known.insert(t).second) tokens.push_back(t);
    }
    // A frame's random inputs depend only on the seed and frame number; the host state they act on
    // still carries over from earlier frames.
    Rng rng(plan.seed, static_cast<uint64_t>(frame));
    progress.action_count = 0;
    progress.frame = frame;
    ++progress.beat;
    FrameInputs inputs(host, g, progress, implausible);
    // Zero to three variable changes per frame.
    for (uint32_t n = rng.below(4); n > 0; --n) inputs.variable(rng, rng.pick(tokens));
    if (rng.chance(0.2)) inputs.block_bytes(rng);
    if (rng.chance(0.1)) inputs.block_field(rng);
    if (rng.chance(0.01)) inputs.block_fill(rng);
    if (rng.chance(0.05)) {
      // One clock change in five jumps to a random value below 0x7FFFFFFF; the rest advance the
      // clock by 0, 1 or 2.
      clock = rng.chance(0.2) ? static_cast<int64_t>(rng.below(0x7FFFFFFF)) : clock + rng.below(3);
      host.set_clock(clock);
      inputs.add({ActionKind::clock, 0, 0, 0, static_cast<double>(clock)});
    }
    if (rng.chance(0.03)) {
      int32_t key = rng.pick(keys);
      // When the insert finds the key already failing, the key is removed and turned off instead,
      // so each pick toggles it.
      bool on = failing.insert(key).second;
      if (!on) failing.erase(key);
      host.set_failure(key, on);
      inputs.add({ActionKind::failure, key, on ? 1 : 0});
    }
    // Drawing is on only in frames 0, 16, 32 and so on.
    host.set_drawing(frame % 16 == 0);

    // Allocations during the frame, minus those the watch counted for itself, are charged to the
    // gauge's routines.
    uint64_t allocations = g_allocations.count;
    watch.findings().allocations = 0;
    auto start = steady::now();
    {
      Armed armed;
      host.frame(1);
    }
    // Only host.frame is timed; total and slowest feed the frame time result.
    double seconds = std::chrono::duration<double>(steady::now() - start).count();
    total += seconds;
    if (seconds > slowest) {
      slowest = seconds;
      slowest_frame = frame;
    }
    uint64_t in_routines = g_allocations.count - allocations - watch.findings().allocations;
    if (in_routines > 0)
      file(kAllocations, "the update, generate or draw routine allocated " + std::to_string(in_routines) + " time" +
                             (in_routines == 1 ? "" : "s"),
           frame);

    if (rng.chance(0.2)) {
      int x = 0, y = 0;
      uint32_t event = 0;
      const AreaLayout* taker = inputs.mouse(rng, x, y, event);
      // callback is true only when the taking area has event_id 0 and a mouse callback.
      bool callback = taker != nullptr && taker->row->event_id == 0 && taker->row->mouse_callback != nullptr;
      uint64_t before = g_allocations.count;
      {
        Armed armed(callback);
        host.mouse(g, x, y, event);
      }
      uint64_t n = g_allocations.count - before;
      if (n > 0) file(kAllocations, "a mouse callback allocated " + std::to_string(n) + " time" + (n == 1 ? "" : "s"), frame);
    }
    file_watch(frame);
    // Host errors are filed under lifecycle and cleared, so each is reported once; the gauge's
    // events are cleared every frame.
    if (!g.error.empty()) {
      file(kLifecycle, "the host found: " + g.error, frame);
      g.error.clear();
    }
    g.events.clear();
  }
  progress.frame = -1;
  // The excused count is noted only when no finite value failure was filed.
  if (excused > 0 && r.at(kFinite).failures == 0)
    r.at(kFinite).note = std::to_string(excused) + " non-finite results under non-finite or huge inputs, allowed";
  // With zero frames no frame time result is given, which also avoids dividing by zero.
  if (plan.frames > 0)
    r.pass(kFrameTime, "mean " + micros(total / static_cast<double>(plan.frames)) + ", slowest " + micros(slowest) +
                           " (frame " + std::to_string(slowest_frame) + ")");
}

// Each recorded action becomes one JSON object keyed by its kind, and none adds nothing. NaN and
// infinity become strings, and the clock is turned back from its stored double into a whole
// number.
nlohmann::json actions_json(const Action* actions, int count) {
  auto number = [](double v) -> nlohmann::json {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
  };
  nlohmann::json out = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    const Action& a = actions[i];
    switch (a.kind) {
      case ActionKind::var_f64:
        out.push_back({{"var", a.a}, {"value", number(a.v)}});
        break;
      case ActionKind::var_i32:
        out.push_back({{"var", a.a}, {"i32", a.b}});
        break;
      case ActionKind::var_text:
        out.push_back({{"var", a.a}, {"text_length", a.b}});
        break;
      case ActionKind::block_bytes:
        out.push_back({{"block_bytes", a.a}, {"count", a.b}});
        break;
      case ActionKind::block_fill:
        out.push_back({{"block_fill", a.a < 0 ? nlohmann::json("random") : nlohmann::json(a.a)}});
        break;
      case ActionKind::block_f64:
        out.push_back({{"block_f64", a.a}, {"value", number(a.v)}});
        break;
      case ActionKind::block_i32:
        out.push_back({{"block_whole", a.a}, {"value", a.b}});
        break;
      case ActionKind::clock:
        out.push_back({{"clock", static_cast<int64_t>(a.v)}});
        break;
      case ActionKind::failure:
        out.push_back({{"fail", a.a}, {"on", a.b != 0}});
        break;
      case ActionKind::mouse:
        out.push_back({{"mouse", {a.a, a.b}}, {"event", a.c}});
        break;
      case ActionKind::none:
        break;
    }
  }
  return out;
}

}  // namespace panelhost::validate
