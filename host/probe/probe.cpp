/*
 * Runs probe scripts, one command per line, against a host. run_probe reads bounded lines and
 * hands each to run_probe_line. That function splits the line into words, finds the command by its
 * first word in a table of the built-in rows plus any added ones, and runs it with a ProbeLine.
 * Commands read their arguments through ProbeLine's strict number readers, and any std::exception
 * a command throws comes back as a ProbeError carrying the line's number. The mouse and lifecycle
 * commands share target(), which takes an optional leading module name.
 */
#include "panelhost/probe.h"

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "panelhost/activity.h"
#include "panelhost/input_file.h"
#include "panelhost/numbers.h"
#include "zt84/tokens.h"

namespace panelhost {
namespace {

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  // Runs of spaces and tabs separate words, and a blank line gives no words.
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The rest of a line after its first n words.
std::string rest_after(const std::string& line, std::size_t n) {
  // Example: rest(3) of "gps ident 3 KBOS TWR" is "KBOS TWR". Spaces inside the rest are kept; too
  // few words gives an empty string.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return {};
  }
  if (pos < line.size()) ++pos;  // the one separator after the last word
  return line.substr(pos);
}

// A word of the line (not always a whole argument) as a whole number within lo..hi.
int64_t whole_word(const ProbeLine& l, const std::string& word, int64_t lo, int64_t hi) {
  try {
    return parse_whole(word, lo, hi);
  } catch (const NumberError& e) {
    // fail always throws, so control never leaves the catch without a value.
    l.fail(e.what());
  }
}

const zt::TokenName* token_named(const std::string& name) {
  for (const zt::TokenName& t : zt::kTokens)
    if (name == t.name) return &t;
  return nullptr;
}

const zt::FieldInfo* field_named(const std::string& name) {
  for (const zt::FieldInfo& f : zt::kBlockFields)
    if (name == f.name) return &f;
  return nullptr;
}

// block FIELD VALUE | block @OFFSET TYPE VALUE
void set_block(ProbeLine& l) {
  // The block is checked first, so a missing block is reported before the arguments.
  zt::Block b = l.host.block();
  if (b.base() == nullptr) l.fail("the shared state block could not be opened");
  if (l.args.size() < 2) l.usage();
  // args has at least two words here, and no word is empty, so [0][0] exists.
  if (l.args[0][0] == '@') {
    if (l.args.size() != 3) l.fail("usage: block @OFFSET TYPE VALUE");
    auto offset = static_cast<std::size_t>(whole_word(l, l.args[0].substr(1), 0, zt::kBlockSize - 1));
    const std::string& type = l.args[1];
    std::size_t width = type == "f64" ? 8 : (type == "i32" || type == "u32") ? 4 : (type == "u8" || type == "i8") ? 1 : 0;
    if (width == 0) l.fail("unknown type '" + type + "' (u8 i8 i32 u32 f64)");
    // Example: an i32 at offset kBlockSize - 2 needs 4 bytes but only 2 remain.
    if (offset + width > zt::kBlockSize) l.fail("a " + type + " at offset " + std::to_string(offset) + " runs past the block");
    // The value is parsed only after the offset and type are accepted, so errors in those are
    // reported first.
    if (type == "f64") b.put<double>(offset, l.real(2));
    else if (type == "i32") b.put<int32_t>(offset, static_cast<int32_t>(l.whole(2, INT32_MIN, INT32_MAX)));
    else if (type == "u32") b.put<uint32_t>(offset, static_cast<uint32_t>(l.whole(2, 0, UINT32_MAX)));
    else if (type == "u8") b.put<uint8_t>(offset, static_cast<uint8_t>(l.whole(2, 0, 255)));
    else b.put<int8_t>(offset, static_cast<int8_t>(l.whole(2, -128, 127)));
    return;
  }
  std::string name = l.args[0];
  std::size_t index = 0;
  if (auto open = name.find('['); open != std::string::npos) {
    if (name.back() != ']') l.fail("bad field index in '" + name + "'");
    // "FIELD[2]" gives index 2 and name "FIELD". The bound only limits parsing; the entry count is
    // checked below.
    index = static_cast<std::size_t>(whole_word(l, name.substr(open + 1, name.size() - open - 2), 0, 1 << 20));
    name = name.substr(0, open);
  }
  const zt::FieldInfo* f = field_named(name);
  if (f == nullptr) l.fail("unknown block field '" + name + "'");
  if (f->type == zt::FieldType::text) {
    // A text is the rest of the line after "block FIELD", spaces included. It must leave room for
    // a terminating NUL, and every byte of the field is written, with zeros after the text.
    std::string text = l.rest(2);
    if (text.size() >= f->count)
      l.fail(name + " holds at most " + std::to_string(f->count - 1) + " characters");
    for (std::size_t i = 0; i < f->count; ++i) b.put<char>(f->offset + i, i < text.size() ? text[i] : '\0');
    return;
  }
  if (l.args.size() != 2) l.fail("usage: block FIELD VALUE");
  if (index >= f->count) l.fail(name + " has " + std::to_string(f->count) + " entries; index " + std::to_string(index) + " is beyond them");
  // A field with several entries needs an explicit index, so a bare name never writes entry 0 by
  // default; "[0]" is still accepted on a field with one entry.
  if (f->count > 1 && l.args[0].find('[') == std::string::npos) l.fail(name + " needs an index, as in " + name + "[0]");
  // Example: offset 100, entry size 4, index 2 write at byte 108.
  std::size_t at = f->offset + index * f->size;
  switch (f->type) {
    case zt::FieldType::i32:
      b.put<int32_t>(at, static_cast<int32_t>(l.whole(1, INT32_MIN, INT32_MAX)));
      break;
    case zt::FieldType::address:
      b.put<uint32_t>(at, static_cast<uint32_t>(l.whole(1, 0, UINT32_MAX)));
      break;
    case zt::FieldType::u8:
      // Both byte types accept -128..255, so the signed or unsigned spelling of a byte is taken;
      // the cast wraps, and -1 stores 255.
      b.put<uint8_t>(at, static_cast<uint8_t>(l.whole(1, -128, 255)));
      break;
    case zt::FieldType::i8:
      b.put<int8_t>(at, static_cast<int8_t>(l.whole(1, -128, 255)));
      break;
    case zt::FieldType::f64:
      b.put<double>(at, l.real(1));
      break;
    case zt::FieldType::text:
      break;
  }
}

// adf2 signal N | adf2 bearing DEG | adf2 id TEXT: what the stand-in receiver answers.
void set_adf2(ProbeLine& l) {
  const std::string what = l.args.empty() ? "" : l.args[0];
  if (what == "id") {
    // The id is the rest of the line after "adf2 id", so it may hold spaces or be empty.
    l.host.adf2().set_id(l.rest(2));
    return;
  }
  if (l.args.size() != 2 || (what != "signal" && what != "bearing")) l.usage();
  if (what == "signal") l.host.adf2().set_signal(static_cast<int32_t>(l.whole(1, INT32_MIN, INT32_MAX)));
  else l.host.adf2().set_relative_bearing(l.real(1));
}

// gps FIELD VALUE | gps ident K TEXT: a field of the engine's GPS records; the records are placed
// and both addresses written into the block.
void set_gps(ProbeLine& l) {
  GpsRecords& gps = l.host.gps();
  const std::string what = l.args.empty() ? "" : l.args[0];
  auto i32 = [&] { return static_cast<int32_t>(l.whole(1, INT32_MIN, INT32_MAX)); };
  if (what == "ident" && l.args.size() >= 2) {
    // For ident, args[1] is K, which i32() reads; the text is the rest after three words.
    gps.set_ident(i32(), l.rest(3));
  } else if (l.args.size() != 2) {
    l.usage();
  } else if (what == "waypoint_bearing") {
    gps.set_waypoint_bearing(i32());
  } else if (what == "ground_speed") {
    gps.set_ground_speed(i32());
  } else if (what == "waypoint_distance") {
    gps.set_waypoint_distance(l.real(1));
  } else if (what == "active_waypoint") {
    gps.set_active_waypoint(i32());
  } else {
    l.fail("unknown GPS field '" + what + "' (waypoint_bearing ground_speed waypoint_distance active_waypoint ident)");
  }
  // Reached only when the field was set, since every failure throws above.
  gps.publish(l.host.block());
}

// The gauge that a command addresses: named by its first argument, or the last loaded one.
Gauge& target(ProbeLine& l) {
  if (!l.args.empty()) {
    if (Gauge* g = l.host.find(l.args[0])) {
      l.args.erase(l.args.begin());
      return *g;
    }
    // A first word that is not a module but looks like a number is taken as a coordinate, and the
    // last loaded module is used: "click 10 20" or "click NAME 10 20".
    char first = l.args[0][0];
    if (!(first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9')))
      l.fail("no loaded module is named '" + l.args[0] + "'");
  }
  Gauge* g = l.host.last();
  if (g == nullptr) l.fail("no module is loaded");
  return *g;
}

// var TOKEN VALUE | var TOKEN i32 N | var TOKEN text TEXT; TOKEN is a number or the vocabulary's
// name of one (var heading 90).
void set_variable(ProbeLine& l) {
  if (l.args.size() < 2) l.usage();
  int32_t token = 0;
  if (const zt::TokenName* named = token_named(l.args[0])) token = named->id;
  else token = static_cast<int32_t>(l.whole(0, 0, INT32_MAX));
  if (l.args[1] == "text") {
    // The text is the rest after "var TOKEN text", spaces kept.
    l.host.set_variable_text(token, l.rest(3));
  } else if (l.args[1] == "i32") {
    if (l.args.size() != 3) l.fail("usage: var TOKEN i32 N");
    l.host.set_variable_i32(token, static_cast<int32_t>(l.whole(2, INT32_MIN, INT32_MAX)));
  } else {
    if (l.args.size() != 2) l.fail("usage: var TOKEN VALUE");
    // This goes through Host::set_variable, so a token of whole kind still stores a whole number.
    l.host.set_variable(token, l.real(1));
  }
}

// The mouse commands: a press, a repeat while the button is held, a move with the button held,
// the button let go.
template <uint32_t Event>
void mouse(ProbeLine& l) {
  // target runs first, so a module name is removed before the two coordinates are counted.
  Gauge& g = target(l);
  if (l.args.size() != 2) l.usage();
  // Coordinates may lie anywhere in int32, even outside the gauge, as drags past a box need.
  l.host.mouse(g, static_cast<int>(l.whole(0, INT32_MIN, INT32_MAX)), static_cast<int>(l.whole(1, INT32_MIN, INT32_MAX)), Event);
}

// Runs one Host step, chosen by the template argument, on the addressed gauge; no further words
// are allowed.
template <void (Host::*Step)(Gauge&)>
void lifecycle(ProbeLine& l) {
  Gauge& g = target(l);
  if (!l.args.empty()) l.usage();
  (l.host.*Step)(g);
}

// The probe language, one row a command.
constexpr ProbeCommand kCommands[] = {
    {"load", "load PATH",
     [](ProbeLine& l) {
       l.arguments(1, 1);
       l.host.load(l.args[0]);
     }},
    {"var", "var TOKEN VALUE, var TOKEN i32 N or var TOKEN text TEXT", &set_variable},
    {"block", "block FIELD VALUE or block @OFFSET TYPE VALUE", &set_block},
    {"adf2", "adf2 signal N, adf2 bearing DEG or adf2 id TEXT", &set_adf2},
    {"gps",
     "gps waypoint_bearing N, gps ground_speed N, gps waypoint_distance X, gps active_waypoint N or gps ident K TEXT",
     &set_gps},
    {"clock", "clock SECONDS",
     [](ProbeLine& l) {
       l.arguments(1, 1);
       l.host.set_clock(l.whole(0, 0, INT64_MAX));
     }},
    {"fail", "fail KEY on|off",
     [](ProbeLine& l) {
       l.arguments(2, 2);
       if (l.args[1] != "on" && l.args[1] != "off") l.usage();
       l.host.set_failure(static_cast<int32_t>(l.whole(0, 0, INT32_MAX)), l.args[1] == "on");
     }},
    {"frame", "frame [N]",
     [](ProbeLine& l) {
       l.arguments(0, 1);
       // With no argument, one frame is run.
       l.host.frame(l.args.empty() ? 1 : static_cast<int>(l.whole(0, 0, 100000000)));
     }},
    {"click", "click [MODULE] X Y", &mouse<zt::kMousePress>},
    {"hold", "hold [MODULE] X Y", &mouse<zt::kMouseRepeat>},
    {"drag", "drag [MODULE] X Y", &mouse<zt::kMouseMove>},
    {"release", "release [MODULE] X Y", &mouse<zt::kMouseRelease>},
    {"kill", "kill [MODULE]", &lifecycle<&Host::kill>},
    {"install", "install [MODULE]", &lifecycle<&Host::install>},
    {"unload", "unload [MODULE]", &lifecycle<&Host::unload>},
    {"dump", "dump",
     [](ProbeLine& l) {
       l.arguments(0, 0);
       // Compact JSON (indent -1); bytes that are not valid UTF-8 are replaced instead of
       // throwing.
       l.out << l.host.dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
     }},
    {"render", "render PATH",
     [](ProbeLine& l) {
       if (l.args.empty()) l.usage();
       if (!l.render) l.fail("this host cannot draw yet");
       // The path is the rest of the line, so it may hold spaces.
       l.render(l.host, l.rest(1));
     }},
};

std::vector<ProbeCommand>& command_table() {
  // The table starts as kCommands on first use and then grows through add_probe_commands.
  static std::vector<ProbeCommand> table(std::begin(kCommands), std::end(kCommands));
  return table;
}

const ProbeCommand* command_named(const std::string& name) {
  for (const ProbeCommand& c : command_table())
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace

void ProbeLine::fail(const std::string& why) const { throw ProbeError(number, why); }

void ProbeLine::usage() const { fail(std::string("usage: ") + command.usage); }

void ProbeLine::arguments(std::size_t lo, std::size_t hi) const {
  if (args.size() < lo || args.size() > hi) usage();
}

int64_t ProbeLine::whole(std::size_t i, int64_t lo, int64_t hi) const { return whole_word(*this, args.at(i), lo, hi); }

double ProbeLine::real(std::size_t i) const {
  try {
    return parse_number(args.at(i));
  } catch (const NumberError& e) {
    fail(e.what());
  }
}

double ProbeLine::real(std::size_t i, double lo, double hi) const {
  try {
    return parse_number(args.at(i), lo, hi);
  } catch (const NumberError& e) {
    fail(e.what());
  }
}

std::string ProbeLine::rest(std::size_t n) const { return rest_after(text, n); }

const std::vector<ProbeCommand>& probe_commands() { return command_table(); }

void add_probe_commands(const ProbeCommand* commands, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (command_named(commands[i].name) == nullptr) command_table().push_back(commands[i]);
}

void run_probe_line(const std::string& raw, int line_number, Host& host, std::ostream& out, const RenderFunction& render) {
  std::string line = raw;
  // Dropping a trailing '\r' lets scripts with CRLF line ends run.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\0') != std::string::npos) throw ProbeError(line_number, "the line holds a NUL byte");
  std::vector<std::string> w = split(line);
  // A line is a comment only when its first word starts with '#'; a '#' later on is just part of a
  // word.
  if (w.empty() || w[0][0] == '#') return;
  const ProbeCommand* command = command_named(w[0]);
  if (command == nullptr) throw ProbeError(line_number, "unknown command '" + w[0] + "'");
  ProbeLine l(*command, line_number, line, std::vector<std::string>(w.begin() + 1, w.end()), host, out, render);
  try {
    command->run(l);
  } catch (const ProbeError&) {
    throw;
  } catch (const std::exception& e) {  // the host's errors, and the filesystem's
    throw ProbeError(line_number, e.what());
  }
}

namespace {

// The next line of a script (without its '\n'); false at the end. A line longer than
// kMaxScriptLine is an error, not a string that grows with what a device gives.
bool next_line(std::istream& script, std::string& line, int n) {
  // Bytes are read straight from the stream buffer. A last line without '\n' is still returned,
  // but a final '\n' adds no empty line.
  line.clear();
  std::streambuf* in = script.rdbuf();
  for (;;) {
    const int c = in->sbumpc();
    if (c == std::char_traits<char>::eof()) return !line.empty();
    if (c == '\n') return true;
    // The length is checked before each byte is added, so a line of exactly kMaxScriptLine bytes
    // is accepted and the next byte throws.
    if (line.size() == kMaxScriptLine)
      throw ProbeError(n, "the line is longer than " + std::to_string(kMaxScriptLine) + " bytes");
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

void run_probe(std::istream& script, Host& host, std::ostream& out, const RenderFunction& render) {
  std::string line;
  // A request to stop ends the script as its end would.
  for (int n = 1; stop_requested() == 0 && next_line(script, line, n); ++n) run_probe_line(line, n, host, out, render);
}

}  // namespace panelhost
