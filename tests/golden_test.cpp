// Golden runs: each mission's recorded play (tests/golden/missionN.keys) replayed by the real
// program gives the same whole trace and the same pictures at the chosen retraces as when the
// golden files were made. A change that alters what the game does fails here and must make them
// again on purpose (tools/make-golden.sh), saying why in its commit. With TCGAME_GOLDEN_UPDATE=1
// the test writes the hashes instead of comparing (tools/make-golden.sh does that).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/golden_run.h"

namespace {

class GoldenRun : public testing::TestWithParam<int> {};

TEST_P(GoldenRun, ReplaysTheRecordedPlayExactly) {
  const int mission = GetParam();
  Golden golden;
  std::string error;
  ASSERT_TRUE(readGolden(goldenPath(mission), golden, error)) << error;
  Golden now = golden;
  ASSERT_TRUE(runGolden(mission, goldenKeysPath(mission), now, error)) << error;
  if (const char* update = std::getenv("TCGAME_GOLDEN_UPDATE"); update != nullptr && std::string(update) == "1") {
    writeGolden(goldenPath(mission), mission, now);
    return;
  }
  EXPECT_EQ(now.traceHash, golden.traceHash) << "the trace differs: the game's behaviour changed";
  ASSERT_EQ(now.captures.size(), golden.captures.size());
  for (size_t i = 0; i < golden.captures.size(); ++i)
    EXPECT_EQ(now.captures[i].hash, golden.captures[i].hash) << "the picture at retrace " << golden.captures[i].retrace;
}

INSTANTIATE_TEST_SUITE_P(Missions, GoldenRun, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& info) { return "Mission" + std::to_string(info.param); });

}  // namespace
