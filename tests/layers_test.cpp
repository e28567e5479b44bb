// SPDX-License-Identifier: GPL-2.0-or-later
// The layers as the sources include each other. Each folder is a layer and may include only the
// layers below it (a header and its .cpp count as one unit), no units include each other in a
// circle, and the libraries of SDL, libpng, toml++ and the browser are each included by the one
// layer that stands for them. The build links each layer's library whole against the layers below
// it alone (tests/CMakeLists.txt), so a call up a layer also fails to link.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TCGAME_SOURCE_DIR;

// Each folder and the folders it may include besides itself, bottom up.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"machine", {}},
    {"dos", {"machine"}},
    {"io", {"dos", "machine"}},
    {"gfx", {"io", "dos", "machine"}},
    {"world", {"gfx", "io", "dos", "machine"}},
    {"flow", {"world", "gfx", "io", "dos", "machine"}},
    {"desktop", {"machine"}},
    {"host", {"desktop", "dos", "machine"}},
    // The browser's side of each layer below the process, behind those layers' own headers.
    {"web", {"host", "desktop", "dos", "machine"}},
};
// The programs' entry (host/main.cpp) starts the host and then the game: the one unit above both.
const std::string kProgram = "host/main";
const std::set<std::string> kGameFloors = {"flow", "world", "gfx", "io"};

// System headers that only one layer may include: the folder, or "folder/unit" for one unit.
struct Library {
  std::string prefix;  // of the header's name
  std::set<std::string> allowed;
};
const std::vector<Library> kLibraries = {
    {"SDL", {"desktop"}},
    {"png", {"desktop/png_file"}},
    {"toml++", {"host/config"}},
    {"emscripten", {"web"}},
};

struct Include {
  std::string unit;  // "folder/unit" of a project header, or "" for a system header
  std::string name;  // the system header's name
};

struct Unit {
  std::string folder;
  std::vector<fs::path> files;
  std::vector<Include> includes;
};

bool isSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

std::vector<Include> includesOf(const fs::path& file) {
  std::ifstream in(file);
  std::vector<Include> found;
  const std::regex local(R"(^\s*#\s*include\s+"([a-z_]+/[A-Za-z0-9_]+)\.h")");
  const std::regex system(R"(^\s*#\s*include\s+<([^>]+)>)");
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, local)) found.push_back({m[1], ""});
    else if (std::regex_search(line, m, system)) found.push_back({"", m[1]});
  }
  return found;
}

// "folder/unit" -> its files and includes, over every folder of kMayInclude.
std::map<std::string, Unit> readUnits() {
  std::map<std::string, Unit> units;
  for (const auto& [folder, below] : kMayInclude) {
    for (const fs::directory_entry& e : fs::directory_iterator(kSource / folder)) {
      if (!e.is_regular_file() || !isSource(e.path())) continue;
      Unit& unit = units[folder + "/" + e.path().stem().string()];
      unit.folder = folder;
      unit.files.push_back(e.path());
      for (const Include& inc : includesOf(e.path())) unit.includes.push_back(inc);
    }
  }
  return units;
}

std::string folderOf(const std::string& unit) { return unit.substr(0, unit.find('/')); }

// Why unit `from` may not include `to`, or "" when it may.
std::string upwardInclude(const std::string& from, const std::string& folder, const std::string& to) {
  const std::string target = folderOf(to);
  if (target == folder) return "";
  if (from == kProgram && (kGameFloors.count(target) == 1 || kMayInclude.at(folder).count(target) == 1)) return "";
  if (kMayInclude.count(target) == 0) return from + " includes " + to + ".h, which is in no layer";
  if (kMayInclude.at(folder).count(target) == 0) return from + " includes " + to + ".h, from a layer it may not call";
  return "";
}

// A circle of units as "a -> b -> ... -> a", or "" when there is none.
std::string findCircle(const std::map<std::string, std::set<std::string>>& graph) {
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path;
  std::string circle;
  std::function<bool(const std::string&)> visit = [&](const std::string& u) {
    state[u] = 1;
    path.push_back(u);
    auto it = graph.find(u);
    if (it != graph.end()) {
      for (const std::string& v : it->second) {
        if (state[v] == 1) {
          auto from = std::find(path.begin(), path.end(), v);
          for (; from != path.end(); ++from) circle += *from + " -> ";
          circle += v;
          return true;
        }
        if (state[v] == 0 && visit(v)) return true;
      }
    }
    path.pop_back();
    state[u] = 2;
    return false;
  };
  for (const auto& [unit, deps] : graph)
    if (state[unit] == 0 && visit(unit)) return circle;
  return "";
}

TEST(Layers, TheFinderSeesACircle) {
  EXPECT_EQ(findCircle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
  EXPECT_EQ(findCircle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}), "");
}

TEST(Layers, TheRuleRefusesUpwardAndUnknownIncludes) {
  EXPECT_NE(upwardInclude("gfx/sprites", "gfx", "flow/system"), "");
  EXPECT_NE(upwardInclude("machine/vga", "machine", "host/settings"), "");
  EXPECT_NE(upwardInclude("desktop/window", "desktop", "host/console"), "");
  EXPECT_NE(upwardInclude("host/host", "host", "flow/startup"), "");
  EXPECT_NE(upwardInclude("io/music", "io", "tools/anything"), "");
  EXPECT_EQ(upwardInclude("gfx/sprites", "gfx", "dos/system"), "");
  EXPECT_EQ(upwardInclude(kProgram, "host", "flow/startup"), "");
}

TEST(Layers, NoUnitIncludesALayerAboveIt) {
  const auto units = readUnits();
  ASSERT_GT(units.size(), 50u) << "the source folders were read";
  for (const auto& [name, unit] : units)
    for (const Include& inc : unit.includes) {
      if (inc.unit.empty()) continue;
      EXPECT_EQ(upwardInclude(name, unit.folder, inc.unit), "");
    }
}

TEST(Layers, NoIncludeCircleAmongUnits) {
  std::map<std::string, std::set<std::string>> graph;
  for (const auto& [name, unit] : readUnits()) {
    graph[name];
    for (const Include& inc : unit.includes)
      if (!inc.unit.empty() && inc.unit != name) graph[name].insert(inc.unit);
  }
  EXPECT_EQ(findCircle(graph), "");
}

TEST(Layers, EachOutsideLibraryIsIncludedByItsOwnLayerAlone) {
  for (const auto& [name, unit] : readUnits()) {
    for (const Include& inc : unit.includes) {
      if (!inc.unit.empty()) continue;
      for (const Library& library : kLibraries) {
        if (inc.name.rfind(library.prefix, 0) != 0) continue;
        EXPECT_TRUE(library.allowed.count(unit.folder) == 1 || library.allowed.count(name) == 1)
            << name << " includes <" << inc.name << ">";
      }
    }
  }
}

}  // namespace
