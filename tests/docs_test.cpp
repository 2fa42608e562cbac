// The docs/ pages restate a few facts that the code holds: the host's parts graph, the live
// window's keys, the scenario language's names and ranges, the failure keys. Each such block on a
// page follows a marker comment (`<!-- NAME ...`); these tests read the block and hold it to the
// code, so that a change on either side without the other fails here.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "panelhost/live.h"
#include "panelhost/scenario.h"
#include "zt84/tokens.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string page(const std::string& name) { return read_file(std::string(ZT84_SOURCE_DIR) + "/docs/" + name); }

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The block after the line that starts with `<!-- marker`: a fenced block's lines between its
// fences, or else the lines up to the first blank one. Throws when the page has no such marker.
std::vector<std::string> block_after(const std::string& text, const std::string& marker) {
  const std::vector<std::string> lines = lines_of(text);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind("<!-- " + marker, 0) != 0) ++i;
  if (i == lines.size()) throw std::runtime_error("no block marked '" + marker + "'");
  ++i;
  std::vector<std::string> block;
  if (i < lines.size() && lines[i].rfind("```", 0) == 0) {
    for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) block.push_back(lines[i]);
    if (i == lines.size()) throw std::runtime_error("the block marked '" + marker + "' is not closed");
  } else {
    for (; i < lines.size() && !trim(lines[i]).empty(); ++i) block.push_back(lines[i]);
  }
  return block;
}

// A table's rows after its header and rule, each row's cells trimmed and without the backquotes
// around a whole cell.
std::vector<std::vector<std::string>> table_after(const std::string& text, const std::string& marker) {
  const std::vector<std::string> block = block_after(text, marker);
  if (block.size() < 2 || block[1].rfind("|---", 0) != 0) throw std::runtime_error("the block marked '" + marker + "' is not a table");
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 2; i < block.size(); ++i) {
    std::string line = trim(block[i]);
    if (line.size() < 2 || line.front() != '|' || line.back() != '|')
      throw std::runtime_error("not a table row: " + line);
    line = line.substr(1, line.size() - 2);
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
      const std::size_t bar = line.find('|', start);
      std::string cell = trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`' && cell.find('`', 1) == cell.size() - 1)
        cell = cell.substr(1, cell.size() - 2);
      cells.push_back(cell);
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

// Reads one scenario line; its error, or "" when it was taken.
std::string scenario_error(const std::string& line) {
  std::istringstream in(line + "\n");
  try {
    panelhost::sim::parse_scenario(in, "docs");
    return "";
  } catch (const panelhost::sim::ScenarioError& e) {
    return e.what();
  }
}

std::string number_text(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

TEST(DocsTest, PartsGraphIsTheBuilds) {
  std::vector<std::string> built;
  for (const std::string& line : lines_of(read_file(ZT84_HOST_PARTS))) built.push_back(trim(line));
  std::vector<std::string> shown;
  for (const std::string& line : block_after(page("architecture.md"), "the parts graph")) shown.push_back(trim(line));
  EXPECT_EQ(shown, built) << "docs/architecture.md's parts graph differs from " << ZT84_HOST_PARTS
                          << " (copy the build's file into the page)";
}

TEST(DocsTest, LiveKeysAreTheWindows) {
  const auto rows = table_after(page("flying.md"), "live keys");
  const auto& keys = panelhost::live::key_help();
  ASSERT_EQ(rows.size(), keys.size()) << "docs/flying.md's keys table and key_help() list different keys";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 2u) << "row " << i;
    EXPECT_EQ(rows[i][0], keys[i].key) << "row " << i;
    EXPECT_EQ(rows[i][1], keys[i].action) << "row " << i;
  }
}

TEST(DocsTest, ScenarioNamesAreTheStandIns) {
  const std::string flying = page("flying.md");
  struct Table {
    const char* marker;
    const std::vector<panelhost::sim::NamedItem>& items;
    std::size_t meaning_column;
  };
  const Table tables[] = {
      {"scenario settings", panelhost::sim::scenario_settings(), 2},
      {"scenario switches", panelhost::sim::scenario_switches(), 1},
      {"scenario quantities", panelhost::sim::scenario_quantities(), 1},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.marker);
    const auto rows = table_after(flying, t.marker);
    ASSERT_EQ(rows.size(), t.items.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), t.meaning_column + 1) << "row " << i;
      EXPECT_EQ(rows[i][0], t.items[i].name) << "row " << i;
      EXPECT_EQ(rows[i][t.meaning_column], t.items[i].meaning) << "row " << i;
    }
  }
}

// Each setting's range, as the page gives it ("LO to HI", "(whole numbers)" where only whole
// numbers are taken), is the one the scenario reader holds to: both ends taken, just beyond
// refused, a fraction refused where only whole numbers are.
TEST(DocsTest, ScenarioSettingRangesAreTheReaders) {
  for (const auto& row : table_after(page("flying.md"), "scenario settings")) {
    ASSERT_GE(row.size(), 2u);
    const std::string& name = row[0];
    SCOPED_TRACE(name + ": " + row[1]);
    std::istringstream range(row[1]);
    double lo = 0, hi = 0;
    std::string to;
    ASSERT_TRUE(range >> lo >> to >> hi) << "not LO to HI";
    ASSERT_EQ(to, "to");
    const bool whole = row[1].find("(whole numbers)") != std::string::npos;
    const std::string set = "0 set " + name + " ";
    EXPECT_EQ(scenario_error(set + number_text(lo)), "");
    EXPECT_EQ(scenario_error(set + number_text(hi)), "");
    EXPECT_NE(scenario_error(set + number_text(lo - 1)), "");
    EXPECT_NE(scenario_error(set + number_text(hi + 1)), "");
    if (whole) {
      EXPECT_NE(scenario_error(set + number_text(lo + 0.5)), "");
    } else {
      EXPECT_EQ(scenario_error(set + number_text(lo + 0.5)), "");
    }
  }
}

// The autopilot's modes on the page are those that the reader names when it refuses one.
TEST(DocsTest, ScenarioModesAreTheReaders) {
  const auto rows = table_after(page("flying.md"), "scenario modes");
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    SCOPED_TRACE(row[0]);
    std::string listed;
    for (char c : row[1])
      if (c != '`') listed += c;
    const std::string error = scenario_error("0 " + row[0] + " no_such_mode");
    EXPECT_NE(error.find("(" + listed + ")"), std::string::npos) << error;
    std::istringstream modes(listed);
    for (std::string mode; std::getline(modes, mode, ',');) EXPECT_EQ(scenario_error("0 " + row[0] + " " + trim(mode)), "");
  }
}

TEST(DocsTest, ScenarioExampleIsRead) {
  std::string text;
  for (const std::string& line : block_after(page("flying.md"), "scenario example")) text += line + "\n";
  std::istringstream in(text);
  panelhost::sim::Scenario scenario;
  ASSERT_NO_THROW(scenario = panelhost::sim::parse_scenario(in, "docs/flying.md"));
  EXPECT_EQ(scenario.lines.size(), 10u);
}

TEST(DocsTest, FailureKeysAreTheFrameworks) {
  const auto rows = table_after(page("gauge-authoring.md"), "failure keys");
  ASSERT_EQ(rows.size(), std::size(zt::kFailureKeys));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 2u) << "row " << i;
    EXPECT_EQ(rows[i][1], std::to_string(zt::kFailureKeys[i])) << "row " << i;
    const char* name = zt::failure_name(zt::kFailureKeys[i]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(rows[i][0], name) << "row " << i;
  }
}

// A heading's anchor as the pages' links name it: lower case, letters, digits, '-' and '_' kept,
// spaces made '-', the rest dropped.
std::string anchor_of(const std::string& heading) {
  std::string a;
  for (unsigned char c : heading) {
    if (std::isalnum(c) || c == '-' || c == '_') a += static_cast<char>(std::tolower(c));
    else if (c == ' ') a += '-';
  }
  return a;
}

std::set<std::string> anchors_of(const std::string& text) {
  std::set<std::string> anchors;
  bool fenced = false;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    if (fenced || line.empty() || line[0] != '#') continue;
    anchors.insert(anchor_of(trim(line.substr(line.find_first_not_of('#')))));
  }
  return anchors;
}

// Every link of the README and the pages to a file of the tree reaches a file that is there, and
// a heading that is there when it names one.
TEST(DocsTest, LinksBetweenThePagesArrive) {
  namespace fs = std::filesystem;
  const fs::path root = ZT84_SOURCE_DIR;
  std::vector<fs::path> pages = {root / "README.md"};
  for (const auto& entry : fs::directory_iterator(root / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  const std::regex link(R"(\]\(([^)\s]+)\))");
  int links = 0;
  for (const fs::path& from : pages) {
    bool fenced = false;
    for (const std::string& line : lines_of(read_file(from.string()))) {
      if (line.rfind("```", 0) == 0) fenced = !fenced;
      if (fenced) continue;
      for (std::sregex_iterator m(line.begin(), line.end(), link), end; m != end; ++m) {
        const std::string target = (*m)[1];
        if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
        ++links;
        const std::size_t hash = target.find('#');
        const std::string file = target.substr(0, hash);
        const fs::path to = file.empty() ? from : from.parent_path() / file;
        SCOPED_TRACE(from.filename().string() + ": " + target);
        ASSERT_TRUE(fs::exists(to)) << to;
        if (hash != std::string::npos && to.extension() == ".md") {
          EXPECT_EQ(anchors_of(read_file(to.string())).count(target.substr(hash + 1)), 1u) << "no such heading";
        }
      }
    }
  }
  EXPECT_GT(links, 0);
}

}  // namespace
