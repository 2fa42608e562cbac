#include "panelhost/layout.h"

#include "panelhost/input_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace panelhost::panel {
namespace {

std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string without_comment(const std::string& line) {
  std::size_t cut = std::min(line.find(';'), line.find("//"));
  return cut == std::string::npos ? line : line.substr(0, cut);
}

std::string window_name(int n) {
  char name[24];
  std::snprintf(name, sizeof name, "Window%02d", n);
  return name;
}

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
  std::string w = lower(word);
  if (w.size() <= prefix.size() || w.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  int n = 0;
  const char* first = w.data() + prefix.size();
  const char* last = w.data() + w.size();
  auto [end, ec] = std::from_chars(first, last, n);
  if (ec != std::errc() || end != last || n < 0) return std::nullopt;
  return n;
}

// Keys of the simulator's window sections that this host does not use.
const std::set<std::string> kIgnoredKeys = {
    "file",     "file_640", "file_800", "file_1024", "file_1280", "file_1600", "zorder",  "sizable", "nomenu",
    "child_3d", "render_3d_window",     "alpha_blend", "type",    "window_size", "no_luminous", "windowdisplay",
};

struct Reader {
  const std::string& file;
  int line = 0;
  std::size_t gauges = 0;  // in the whole layout

  [[noreturn]] void fail(const std::string& why) const { throw LayoutError(file, line, why); }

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
    if (!(v >= 0.0 && v <= 1.0)) fail(what + " " + word + " is not between 0 and 1");
    return v;
  }

  std::vector<std::string> fields(const std::string& value, std::size_t n, const std::string& key, const std::string& usage) const {
    std::vector<std::string> parts = split_commas(value);
    if (parts.size() != n) fail(key + " takes " + usage);
    return parts;
  }

  GaugePlacement placement(const std::string& value) const {
    std::vector<std::string> parts = split_commas(value);
    const std::string usage = "module!gauge, x, y[, w[, h]]";
    if (parts.size() < 3 || parts.size() > 5) fail("a gauge line is " + usage);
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
    if (p.module.find_first_of("/\\") != std::string::npos) fail("module '" + p.module + "' is a path, not a module name");
    p.x = whole(parts[1], "x");
    p.y = whole(parts[2], "y");
    for (int v : {p.x, p.y})
      if (v < -kMaxGaugeOffset || v > kMaxGaugeOffset)
        fail("position " + std::to_string(v) + " lies beyond " + std::to_string(kMaxGaugeOffset) + " of the window");
    if (parts.size() >= 4) {
      p.w = whole(parts[3], "width");
      if (*p.w <= 0) fail("width " + parts[3] + " is not positive");
      if (*p.w > kMaxWindowSize) fail("width " + parts[3] + " is larger than a screen (" + std::to_string(kMaxWindowSize) + ")");
    }
    if (parts.size() == 5) {
      p.h = whole(parts[4], "height");
      if (*p.h <= 0) fail("height " + parts[4] + " is not positive");
      if (*p.h > kMaxWindowSize) fail("height " + parts[4] + " is larger than a screen (" + std::to_string(kMaxWindowSize) + ")");
    }
    p.line = line;
    return p;
  }

  void window_key(WindowLayout& w, std::set<int>& gauge_numbers, const std::string& key, const std::string& value) {
    if (auto n = numbered(key, "gauge")) {
      if (!gauge_numbers.insert(*n).second) fail(key + " is given twice in [" + window_name(w.number) + "]");
      if (++gauges > kMaxGauges) fail("more than " + std::to_string(kMaxGauges) + " gauges: more than a screen shows");
      w.gauges.push_back(placement(value));
    } else if (key == "size_mm") {
      auto f = fields(value, 2, key, "width, height");
      w.width = whole(f[0], "width");
      w.height = whole(f[1], "height");
      if (w.width <= 0 || w.height <= 0) fail("size_mm " + value + " is not a positive size");
      if (w.width > kMaxWindowSize || w.height > kMaxWindowSize)
        fail("size_mm " + value + " is larger than a screen (" + std::to_string(kMaxWindowSize) + " a side)");
    } else if (key == "window_pos") {
      auto f = fields(value, 2, key, "x, y as fractions of the screen");
      w.pos_x = fraction(f[0], "x");
      w.pos_y = fraction(f[1], "y");
    } else if (key == "position") {
      int a = whole(value, "position");
      if (a < 0 || a > 8) fail("position " + value + " is not an anchor 0..8");
      w.anchor = a;
    } else if (key == "visible") {
      int v = whole(value, "visible");
      if (v != 0 && v != 1) fail("visible is 0 or 1, not " + value);
      w.visible = v == 1;
    } else if (key == "ident") {
      if (value.empty()) fail("ident is empty");
      w.ident = value;
    } else if (key == "background_color") {
      auto f = fields(value, 3, key, "red, green, blue");
      int c[3];
      for (int i = 0; i < 3; ++i) {
        c[i] = whole(f[static_cast<std::size_t>(i)], "colour");
        if (c[i] < 0 || c[i] > 255) fail("colour " + f[static_cast<std::size_t>(i)] + " is not 0..255");
      }
      w.background = {c[0], c[1], c[2]};
    } else if (!kIgnoredKeys.contains(key)) {
      fail("unknown key '" + key + "' in [" + window_name(w.number) + "]");
    }
  }
};

}  // namespace

Layout parse_layout(std::istream& in, const std::string& file) {
  Reader r{file};
  enum class Section { none, titles, window, other } section = Section::none;
  std::map<int, std::pair<std::string, int>> titles;  // number -> title, line
  std::map<int, WindowLayout> windows;
  std::map<int, std::set<int>> gauge_numbers;
  WindowLayout* current = nullptr;
  std::vector<std::string> warnings;

  std::string raw;
  while (std::getline(in, raw)) {
    ++r.line;
    // A UTF-8 byte-order mark, as editors on Windows write one, starts the file.
    if (r.line == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    std::string text = trim(without_comment(raw));
    if (text.empty()) continue;
    if (text.front() == '[') {
      if (text.back() != ']') r.fail("a section header ends with ']'");
      std::string name = trim(text.substr(1, text.size() - 2));
      current = nullptr;
      if (lower(name) == "window titles") {
        section = Section::titles;
      } else if (auto n = numbered(name, "window")) {
        if (windows.contains(*n)) r.fail("[" + name + "] is given twice");
        section = Section::window;
        current = &windows[*n];
        current->number = *n;
        current->line = r.line;
      } else {
        section = Section::other;  // views, virtual cockpits and the like: not the panel host's
        // One that looks like a window but is not [WindowNN] is not read: said, not passed over.
        if (lower(name).rfind("window", 0) == 0)
          warnings.push_back(file + ":" + std::to_string(r.line) + ": [" + name +
                             "] is not read as a window (a window is [WindowNN]); its keys are skipped");
      }
      continue;
    }
    if (section == Section::other) continue;
    std::size_t eq = text.find('=');
    if (eq == std::string::npos) r.fail("'" + text + "' is not key=value");
    std::string key = lower(trim(text.substr(0, eq)));
    std::string value = trim(text.substr(eq + 1));
    if (key.empty()) r.fail("a line with no key before '='");
    switch (section) {
      case Section::none:
        r.fail("'" + key + "' comes before any section");
      case Section::titles: {
        auto n = numbered(key, "window");
        if (!n) r.fail("'" + key + "' is not WindowNN");
        if (value.empty()) r.fail(key + " has no title");
        if (titles.contains(*n)) r.fail(key + " is titled twice");
        titles[*n] = {value, r.line};
        break;
      }
      case Section::window:
        r.window_key(*current, gauge_numbers[current->number], key, value);
        break;
      case Section::other:
        break;
    }
  }

  Layout layout;
  layout.file = file;
  layout.warnings = std::move(warnings);
  for (auto& [n, w] : windows) {
    r.line = w.line;
    auto t = titles.find(n);
    if (t == titles.end()) r.fail("[" + window_name(n) + "] has no entry under [Window Titles]");
    if (w.width == 0) r.fail("[" + window_name(n) + "] has no size_mm");
    w.title = t->second.first;
    layout.windows.push_back(std::move(w));
  }
  for (const auto& [n, t] : titles) {
    if (windows.contains(n)) continue;
    r.line = t.second;
    r.fail(window_name(n) + " is titled but has no [" + window_name(n) + "] section");
  }
  if (layout.windows.empty()) {
    r.line = std::max(r.line, 1);
    r.fail("no [WindowNN] section: the layout has no window");
  }
  return layout;
}

Layout read_layout(const std::string& path) {
  // Only a regular file of a layout's size is read: not a folder, a pipe or a device (/dev/zero).
  if (std::string why = unreadable_file(path, kMaxLayoutBytes); !why.empty()) throw LayoutError(path, 0, why);
  std::ifstream in(path);
  if (!in.is_open()) throw LayoutError(path, 0, "cannot read the file");
  return parse_layout(in, path);
}

}  // namespace panelhost::panel
