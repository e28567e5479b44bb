// SPDX-License-Identifier: GPL-2.0-or-later
// The data kit's playtest: its figures on small missions made here, the difficulty curve of the
// built free data set, the set's par times and its demo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "kit/common.h"
#include "kit/formats.h"
#include "kit/playtest.h"
#include "tests/support/program_run.h"
#include "world/state.h"

namespace {

const std::string kDataSet = std::string(TCGAME_BUILD_DIR) + "/data/dataset";
constexpr int kShipStartCell = 295;  // row 29, column 4: the ship starts below it at x 150

// A data set of the built set's sprite banks and font with mission 1 made by the test.
std::string missionFixture(const tcdata::Mission& mission) {
  const std::string dir = makeTempDir();
  for (const char* name : {"blocks.spr", "ships.spr", "vantr.fnt"})
    tcdata::writeFile(dir + "/" + name, tcdata::readFile(kDataSet + "/" + name));
  tcdata::writeFile(dir + "/mapl1", tcdata::writeMission(mission));
  return dir;
}

tcdata::MissionReport play(const std::string& dir, int frameLimit = tcdata::kPlaytestFrameLimit,
                           const tcdata::PilotChoice& pilot = {}) {
  EXPECT_EQ(chdir(dir.c_str()), 0);
  return tcdata::playtestMission(1, false, frameLimit, pilot);
}

TEST(PlaytestFixture, ATargetInTheLineOfFireFallsToTheFirstShot) {
  tcdata::Mission m;
  m.targetHp[kShipStartCell - 1] = 1;
  const tcdata::MissionReport r = play(missionFixture(m));
  // The pilot has seen nothing yet and flies on up, firing: the shot leaves in frame 1 and, at
  // 9 lines a frame over the map, reaches the target's row in frame 3.
  EXPECT_TRUE(r.won);
  EXPECT_EQ(r.targets, 1);
  EXPECT_EQ(r.frames, 3);
  EXPECT_EQ(r.timePoints, 0);
  EXPECT_EQ(r.shipsLost(), 0);
  EXPECT_EQ(r.shotsPeak, 0);
}

TEST(PlaytestFixture, HitsFromAGunOnThePathAreCountedAsTheGameCountsShips) {
  tcdata::Mission m;
  // A tough gun straight up the ship's path, firing down and aimed on every spawning pass.
  for (int cell : {265, 266, 275}) {
    m.targetHp[cell - 1] = 120;
    m.shotDirs[cell - 1] = 0x20 | 0x04 | 0x08;  // down, down-left, down-right
    m.shotSpeed[cell - 1] = 2;
    m.shotKind[cell - 1] = 2;
    m.aimed[cell - 1] = 1;
  }
  // The expert pilot: it is never hit twice in one frame, which the count below could not tell.
  const tcdata::MissionReport r = play(missionFixture(m), 3000, {tcdata::PilotKind::expert, 1});
  EXPECT_GT(r.shotHits, 0);
  EXPECT_EQ(r.rams, 0) << "no enemies in this mission";
  EXPECT_GT(r.shotsPeak, 0);
  EXPECT_GT(r.shotsMean, 0);
  EXPECT_EQ(r.enemiesPeak, 0);
  // Every hit cost one ship of the count (20 at the start, 20 more with each credit).
  EXPECT_EQ(r.shotHits, 20 - ships + 20 * r.creditsUsed);
}

TEST(PlaytestFixture, TheSameSeedPlaysTheSameGameAndAnotherSeedAnother) {
  tcdata::Mission m;
  m.targetHp[kShipStartCell - 1 - 60] = 5;
  m.shotDirs[kShipStartCell - 1 - 60] = 0xFF;
  m.shotSpeed[kShipStartCell - 1 - 60] = 2;
  m.shotKind[kShipStartCell - 1 - 60] = 3;
  const std::string dir = missionFixture(m);
  const tcdata::MissionReport a = play(dir), b = play(dir);
  EXPECT_EQ(a.keys, b.keys);
  EXPECT_EQ(a.shotHits, b.shotHits);
  // Another seed is another person: the same mission, played otherwise.
  const tcdata::MissionReport other =
      tcdata::playtestMission(1, false, tcdata::kPlaytestFrameLimit, {tcdata::PilotKind::person, 2});
  EXPECT_NE(other.keys, a.keys);
  const tcdata::MissionReport expert =
      tcdata::playtestMission(1, false, tcdata::kPlaytestFrameLimit, {tcdata::PilotKind::expert, 1});
  EXPECT_NE(expert.keys, a.keys);
}

// The built set, played by the person-like pilot with five seeds: every mission won along the
// curve its README promises.
class BuiltDataSet : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(chdir(kDataSet.c_str()), 0) << "no built data set in " << kDataSet;
    tcdata::Issues issues;
    const tcdata::Config c = tcdata::readConfig(tcdata::readFile("cfg"), "cfg", issues);
    cfg_ = {c.firstMission, c.lastMission, c.credits};
    result_ = tcdata::runPlaytest({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, tcdata::PilotKind::person, tcdata::kDefaultSeeds,
                                  true, cfg_);
    std::ostringstream table;
    tcdata::printPlaytest(result_, cfg_, table);
    table_ = table.str();
  }
  static int lost(const tcdata::MissionReport& r) { return r.shipsLost(); }
  static int credits(const tcdata::MissionReport& r) { return r.creditsUsed; }
  static int time(const tcdata::MissionReport& r) { return r.timePoints; }
  static tcdata::PlaytestResult result_;
  static std::array<int, 3> cfg_;
  static std::string table_;
};
tcdata::PlaytestResult BuiltDataSet::result_;
std::array<int, 3> BuiltDataSet::cfg_;
std::string BuiltDataSet::table_;

TEST_F(BuiltDataSet, EveryMissionIsWonAlongTheCurve) {
  const std::vector<tcdata::MissionRuns>& m = result_.missions;
  ASSERT_EQ(m.size(), 10u);
  int hits = 0, soon = 0;
  for (const tcdata::MissionRuns& runs : m) {
    const int n = runs.mission;
    EXPECT_EQ(runs.won(), tcdata::kDefaultSeeds) << "mission " << n << "\n" << table_;
    EXPECT_EQ(runs.median(credits), 0) << "mission " << n << " needs a credit by median\n" << table_;
    // Evenly: each mission within three ships of the straight line from mission 1 to mission 10.
    const int first = m[0].median(lost), last = m[9].median(lost);
    const double line = first + (last - first) * (n - 1) / 9.0;
    EXPECT_NEAR(runs.median(lost), line, 3.0) << "mission " << n << "\n" << table_;
    for (const tcdata::MissionReport& r : runs.runs) {
      hits += r.shipsLost();
      soon += r.hitsSoonAfter;
    }
  }
  EXPECT_LE(m[0].median(lost), 3) << table_;
  EXPECT_GE(m[9].median(lost), 15) << table_;
  EXPECT_LE(m[9].median(lost), 20) << table_;
  EXPECT_LT(20 * soon, hits) << "fewer than 5 % of the hits come within 10 frames of the one before\n" << table_;
}

TEST_F(BuiltDataSet, TheWholeGameInOneRunIsWonInTheWorstOfFiveSeeds) {
  ASSERT_EQ(result_.games.size(), static_cast<size_t>(tcdata::kDefaultSeeds));
  for (size_t s = 0; s < result_.games.size(); ++s) {
    EXPECT_TRUE(result_.games[s].won) << "seed " << s + 1 << "\n" << table_;
    EXPECT_GE(result_.games[s].creditsLeft, 1) << "seed " << s + 1 << "\n" << table_;
  }
}

TEST_F(BuiltDataSet, ShotsAndEnemiesStandApartFromEveryGroundOnBothPaths) {
  ASSERT_EQ(result_.contrast.size(), 10u);
  for (int n = 0; n < 10; ++n) {
    EXPECT_GE(result_.contrast[n].vga, tcdata::kContrastFloor) << "mission " << n + 1 << " on VGA\n" << table_;
    EXPECT_GE(result_.contrast[n].ega, tcdata::kContrastFloor) << "mission " << n + 1 << " on EGA\n" << table_;
  }
}

TEST_F(BuiltDataSet, TheTableInTheDataReadmeIsTrue) {
  const std::vector<uint8_t> readme = tcdata::readFile(std::string(TCGAME_SOURCE_DIR) + "/data/README.md");
  EXPECT_NE(std::string(readme.begin(), readme.end()).find(table_), std::string::npos)
      << "data/README.md should hold this table:\n" << table_;
}

TEST_F(BuiltDataSet, EachBonusKindDropsInTheFirstThreeMissions) {
  for (int kind = 0; kind < 4; ++kind) {
    int dropped = 0;
    for (int n = 0; n < 3; ++n)
      for (const tcdata::MissionReport& r : result_.missions[n].runs) dropped += r.dropped[kind];
    EXPECT_GT(dropped, 0) << "bonus kind " << kind;
  }
}

TEST_F(BuiltDataSet, ParTimesAreTheMedianTimesRoundedUp) {
  tcdata::Issues issues;
  const std::array<uint16_t, 10> par = tcdata::readBest(tcdata::readFile("best"), "best", issues);
  EXPECT_FALSE(issues.hasErrors());
  for (int n = 0; n < 10; ++n) {
    const int median = result_.missions[n].median(time);
    EXPECT_GT(par[n], median) << "mission " << n + 1;
    EXPECT_EQ(par[n], tcdata::parTime(median))
        << "mission " << n + 1 << ": tcdata playtest build/data/dataset --par data/best.txt makes them anew";
  }
}

// The demo: about a minute of the pilot's mission 1, then an Esc byte; the real program, left
// alone, shows the title, plays the demo and comes back to the title by itself.
TEST(BuiltDemo, EndsWithAnEscByteAndTheTitleComesBack) {
  const std::vector<uint8_t> demo = tcdata::readFile(kDataSet + "/demo");
  ASSERT_FALSE(demo.empty());
  EXPECT_GE(demo.back(), 0x40);
  EXPECT_GE(demo.size(), 45u * 70u);
  EXPECT_LE(demo.size(), 70u * 70u);
  for (size_t i = 0; i + 1 < demo.size(); ++i) ASSERT_LT(demo[i], 0x40) << "an early end at frame " << i;

  const TempDir dirFolder;

  const std::string& dir = dirFolder.path();
  const std::string trace = dir + "/trace.txt";
  const long stopAt = 3000 + static_cast<long>(demo.size()) + 1500;
  const ProgramResult run = runProgram(TCGAME_BINARY, {},
                                       {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"},
                                        {"TCGAME_STOP_AT", std::to_string(stopAt)}, {"TCGAME_TRACE", trace},
                                        {"XDG_DATA_HOME", dir}},
                                       dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int demoPages = 0;
  bool titleAfterDemo = false;
  for (const std::string& line : readLines(trace)) {
    if (line.find(" screen=demo ") != std::string::npos && !titleAfterDemo) ++demoPages;
    if (demoPages > 0 && line.find(" screen=title ") != std::string::npos) titleAfterDemo = true;
  }
  EXPECT_EQ(demoPages, static_cast<int>(demo.size())) << "one demo page a demo byte";
  EXPECT_TRUE(titleAfterDemo);
}

}  // namespace
