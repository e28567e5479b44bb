// SPDX-License-Identifier: GPL-2.0-or-later
// Every source file of the project says its licence in its first lines, as an SPDX line, so that a
// file copied out of the tree still carries its terms (LICENSE holds the text).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kTag = "SPDX-License-Identifier: GPL-2.0-or-later";

bool isSource(const fs::path& p) {
  static const std::set<std::string> extensions = {".cpp", ".h", ".js", ".mjs", ".py", ".sh", ".cmake", ".html"};
  const std::string name = p.filename().string();
  return extensions.count(p.extension().string()) == 1 || name == "CMakeLists.txt" || name == "Makefile";
}

// Folders that hold no sources of ours: builds, git, npm's packages.
bool skipped(const fs::path& dir) {
  const std::string name = dir.filename().string();
  return name.rfind("build", 0) == 0 || name == ".git" || name == "node_modules";
}

bool carriesTheTag(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  for (int i = 0; i < 2 && std::getline(in, line); ++i)
    if (line.find(kTag) != std::string::npos) return true;
  return false;
}

TEST(Licence, EverySourceFileCarriesItsSpdxLine) {
  const fs::path root = TCGAME_SOURCE_DIR;
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && skipped(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !isSource(it->path())) continue;
    ++files;
    EXPECT_TRUE(carriesTheTag(it->path())) << fs::relative(it->path(), root).string();
  }
  EXPECT_GT(files, 100) << "the source tree was read";
  EXPECT_TRUE(fs::exists(root / "LICENSE"));
}

}  // namespace
