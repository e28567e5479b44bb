// The layers of host/ as the sources include each other: no include circle among its units (a
// header and its .cpp count as one), a machine core that includes nothing above it, and game code
// that reaches the machine only through the core and the host process.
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

// The machine core: ports, VGA, timer and speaker signal, keyboard controller, interrupts, BIOS,
// the clock, and the interface and build settings through which the layers above meet it.
const std::set<std::string> kCore = {"ports", "vga", "vga_bulk", "pit", "audio_synth", "interrupts",
                                     "keyboard_controller", "bios", "clock", "wall_clock",
                                     "machine_events", "machine_config"};
// What game code may use besides the core: the host process (start, exit, console, settings,
// files). Front-ends (window, audio, capture, key scripts, the web page) are not among them.
const std::set<std::string> kHostProcess = {"host", "files", "settings", "console"};

struct Include {
  std::string unit;  // host/<unit>.h
  bool system;       // <...>
  std::string name;
};

std::vector<Include> includesOf(const fs::path& file) {
  std::ifstream in(file);
  std::vector<Include> found;
  const std::regex local(R"(^\s*#\s*include\s+"host/([A-Za-z0-9_]+)\.h")");
  const std::regex system(R"(^\s*#\s*include\s+<([^>]+)>)");
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, local)) found.push_back({m[1], false, m[1]});
    else if (std::regex_search(line, m, system)) found.push_back({"", true, m[1]});
  }
  return found;
}

bool isSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// unit -> the host units it includes, over host/*.h and host/*.cpp.
std::map<std::string, std::set<std::string>> hostGraph() {
  std::map<std::string, std::set<std::string>> graph;
  for (const fs::directory_entry& e : fs::directory_iterator(kSource / "host")) {
    if (!e.is_regular_file() || !isSource(e.path())) continue;
    const std::string unit = e.path().stem().string();
    graph[unit];
    for (const Include& inc : includesOf(e.path()))
      if (!inc.system && inc.unit != unit) graph[unit].insert(inc.unit);
  }
  return graph;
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

TEST(HostLayers, TheFinderSeesACircle) {
  EXPECT_EQ(findCircle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
  EXPECT_EQ(findCircle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}), "");
}

TEST(HostLayers, NoIncludeCircleAmongHostUnits) {
  const auto graph = hostGraph();
  ASSERT_GT(graph.size(), kCore.size()) << "host/ was read";
  EXPECT_EQ(findCircle(graph), "");
}

TEST(HostLayers, TheCoreIncludesNothingAboveIt) {
  for (const fs::directory_entry& e : fs::directory_iterator(kSource / "host")) {
    if (!e.is_regular_file() || !isSource(e.path())) continue;
    if (kCore.count(e.path().stem().string()) == 0) continue;
    for (const Include& inc : includesOf(e.path())) {
      if (inc.system) {
        EXPECT_EQ(inc.name.rfind("SDL", 0), std::string::npos) << e.path() << " includes <" << inc.name << ">";
      } else {
        EXPECT_EQ(kCore.count(inc.unit), 1u) << e.path() << " includes host/" << inc.unit << ".h";
      }
    }
  }
}

// The browser build's units stand in for the SDL and libpng ones and include neither library.
TEST(HostLayers, TheWebFrontEndIncludesNoSdlNorLibpng) {
  int files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(kSource / "host")) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name.rfind("web_", 0) != 0) continue;
    ++files;
    for (const Include& inc : includesOf(e.path())) {
      if (inc.system) {
        EXPECT_EQ(inc.name.rfind("SDL", 0), std::string::npos) << name << " includes <" << inc.name << ">";
        EXPECT_EQ(inc.name.rfind("png", 0), std::string::npos) << name << " includes <" << inc.name << ">";
      }
    }
  }
  EXPECT_GE(files, 4);
}

TEST(HostLayers, GameCodeUsesOnlyTheCoreAndTheHostProcess) {
  int files = 0;
  for (const char* dir : {"flow", "world", "gfx", "io"}) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSource / dir)) {
      if (!e.is_regular_file() || !isSource(e.path())) continue;
      ++files;
      for (const Include& inc : includesOf(e.path())) {
        if (inc.system) {
          EXPECT_EQ(inc.name.rfind("SDL", 0), std::string::npos) << e.path() << " includes <" << inc.name << ">";
        } else {
          EXPECT_TRUE(kCore.count(inc.unit) == 1 || kHostProcess.count(inc.unit) == 1)
              << e.path() << " includes host/" << inc.unit << ".h";
        }
      }
    }
  }
  EXPECT_GT(files, 20);
}

}  // namespace
