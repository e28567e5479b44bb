// SPDX-License-Identifier: GPL-2.0-or-later
// The free data set as built into the game: sound by every rule the game relies on, and complete.
#include <gtest/gtest.h>

#include <sstream>

#include "kit/formats.h"
#include "tests/support/program_run.h"

namespace {

const std::string kDataSet = std::string(TCGAME_BUILD_DIR) + "/data/dataset";
const std::string kTcdata = std::string(TCGAME_BUILD_DIR) + "/kit/tcdata";
const std::string kSources = std::string(TCGAME_SOURCE_DIR) + "/data";

// The block number of a tile name in the bank's list ("INDEX X Y W H  # NAME words"), or -1.
int blockNumber(const std::string& name) {
  for (const std::string& line : readLines(kSources + "/sprites/blocks.txt")) {
    const size_t hash = line.find('#');
    if (hash == std::string::npos || hash == 0) continue;
    std::istringstream numbers(line.substr(0, hash)), words(line.substr(hash + 1));
    int index = -1;
    std::string word;
    if (numbers >> index && words >> word && word == name) return index;
  }
  return -1;
}

tcdata::SpriteBank builtBank(const std::string& file) {
  tcdata::Issues issues;
  tcdata::SpriteBank bank = tcdata::readSpriteBank(readBytes(kDataSet + "/" + file), file, issues);
  EXPECT_FALSE(issues.hasErrors()) << issues.text();
  return bank;
}

TEST(FreeDataSet, PassesTheKitsCheck) {
  const TempDir dir;
  const ProgramResult r = runProgram(kTcdata, {"check", kDataSet}, {}, dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(FreeDataSet, HoldsEveryFileTheGameReads) {
  std::vector<std::string> names = {"blocks.spr", "ships.spr", "vantr.fnt", "intro.pak", "intro.dac",
                                    "intro.vzk", "back.vzk", "final.vzk", "cfg", "demo", "best"};
  for (int n = 1; n <= 10; ++n) names.push_back("mapl" + std::to_string(n));
  for (const std::string& name : names) EXPECT_FALSE(readBytes(kDataSet + "/" + name).empty()) << name;
  EXPECT_EQ(readBytes(kDataSet + "/cfg"), (std::vector<uint8_t>{1, 10, 3}));
  EXPECT_GE(readBytes(kDataSet + "/demo").size(), 45u * 70u) << "about a minute of demo";
}

// Trees throw their shadows (colour 1) 3 px to the lower right. A tree tile lies among other
// tiles, so a shadow on any of its edges is a stray dash: wrapped round from the opposite edge,
// or cut off where the next tile begins.
TEST(FreeDataSet, TreeTilesKeepTheirShadowsOffTheirEdges) {
  const tcdata::SpriteBank bank = builtBank("blocks.spr");
  for (const std::string name : {"woods", "pines"}) {
    const int k = blockNumber(name);
    ASSERT_TRUE(k >= 0 && k < static_cast<int>(bank.sprites.size())) << name;
    const tcdata::Sprite& tile = bank.sprites[k];
    const int w = tile.pixelWidth(), h = tile.height;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (x != 0 && y != 0 && x != w - 1 && y != h - 1) continue;
        EXPECT_NE(tile.colour[y * w + x], 1) << name << " has a shadow pixel on its edge at " << x << "," << y;
      }
    }
  }
}

}  // namespace
