// Every mission of the built free data set can be won: a scripted pilot that reads the game state
// plays each of mapl1 .. mapl10 in the endless build (a lost ship never lowers the ship count) and
// shoots every ground target down within a bounded number of frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/missions_autopilot.h"
#include "world/map.h"
#include "world/state.h"

namespace {

// Ten minutes of play at 70 frames a second: far more than any mission needs.
constexpr int kFrameBound = 42000;

class MissionsOfTheDataSet : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = std::string(TCGAME_BUILD_DIR) + "/dataset";
    ASSERT_EQ(chdir(dir.c_str()), 0) << "no built data set in " << dir;
    const std::string missing = setUpGameInProcess();
    ASSERT_EQ(missing, "") << "the data set lacks " << missing;
  }
};

TEST(MissionsEndlessBuild, IsTheEndlessVariant) { EXPECT_TRUE(kEndless); }

TEST_P(MissionsOfTheDataSet, PilotShootsEveryTargetDown) {
  const int n = GetParam();
  startMissionInProcess(static_cast<uint8_t>(n));
  ASSERT_GT(targetsLeft, 0) << "mission " << n << " has no ground targets";
  const MissionRun run = flyMission(kFrameBound);
  EXPECT_TRUE(run.won) << "mission " << n << ": " << targetsLeft << " of " << run.targetsAtStart
                       << " targets still stand after " << run.frames << " frames";
  EXPECT_EQ(targetsLeft, 0);
  EXPECT_GE(ships, 20) << "the endless build never lowers the ship count";
  // Every target cell of the map was shot down, not only counted down.
  for (int c = 1; c <= kMapCells; ++c) EXPECT_FALSE(targetStands(c)) << "cell " << c << " of mission " << n;
  RecordProperty("frames", run.frames);
}

INSTANTIATE_TEST_SUITE_P(AllTen, MissionsOfTheDataSet, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Mission" + std::to_string(info.param);
                         });

}  // namespace
