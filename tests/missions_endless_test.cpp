// Every mission of the built free data set can be won: a scripted pilot that reads the game state
// plays each of mapl1 .. mapl10 in the endless build (a lost ship never lowers the ship count) and
// shoots every ground target down within a bounded number of frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "flow/main_loop.h"
#include "gfx/display.h"
#include "host/files.h"
#include "io/keyboard.h"
#include "world/bonuses.h"
#include "world/enemies.h"
#include "world/enemy_shots.h"
#include "world/explosions.h"
#include "world/player.h"
#include "world/spawning.h"
#include "world/stars.h"
#include "tests/support/missions_autopilot.h"
#include "world/map.h"
#include "world/state.h"

namespace {

// Ten minutes of play at 70 frames a second: far more than any mission needs.
constexpr int kFrameBound = 42000;

class MissionsOfTheDataSet : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = builtDataSetDir();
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

// The pilot that made the demo: mission 1 from a fresh start, the first frame without keys (the
// demo game's first frame reads no demo byte), then the pilot hunting enemies too. It plays more
// than a minute before the last target falls. With TCGAME_DEMO_KEYS=FILE the keys of every frame
// are written to FILE, one byte a frame, for tools/record-demo.sh.
TEST(DemoPilot, PlaysMissionOneForOverAMinuteAndWinsIt) {
  const std::string dir = builtDataSetDir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  ASSERT_EQ(setUpGameInProcess(), "");
  startMissionInProcess(1);
  keyBits = 0;
  playFrame();
  MissionRun run = flyMission(kFrameBound, true);
  run.keys.insert(run.keys.begin(), 0);
  EXPECT_TRUE(run.won) << targetsLeft << " targets still stand";
  EXPECT_GE(run.keys.size(), 70u * 60u) << "a minute at 70 frames a second";
  if (const char* out = std::getenv("TCGAME_DEMO_KEYS")) {
    FILE* f = std::fopen(out, "wb");
    ASSERT_NE(f, nullptr) << out;
    EXPECT_EQ(std::fwrite(run.keys.data(), 1, run.keys.size(), f), run.keys.size());
    std::fclose(f);
  }
}

// The demo of the data set replayed frame by frame as the title's demo game plays it (a fresh
// program, the player step before the next demo byte is read) is a real game: it lasts more than
// a minute and shoots every target of mission 1 down.
TEST(DemoGame, ReplaysAWonGameOfMissionOne) {
  const std::string dir = builtDataSetDir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  ASSERT_EQ(setUpGameInProcess(), "");
  std::vector<uint8_t> demo;
  ASSERT_TRUE(hostReadDataFile("demo", demo));
  EXPECT_GE(demo.size(), 70u * 60u);
  startMissionInProcess(1);
  keyBits = 0;
  size_t wonAt = 0;
  // Once the file is used up its last byte stays in force; a second more lets the last shots land.
  for (size_t i = 0; i < demo.size() + 70 && wonAt == 0; ++i) {
    drawPage = static_cast<uint16_t>(kPageBytes - drawPage);
    copyPlayWindow(scrollOffset);
    drawStars();
    updatePlayer();
    if (frameCount % 10 == 0) spawnFromMap();
    if (i < demo.size()) keyBits = demo[i];
    updateEnemies();
    updateEnemyShots();
    updateExplosions();
    updateBonuses();
    showPage(drawPage);
    if (targetsLeft == 0) wonAt = i + 1;
  }
  EXPECT_EQ(targetsLeft, 0);
  EXPECT_GE(wonAt, 70u * 60u) << "the targets fell before a minute was up";
}

}  // namespace
