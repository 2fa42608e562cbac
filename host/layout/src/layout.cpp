/*
 * Reads a panel.cfg one line at a time. Reader carries the current line and collects warnings.
 * Window-section keys go through window_key, which checks for unknown and repeated keys before it
 * hands each value to its rule or gauge reader. Titles and windows are gathered in maps keyed by
 * window number. After the last line the windows are put together in number order: background
 * files are chosen, titles given, warnings sorted by line, and the side-by-side size budget
 * checked. The path helpers and describe_layout work on the Layout that results.
 */
#include "panelhost/layout.h"

#include "panelhost/input_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace panelhost::panel {
namespace {

// "\r" is trimmed too, so lines from a file with CRLF endings read the same. A blank line gives an
// empty string.
std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// npos is the largest size_t, so min picks whichever marker comes first. A ';' or "//" inside a
// value also ends the line there.
std::string without_comment(const std::string& line) {
  std::size_t cut = std::min(line.find(';'), line.find("//"));
  return cut == std::string::npos ? line : line.substr(0, cut);
}

// Two digits at least: 7 gives "Window07", 123 gives "Window123".
std::string window_name(int n) {
  char name[24];
  std::snprintf(name, sizeof name, "Window%02d", n);
  return name;
}

// Empty fields are kept. "a,,b" gives three parts, "" gives one empty part, and a trailing comma
// gives a trailing empty part.
std::vector<std::string> split_commas(const std::string& s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = s.find(',', start);
    parts.push_back(trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// "Window07" (any case) gives 7; anything else nothing.
std::optional<int> numbered(const std::string& word, const std::string& prefix) {
  // The prefix is matched against the lowered word, so callers pass it in lower case. At least one
  // character must follow it.
  std::string w = lower(word);
  if (w.size() <= prefix.size() || w.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  int n = 0;
  const char* first = w.data() + prefix.size();
  const char* last = w.data() + w.size();
  auto [end, ec] = std::from_chars(first, last, n);
  // from_chars accepts a leading '-', so "window-1" parses and is refused here. It rejects '+',
  // spaces and overflow.
  if (ec != std::errc() || end != last || n < 0) return std::nullopt;
  return n;
}

// Where a window section's keys go: each key this host uses, with what it does with the value.
struct Reader;
using KeyRule = void (*)(const Reader&, WindowLayout&, const std::string& key, const std::string& value);

// The background keys: the 1024-pixel forms before the plain ones.
const char* const kDayFiles[] = {"file_1024", "file"};
// choose takes the first of these that was given, so file_1024_night wins over file_night whatever
// their order in the file.
const char* const kNightFiles[] = {"file_1024_night", "file_night"};

// warnings and gauges are mutable because the key rules get a const Reader yet must still record
// warnings and count gauges.
struct Reader {
  const std::string& file;
  int line = 0;
  mutable std::vector<std::pair<int, std::string>> warnings;  // line, what
  mutable std::size_t gauges = 0;  // in the whole layout

  [[noreturn]] void fail(const std::string& why) const { throw LayoutError(file, line, why); }
  void warn(const std::string& what) const { warn_at(line, what); }
  void warn_at(int at, const std::string& what) const { warnings.emplace_back(at, what); }

  // The whole word must be a number: "12px", " 12" and values beyond int are refused with the word
  // quoted.
  int whole(const std::string& word, const std::string& what) const {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size())
      fail(what + " '" + word + "' is not a whole number");
    return v;
  }

  double fraction(const std::string& word, const std::string& what) const {
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) fail(what + " '" + word + "' is not a number");
    // The negated range test also refuses NaN, which from_chars reads from "nan". Example: "0.5"
    // passes, "1.5" fails.
    if (!(v >= 0.0 && v <= 1.0)) fail(what + " " + word + " is not between 0 and 1");
    return v;
  }

  std::vector<std::string> fields(const std::string& value, std::size_t n, const std::string& key, const std::string& usage) const {
    std::vector<std::string> parts = split_commas(value);
    // The count must be exact, so "size_mm=800" and "size_mm=800,600,1" both fail.
    if (parts.size() != n) fail(key + " takes " + usage);
    return parts;
  }

  // A width or height field: empty is not given.
  std::optional<int> extent(const std::string& word, const std::string& what) const {
    // An empty w field leaves w unset while h may still be given: "m!g, 1, 2, , 50" sets only h.
    if (word.empty()) return std::nullopt;
    int v = whole(word, what);
    if (v <= 0) fail(what + " " + word + " is not positive");
    if (v > kMaxWindowSize) fail(what + " " + word + " is larger than a screen (" + std::to_string(kMaxWindowSize) + ")");
    return v;
  }

  // Example: "climbrate!Vertical Speed Indicator, 10, 20, 110" gives module "climbrate", gauge
  // "Vertical Speed Indicator", x 10, y 20, w 110 and no h.
  GaugePlacement placement(const std::string& key, const std::string& value) const {
    std::vector<std::string> parts = split_commas(value);
    const std::string usage = "module!gauge, x, y[, w[, h]]";
    if (parts.size() < 3) fail("a gauge line is " + usage);
    // Only the first '!' splits, so the gauge title may itself hold '!'.
    std::size_t bang = parts[0].find('!');
    if (bang == std::string::npos) fail("'" + parts[0] + "' names no gauge: write module!gauge");
    GaugePlacement p;
    p.module = trim(parts[0].substr(0, bang));
    p.gauge = trim(parts[0].substr(bang + 1));
    if (p.module.empty()) fail("'" + parts[0] + "' names no module before '!'");
    if (p.gauge.empty()) fail("'" + parts[0] + "' names no gauge after '!'");
    if (p.module.size() > kMaxModuleName)
      fail("the module name of " + std::to_string(p.module.size()) + " characters is longer than " +
           std::to_string(kMaxModuleName));
    p.x = whole(parts[1], "x");
    p.y = whole(parts[2], "y");
    for (int v : {p.x, p.y})
      if (v < -kMaxGaugeOffset || v > kMaxGaugeOffset)
        fail("position " + std::to_string(v) + " lies beyond " + std::to_string(kMaxGaugeOffset) + " of the window");
    if (parts.size() >= 4) p.w = extent(parts[3], "width");
    if (parts.size() >= 5) p.h = extent(parts[4], "height");
    // Fields past the fifth are kept on the placement for describe_layout, with one warning that
    // lists them all.
    if (parts.size() > 5) {
      p.extra.assign(parts.begin() + 5, parts.end());
      std::string listed;
      for (const std::string& e : p.extra) listed += (listed.empty() ? "'" : ", '") + e + "'";
      warn(key + ": the fields after the fifth (" + listed + ") are gauge parameters, which this host does not pass");
    }
    p.line = line;
    return p;
  }
};

// Built once on first use. The lambdas capture nothing, so they convert to KeyRule function
// pointers. The keys are lower case because window_key looks them up by the lowered key.
const std::map<std::string, KeyRule>& window_keys() {
  static const std::map<std::string, KeyRule> rules = {
      {"size_mm",
       [](const Reader& r, WindowLayout& w, const std::string& key, const std::string& value) {
         auto f = r.fields(value, 2, key, "width, height");
         w.width = r.whole(f[0], "width");
         w.height = r.whole(f[1], "height");
         if (w.width <= 0 || w.height <= 0) r.fail("size_mm " + value + " is not a positive size");
         if (w.width > kMaxWindowSize || w.height > kMaxWindowSize)
           r.fail("size_mm " + value + " is larger than a screen (" + std::to_string(kMaxWindowSize) + " a side)");
         // The line is kept so the side-by-side budget check can point its error at this size_mm.
         w.width_line = r.line;
       }},
      {"window_pos",
       [](const Reader& r, WindowLayout& w, const std::string& key, const std::string& value) {
         auto f = r.fields(value, 2, key, "x, y as fractions of the screen");
         w.pos_x = r.fraction(f[0], "x");
         w.pos_y = r.fraction(f[1], "y");
       }},
      {"position",
       [](const Reader& r, WindowLayout& w, const std::string&, const std::string& value) {
         int a = r.whole(value, "position");
         if (a < 0 || a > 8) r.fail("position " + value + " is not an anchor 0..8");
         w.anchor = a;
       }},
      {"visible",
       [](const Reader& r, WindowLayout& w, const std::string&, const std::string& value) {
         int v = r.whole(value, "visible");
         if (v != 0 && v != 1) r.fail("visible is 0 or 1, not " + value);
         w.visible = v == 1;
       }},
      {"ident",
       [](const Reader& r, WindowLayout& w, const std::string&, const std::string& value) {
         if (value.empty()) r.fail("ident is empty");
         w.ident = value;
       }},
      {"background_color",
       [](const Reader& r, WindowLayout& w, const std::string& key, const std::string& value) {
         auto f = r.fields(value, 3, key, "red, green, blue");
         int c[3];
         for (int i = 0; i < 3; ++i) {
           c[i] = r.whole(f[static_cast<std::size_t>(i)], "colour");
           if (c[i] < 0 || c[i] > 255) r.fail("colour " + f[static_cast<std::size_t>(i)] + " is not 0..255");
         }
         w.background = {c[0], c[1], c[2]};
       }},
  };
  return rules;
}

// A window section's keys: the first of each counts, as in the simulator's reader.
struct WindowReading {
  // seen holds the lowered keys, so "Gauge00" and "gauge00" count as the same key.
  WindowLayout window;
  std::map<std::string, int> seen;                          // key -> its line
  // Background keys are only gathered here. The choice between the 1024 form and the plain one is
  // made after the last line.
  std::map<std::string, std::pair<std::string, int>> files;  // background key -> value, line

  // The first of the keys that was given, into name and line.
  void choose(const auto& keys, std::string& name, int& at) const {
    // name and at are left as they are when none of the keys was given.
    for (const char* k : keys)
      if (auto f = files.find(k); f != files.end()) {
        name = f->second.first;
        at = f->second.second;
        return;
      }
  }
};

// Called with the lowered key, matching the lower-case names in the tables.
bool is_background_key(const std::string& key) {
  return std::ranges::find(kDayFiles, key) != std::end(kDayFiles) ||
         std::ranges::find(kNightFiles, key) != std::end(kNightFiles);
}

void window_key(Reader& r, WindowReading& wr, const std::string& written, const std::string& key, const std::string& value) {
  WindowLayout& w = wr.window;
  const std::string section = "[" + window_name(w.number) + "]";
  auto gauge = numbered(key, "gauge");
  const auto& rules = window_keys();
  auto rule = rules.find(key);
  // gaugeNN takes two digits or more, as the simulator numbers them: "gauge3" is not one.
  if (!(gauge && key.size() >= 7) && rule == rules.end() && !is_background_key(key)) {
    r.warn("key '" + written + "' in " + section + " is not used here");
    return;
  }
  // The duplicate check comes after the unused-key check, so a repeated unknown key is warned
  // about only as unused.
  if (auto [first, fresh] = wr.seen.emplace(key, r.line); !fresh) {
    r.warn("key '" + written + "' in " + section + " is given again (first at line " + std::to_string(first->second) +
           "): not used here");
    return;
  }
  if (gauge) {
    // The count runs over every window. The 1025th gauge line in the file fails.
    if (++r.gauges > kMaxGauges) r.fail("more than " + std::to_string(kMaxGauges) + " gauges: more than a screen shows");
    w.gauges.push_back(r.placement(written, value));
  }
  else if (rule != rules.end()) rule->second(r, w, key, value);
  else if (!value.empty()) wr.files[key] = {value, r.line};
}

}  // namespace

Layout parse_layout(std::istream& in, const std::string& file) {
  Layout layout;
  layout.file = file;
  Reader r{file, 0, {}};
  // other means the keys are skipped without a warning; none means no section header yet.
  enum class Section { none, titles, window, other } section = Section::none;
  struct Title {
    std::string text;
    int line;
    int order;
  };
  std::map<int, Title> titles;
  // std::map iterates in number order, which gives layout.windows its order. Its nodes do not
  // move, so current stays valid as other windows are added.
  std::map<int, WindowReading> windows;
  WindowReading* current = nullptr;

  std::string raw;
  while (std::getline(in, raw)) {
    ++r.line;
    // A UTF-8 byte-order mark, as editors on Windows write one, starts the file.
    if (r.line == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    std::string text = trim(without_comment(raw));
    if (text.empty()) continue;
    if (text.front() == '[') {
      // The comment is cut and the line trimmed first, so "[Window00] ; main" is a valid header.
      if (text.back() != ']') r.fail("a section header ends with ']'");
      std::string name = trim(text.substr(1, text.size() - 2));
      // A repeated [WindowNN] leaves section at other, so its keys are skipped silently after the
      // one warning.
      current = nullptr;
      section = Section::other;  // views, virtual cockpits and the like: not the panel host's
      if (lower(name) == "window titles") {
        section = Section::titles;
      } else if (auto n = numbered(name, "window")) {
        if (auto it = windows.find(*n); it != windows.end()) {
          r.warn("[" + name + "] is given again (first at line " + std::to_string(it->second.window.line) +
                 "): this section is not used here");
        } else {
          section = Section::window;
          current = &windows[*n];
          current->window.number = *n;
          current->window.line = r.line;
        }
      } else {
        // One that looks like a window but is not [WindowNN] is not read: said, not passed over.
        if (lower(name).rfind("window", 0) == 0)
          r.warn("[" + name + "] is not read as a window (a window is [WindowNN]); its keys are skipped");
      }
      continue;
    }
    if (section == Section::other) continue;
    // Only the first '=' splits, so a value may contain '='.
    std::size_t eq = text.find('=');
    if (eq == std::string::npos) {
      r.warn("'" + text + "' is not key=value: not used here");
      continue;
    }
    std::string written = trim(text.substr(0, eq));
    std::string key = lower(written);
    std::string value = trim(text.substr(eq + 1));
    if (key.empty()) {
      r.warn("a line with no key before '=': not used here");
      continue;
    }
    switch (section) {
      case Section::none:
        r.warn("key '" + written + "' comes before any section: not used here");
        break;
      case Section::titles: {
        auto n = numbered(key, "window");
        if (!n) {
          r.warn("key '" + written + "' in [Window Titles] is not used here");
        } else if (auto it = titles.find(*n); it != titles.end()) {
          r.warn("key '" + written + "' in [Window Titles] is given again (first at line " +
                 std::to_string(it->second.line) + "): not used here");
        } else if (value.empty()) {
          r.warn(written + " has no title: not used here");
        } else {
          // The right-hand side is evaluated before titles[*n] inserts. The first accepted title
          // therefore gets order 0, the next 1, and so on.
          titles[*n] = {value, r.line, static_cast<int>(titles.size())};
        }
        break;
      }
      case Section::window:
        window_key(r, *current, written, key, value);
        break;
      case Section::other:
        break;
    }
  }

  for (auto& [n, reading] : windows) {
    WindowLayout& w = reading.window;
    reading.choose(kDayFiles, w.day_file, w.day_file_line);
    reading.choose(kNightFiles, w.night_file, w.night_file_line);
    if (auto t = titles.find(n); t != titles.end()) {
      w.title = t->second.text;
      w.title_order = t->second.order;
    } else {
      // An untitled window flies under its ident, or under "WindowNN" when it has none.
      w.title = w.ident.empty() ? window_name(n) : w.ident;
      r.warn_at(w.line, "[" + window_name(n) + "] has no entry under [Window Titles]: it flies as '" + w.title + "'");
    }
    layout.windows.push_back(std::move(w));
  }
  // Titles are only warned about here; a title without a window never becomes a window.
  for (const auto& [n, t] : titles)
    if (!windows.contains(n))
      r.warn_at(t.line, window_name(n) + " is titled '" + t.text + "' but has no [" + window_name(n) +
                            "] section: there is no such window");
  // The sort is stable and by line only. The warnings added after parsing fall into line order,
  // and warnings from the same line keep the order they were made in.
  std::ranges::stable_sort(r.warnings, {}, &std::pair<int, std::string>::first);
  // Warnings quote the file's bytes: escaped, as every message is shown.
  for (const auto& [at, what] : r.warnings)
    layout.warnings.push_back(escaped(file) + ":" + std::to_string(at) + ": " + escaped(what));
  if (layout.windows.empty()) {
    r.line = std::max(r.line, 1);
    r.fail("no [WindowNN] section: the layout has no window");
  }
  // The windows that give their size, side by side, within the budget of a whole panel.
  std::uint64_t widths = 0, height = 0;
  // Windows without size_mm are left out of the sum. The running totals make the error name the
  // first window that goes over. Example: two 8192 x 4096 windows come to 16384 x 4096 = 67108864,
  // just within. A third window of 1 x 1 pushes it over and fails at its size_mm line.
  for (const WindowLayout& w : layout.windows) {
    if (w.width <= 0) continue;
    widths += static_cast<std::uint64_t>(w.width);
    height = std::max(height, static_cast<std::uint64_t>(w.height));
    if (!within_layout_budget(widths, height)) {
      r.line = w.width_line;
      r.fail("size_mm " + std::to_string(w.width) + "," + std::to_string(w.height) + ": the windows side by side come to " +
             std::to_string(widths) + " x " + std::to_string(height) + " pixels, more than a panel's " +
             std::to_string(kMaxLayoutPixels) + " (" + std::to_string(kMaxWindowSize) + " x " +
             std::to_string(kMaxWindowSize) + ")");
    }
  }
  return layout;
}

bool within_layout_budget(std::uint64_t widths, std::uint64_t height) { return widths * height <= kMaxLayoutPixels; }

// Example: gauge_dir "gauges" and module "nav\alt" give "gauges/nav/alt.gau". lexically_normal
// folds "." and ".." without looking at the disk.
std::string module_file(const std::string& gauge_dir, const std::string& module) {
  std::string relative = module;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return (std::filesystem::path(gauge_dir) / (relative + ".gau")).lexically_normal().string();
}

std::string beside_layout(const std::string& layout_file, const std::string& name) {
  std::string relative = name;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  // For a layout file with no folder part, parent_path is empty and the name comes back as given,
  // relative to the current folder.
  return (std::filesystem::path(layout_file).parent_path() / relative).lexically_normal().string();
}

Layout read_layout(const std::string& path) {
  // Only a regular file of a layout's size is read: not a folder, a pipe or a device (/dev/zero).
  if (std::string why = unreadable_file(path, kMaxLayoutBytes); !why.empty()) throw LayoutError(path, 0, why);
  std::ifstream in(path);
  if (!in.is_open()) throw LayoutError(path, 0, "cannot read the file");
  return parse_layout(in, path);
}

// Not-given values come out as JSON null: w, h, and a window's day or night file. title_order
// stays -1 for an untitled window.
nlohmann::json describe_layout(const Layout& layout, const std::string& gauge_dir) {
  nlohmann::json windows = nlohmann::json::array();
  for (const WindowLayout& w : layout.windows) {
    nlohmann::json gauges = nlohmann::json::array();
    for (const GaugePlacement& g : w.gauges)
      gauges.push_back({{"line", g.line},
                        {"module", g.module},
                        {"gauge", g.gauge},
                        {"module_file", module_file(gauge_dir, g.module)},
                        {"x", g.x},
                        {"y", g.y},
                        {"w", g.w ? nlohmann::json(*g.w) : nlohmann::json(nullptr)},
                        {"h", g.h ? nlohmann::json(*g.h) : nlohmann::json(nullptr)},
                        {"extra", g.extra}});
    auto file_of = [&](const std::string& name) {
      return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(beside_layout(layout.file, name));
    };
    windows.push_back({{"number", w.number},
                       {"line", w.line},
                       {"title", w.title},
                       {"title_order", w.title_order},
                       {"ident", w.ident},
                       {"size", {w.width, w.height}},
                       {"visible", w.visible},
                       {"background_color", {w.background.r, w.background.g, w.background.b}},
                       {"day_file", file_of(w.day_file)},
                       {"night_file", file_of(w.night_file)},
                       {"gauges", std::move(gauges)}});
  }
  return {{"file", layout.file}, {"windows", std::move(windows)}, {"warnings", layout.warnings}};
}

}  // namespace panelhost::panel
