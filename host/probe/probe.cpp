#include "panelhost/probe.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace panelhost {
namespace {

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The rest of a line after its first n words.
std::string rest_after(const std::string& line, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return {};
  }
  if (pos < line.size()) ++pos;  // the one separator after the last word
  return line.substr(pos);
}

struct Parser {
  int line;

  [[noreturn]] void fail(const std::string& why) const { throw ProbeError(line, why); }

  double real(const std::string& word) const {
    const char* s = word.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    if (end == s || end != s + word.size()) fail("'" + word + "' is not a number");
    return v;
  }

  long long whole(const std::string& word, long long lo, long long hi) const {
    const char* s = word.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 0);
    if (end == s || end != s + word.size()) fail("'" + word + "' is not a whole number");
    if (errno == ERANGE || v < lo || v > hi) fail("'" + word + "' is out of range");
    return v;
  }
};

const zt::FieldInfo* field_named(const std::string& name) {
  for (const zt::FieldInfo& f : zt::kBlockFields)
    if (name == f.name) return &f;
  return nullptr;
}

void set_block(Host& host, const Parser& p, const std::vector<std::string>& w, const std::string& line) {
  zt::Block b = host.block();
  if (b.base() == nullptr) p.fail("the shared state block could not be opened");
  if (w.size() < 3) p.fail("usage: block FIELD VALUE or block @OFFSET TYPE VALUE");
  if (w[1][0] == '@') {
    if (w.size() != 4) p.fail("usage: block @OFFSET TYPE VALUE");
    std::size_t offset = static_cast<std::size_t>(p.whole(w[1].substr(1), 0, zt::kBlockSize - 1));
    const std::string& type = w[2];
    std::size_t width = type == "f64" ? 8 : (type == "i32" || type == "u32") ? 4 : (type == "u8" || type == "i8") ? 1 : 0;
    if (width == 0) p.fail("unknown type '" + type + "' (u8 i8 i32 u32 f64)");
    if (offset + width > zt::kBlockSize) p.fail("a " + type + " at offset " + std::to_string(offset) + " runs past the block");
    if (type == "f64") b.put<double>(offset, p.real(w[3]));
    else if (type == "i32") b.put<int32_t>(offset, static_cast<int32_t>(p.whole(w[3], INT32_MIN, INT32_MAX)));
    else if (type == "u32") b.put<uint32_t>(offset, static_cast<uint32_t>(p.whole(w[3], 0, UINT32_MAX)));
    else if (type == "u8") b.put<uint8_t>(offset, static_cast<uint8_t>(p.whole(w[3], 0, 255)));
    else b.put<int8_t>(offset, static_cast<int8_t>(p.whole(w[3], -128, 127)));
    return;
  }
  std::string name = w[1];
  std::size_t index = 0;
  if (auto open = name.find('['); open != std::string::npos) {
    if (name.back() != ']') p.fail("bad field index in '" + name + "'");
    index = static_cast<std::size_t>(p.whole(name.substr(open + 1, name.size() - open - 2), 0, 1 << 20));
    name = name.substr(0, open);
  }
  const zt::FieldInfo* f = field_named(name);
  if (f == nullptr) p.fail("unknown block field '" + name + "'");
  if (f->type == zt::FieldType::text) {
    std::string text = rest_after(line, 2);
    if (text.size() >= f->count)
      p.fail(name + " holds at most " + std::to_string(f->count - 1) + " characters");
    for (std::size_t i = 0; i < f->count; ++i) b.put<char>(f->offset + i, i < text.size() ? text[i] : '\0');
    return;
  }
  if (w.size() != 3) p.fail("usage: block FIELD VALUE");
  if (index >= f->count) p.fail(name + " has " + std::to_string(f->count) + " entries; index " + std::to_string(index) + " is beyond them");
  if (f->count > 1 && w[1].find('[') == std::string::npos) p.fail(name + " needs an index, as in " + name + "[0]");
  std::size_t at = f->offset + index * f->size;
  switch (f->type) {
    case zt::FieldType::i32:
      b.put<int32_t>(at, static_cast<int32_t>(p.whole(w[2], INT32_MIN, INT32_MAX)));
      break;
    case zt::FieldType::address:
      b.put<uint32_t>(at, static_cast<uint32_t>(p.whole(w[2], 0, UINT32_MAX)));
      break;
    case zt::FieldType::u8:
      b.put<uint8_t>(at, static_cast<uint8_t>(p.whole(w[2], -128, 255)));
      break;
    case zt::FieldType::i8:
      b.put<int8_t>(at, static_cast<int8_t>(p.whole(w[2], -128, 255)));
      break;
    case zt::FieldType::f64:
      b.put<double>(at, p.real(w[2]));
      break;
    case zt::FieldType::text:
      break;
  }
}

// The mouse commands and the events they send: a press, a repeat while the button is held, a move
// with the button held, the button let go.
struct MouseCommand {
  const char* name;
  uint32_t event;
};
constexpr MouseCommand kMouseCommands[] = {
    {"click", zt::kMousePress}, {"hold", zt::kMouseRepeat}, {"drag", zt::kMouseMove}, {"release", kMouseRelease}};

const MouseCommand* mouse_command(const std::string& name) {
  for (const MouseCommand& m : kMouseCommands)
    if (name == m.name) return &m;
  return nullptr;
}

// adf2 signal N | adf2 bearing DEG | adf2 id TEXT: what the stand-in receiver answers.
void set_adf2(Host& host, const Parser& p, const std::vector<std::string>& args, const std::string& line) {
  const std::string what = args.empty() ? "" : args[0];
  if (what == "id") {
    host.adf2().set_id(rest_after(line, 2));
    return;
  }
  if (args.size() != 2 || (what != "signal" && what != "bearing"))
    p.fail("usage: adf2 signal N, adf2 bearing DEG or adf2 id TEXT");
  if (what == "signal") host.adf2().set_signal(static_cast<int32_t>(p.whole(args[1], INT32_MIN, INT32_MAX)));
  else host.adf2().set_relative_bearing(p.real(args[1]));
}

// gps FIELD VALUE | gps ident K TEXT: a field of the engine's GPS records; the records are placed
// and both addresses written into the block.
void set_gps(Host& host, const Parser& p, const std::vector<std::string>& args, const std::string& line) {
  GpsRecords& gps = host.gps();
  const std::string what = args.empty() ? "" : args[0];
  auto i32 = [&] { return static_cast<int32_t>(p.whole(args[1], INT32_MIN, INT32_MAX)); };
  if (what == "ident" && args.size() >= 2) {
    gps.set_ident(static_cast<int32_t>(p.whole(args[1], INT32_MIN, INT32_MAX)), rest_after(line, 3));
  } else if (args.size() != 2) {
    p.fail("usage: gps waypoint_bearing N, gps ground_speed N, gps waypoint_distance X, gps active_waypoint N "
           "or gps ident K TEXT");
  } else if (what == "waypoint_bearing") {
    gps.set_waypoint_bearing(i32());
  } else if (what == "ground_speed") {
    gps.set_ground_speed(i32());
  } else if (what == "waypoint_distance") {
    gps.set_waypoint_distance(p.real(args[1]));
  } else if (what == "active_waypoint") {
    gps.set_active_waypoint(i32());
  } else {
    p.fail("unknown GPS field '" + what + "' (waypoint_bearing ground_speed waypoint_distance active_waypoint ident)");
  }
  gps.publish(host.block());
}

// The gauge that a command addresses: named by its first argument, or the last loaded one.
Gauge& target(Host& host, const Parser& p, std::vector<std::string>& args) {
  if (!args.empty()) {
    if (Gauge* g = host.find(args[0])) {
      args.erase(args.begin());
      return *g;
    }
    char first = args[0][0];
    if (!(first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9')))
      p.fail("no loaded module is named '" + args[0] + "'");
  }
  Gauge* g = host.last();
  if (g == nullptr) p.fail("no module is loaded");
  return *g;
}

std::map<std::string, ProbeCommand>& added_commands() {
  static std::map<std::string, ProbeCommand> commands;
  return commands;
}

}  // namespace

void add_probe_command(const std::string& name, ProbeCommand command) { added_commands()[name] = std::move(command); }

void run_probe_line(const std::string& raw, int line_number, Host& host, std::ostream& out, const RenderFunction& render) {
  Parser p{line_number};
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\0') != std::string::npos) p.fail("the line holds a NUL byte");
  std::vector<std::string> w = split(line);
  if (w.empty() || w[0][0] == '#') return;
  const std::string& cmd = w[0];
  std::vector<std::string> args(w.begin() + 1, w.end());
  try {
    if (cmd == "load") {
      if (args.size() != 1) p.fail("usage: load PATH");
      host.load(args[0]);
    } else if (cmd == "var") {
      if (args.size() < 2) p.fail("usage: var TOKEN VALUE, var TOKEN i32 N or var TOKEN text TEXT");
      int32_t token = static_cast<int32_t>(p.whole(args[0], INT32_MIN, INT32_MAX));
      if (args[1] == "text") {
        host.set_variable_text(token, rest_after(line, 3));
      } else if (args[1] == "i32") {
        if (args.size() != 3) p.fail("usage: var TOKEN i32 N");
        host.set_variable_i32(token, static_cast<int32_t>(p.whole(args[2], INT32_MIN, INT32_MAX)));
      } else {
        if (args.size() != 2) p.fail("usage: var TOKEN VALUE");
        host.set_variable(token, p.real(args[1]));
      }
    } else if (cmd == "block") {
      set_block(host, p, w, line);
    } else if (cmd == "adf2") {
      set_adf2(host, p, args, line);
    } else if (cmd == "gps") {
      set_gps(host, p, args, line);
    } else if (cmd == "clock") {
      if (args.size() != 1) p.fail("usage: clock SECONDS");
      host.set_clock(p.whole(args[0], 0, INT64_MAX));
    } else if (cmd == "fail") {
      if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) p.fail("usage: fail KEY on|off");
      host.set_failure(static_cast<int32_t>(p.whole(args[0], INT32_MIN, INT32_MAX)), args[1] == "on");
    } else if (cmd == "frame") {
      if (args.size() > 1) p.fail("usage: frame [N]");
      host.frame(args.empty() ? 1 : static_cast<int>(p.whole(args[0], 0, 100000000)));
    } else if (const MouseCommand* m = mouse_command(cmd)) {
      Gauge& g = target(host, p, args);
      if (args.size() != 2) p.fail("usage: " + cmd + " [MODULE] X Y");
      int x = static_cast<int>(p.whole(args[0], INT32_MIN, INT32_MAX));
      int y = static_cast<int>(p.whole(args[1], INT32_MIN, INT32_MAX));
      host.mouse(g, x, y, m->event);
    } else if (cmd == "kill" || cmd == "install" || cmd == "unload") {
      Gauge& g = target(host, p, args);
      if (!args.empty()) p.fail("usage: " + cmd + " [MODULE]");
      if (cmd == "kill") host.kill(g);
      else if (cmd == "install") host.install(g);
      else host.unload(g);
    } else if (cmd == "dump") {
      if (!args.empty()) p.fail("usage: dump");
      out << host.dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else if (cmd == "render") {
      if (args.empty()) p.fail("usage: render PATH");
      if (!render) p.fail("this host cannot draw yet");
      render(host, rest_after(line, 1));
    } else if (auto added = added_commands().find(cmd); added != added_commands().end()) {
      added->second(args, line, host, out);
    } else {
      p.fail("unknown command '" + cmd + "'");
    }
  } catch (const ProbeError&) {
    throw;
  } catch (const std::exception& e) {  // the host's errors, and the filesystem's
    p.fail(e.what());
  }
}

void run_probe(std::istream& script, Host& host, std::ostream& out, const RenderFunction& render) {
  std::string line;
  for (int n = 1; std::getline(script, line); ++n) run_probe_line(line, n, host, out, render);
}

}  // namespace panelhost
