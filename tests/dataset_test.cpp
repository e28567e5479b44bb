// The free data set as built into the game: sound by every rule the game relies on, and complete.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace {

const std::string kDataSet = std::string(TCGAME_BUILD_DIR) + "/data/dataset";
const std::string kTcdata = std::string(TCGAME_BUILD_DIR) + "/kit/tcdata";

TEST(FreeDataSet, PassesTheKitsCheck) {
  const ProgramResult r = runProgram(kTcdata, {"check", kDataSet}, {}, makeTempDir());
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

}  // namespace
