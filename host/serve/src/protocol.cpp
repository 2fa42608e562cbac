/*
 * Reads viewers' JSON text messages into Input, closing the door on anything outside the protocol
 * with a reason, and writes the server's binary picture messages and text cursor messages.
 * parse_input() checks the type, then the exact key set each type allows; read_point() checks the
 * four mouse types. picture_message() writes a fixed header and box table followed by the PNG
 * images.
 */
#include "protocol.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace panelhost::serve {
namespace {

constexpr double kLargestPoint = 100000;  // window units; a window is a few thousand at most

const std::pair<std::string_view, InputKind> kKinds[] = {
    {"show", InputKind::show}, {"ack", InputKind::ack},         {"press", InputKind::press},
    {"drag", InputKind::drag}, {"release", InputKind::release}, {"move", InputKind::move},
};

// Returns false so callers can return it, or combine it with std::nullopt through the comma
// operator.
bool fail(std::string* why, const char* reason) {
  if (why != nullptr) *why = reason;
  return false;
}

bool read_point(const nlohmann::json& m, int window_count, Input& in, std::string* why) {
  // Four entries and these three keys means exactly t, w, x and y: any extra key fails.
  if (m.size() != 4 || !m.contains("w") || !m.contains("x") || !m.contains("y")) return fail(why, "a mouse message has t, w, x and y");
  const auto& w = m["w"];
  // With 3 windows, w of 3 or -1 fails, and 1.0 fails too because it is not stored as an integer.
  if (!w.is_number_integer() || w.get<int64_t>() < 0 || w.get<int64_t>() >= window_count) return fail(why, "no such window");
  if (!m["x"].is_number() || !m["y"].is_number()) return fail(why, "x and y are numbers");
  in.window = static_cast<int>(w.get<int64_t>());
  in.x = m["x"].get<double>();
  in.y = m["y"].get<double>();
  if (!std::isfinite(in.x) || !std::isfinite(in.y) || std::fabs(in.x) > kLargestPoint || std::fabs(in.y) > kLargestPoint)
    return fail(why, "a point out of range");
  return true;
}

}  // namespace

std::optional<Input> parse_input(std::string_view text, int window_count, std::string* why) {
  // Without exceptions: malformed text gives a discarded value instead of throwing.
  nlohmann::json m = nlohmann::json::parse(text, nullptr, false);
  if (m.is_discarded() || !m.is_object()) return fail(why, "not a JSON object"), std::nullopt;
  auto t = m.find("t");
  if (t == m.end() || !t->is_string()) return fail(why, "no message type"), std::nullopt;
  Input in;
  const std::string& type = t->get_ref<const std::string&>();
  bool known = false;
  for (const auto& [name, kind] : kKinds)
    if (name == type) {
      in.kind = kind;
      known = true;
    }
  if (!known) return fail(why, "unknown message type"), std::nullopt;
  switch (in.kind) {
    case InputKind::ack:
      // An ack must be exactly {"t":"ack"}.
      if (m.size() != 1) return fail(why, "an ack has nothing else"), std::nullopt;
      return in;
    case InputKind::show: {
      auto w = m.find("windows");
      // An empty list is taken (nothing shown); one longer than the window count cannot be free of
      // repeats and fails at once.
      if (m.size() != 2 || w == m.end() || !w->is_array() || w->size() > static_cast<std::size_t>(window_count))
        return fail(why, "show takes a list of windows"), std::nullopt;
      for (const auto& n : *w) {
        if (!n.is_number_integer() || n.get<int64_t>() < 0 || n.get<int64_t>() >= window_count)
          return fail(why, "no such window"), std::nullopt;
        int v = static_cast<int>(n.get<int64_t>());
        if (std::find(in.windows.begin(), in.windows.end(), v) != in.windows.end())
          return fail(why, "a window listed twice"), std::nullopt;
        in.windows.push_back(v);
      }
      return in;
    }
    // press, drag, release and move all carry a point.
    default:
      if (!read_point(m, window_count, in, why)) return std::nullopt;
      return in;
  }
}

std::string picture_message(int window, uint32_t frame, const std::vector<Box>& boxes,
                            const std::vector<std::string>& pngs) {
  std::string out;
  // A 12-byte header and 12 bytes per box: two boxes with images of 300 and 500 bytes make 836
  // bytes.
  std::size_t size = 12 + 12 * boxes.size();
  for (const auto& p : pngs) size += p.size();
  out.reserve(size);
  // Little-endian, low byte first: 0x1234 is written 0x34, 0x12.
  auto put16 = [&](uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  out.push_back(1);
  out.push_back(0);
  put16(static_cast<uint32_t>(window));
  put32(frame);
  put16(static_cast<uint32_t>(boxes.size()));
  put16(0);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // put16() keeps the low 16 bits of each value.
    put16(static_cast<uint32_t>(boxes[i].x));
    put16(static_cast<uint32_t>(boxes[i].y));
    put16(static_cast<uint32_t>(boxes[i].w));
    put16(static_cast<uint32_t>(boxes[i].h));
    put32(static_cast<uint32_t>(pngs[i].size()));
  }
  for (const auto& p : pngs) out += p;
  return out;
}

std::string under_message(const panel::PointerInfo& info) {
  // Indexed by the cursor's value, so the names follow that enum's order.
  static const char* const kCursorNames[] = {"arrow", "up_down", "left_right", "hand"};
  return nlohmann::json{{"t", "under"}, {"cursor", kCursorNames[static_cast<int>(info.cursor)]}, {"help", info.help}}.dump();
}

}  // namespace panelhost::serve
