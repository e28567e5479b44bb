// SPDX-License-Identifier: GPL-2.0-or-later
// Golden runs: each mission's recorded play (tests/golden/missionN.keys) replayed by the real
// program gives the same whole trace and the same pictures at the chosen retraces as when the
// golden files were made. A change that alters what the game does fails here and must make them
// again on purpose (tools/make-golden.sh), saying why in its commit. With TCGAME_GOLDEN_UPDATE=1
// the test writes the hashes instead of comparing (tools/make-golden.sh does that).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/playtest.h"
#include "tests/support/golden_run.h"
#include "tests/support/program_run.h"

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

// The playtest plays the program's own game: the playtest pilot's play of each mission in the
// data kit's process, given to the real program as key events, is the same game page for page
// (every field of the trace but the clock and the keys to come, and the same number of retraces
// from the first page of play: pick-ups' tone sweeps make frames of several retraces), and the
// program wins the missions the pilot wins.
class PlaytestAndProgram : public testing::TestWithParam<int> {};

TEST_P(PlaytestAndProgram, PlayTheSameGamePageForPage) {
  const int mission = GetParam();
  const std::string dataSet = std::string(TCGAME_BUILD_DIR) + "/data/dataset";
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dataSet.c_str()), 0) << "no built data set in " << dataSet;
  const tcdata::MissionReport pilot = tcdata::playtestMission(mission);
  ASSERT_EQ(chdir(here), 0);
  const std::vector<PlayedFrame> played = playInProcess(mission, pilot.keys);
  ASSERT_EQ(played.size(), pilot.keys.size());
  const uint64_t firstPlay = programFirstPlayRetrace(mission);
  ASSERT_GT(firstPlay, 0u) << "the program did not start the mission";

  const TempDir dirFolder;

  const std::string& dir = dirFolder.path();
  const std::string script = pilotKeyScript(mission, pilot.keys, played, firstPlay);
  writeText(dir + "/keys", script);
  Golden run;
  run.stopAt = programRetrace(played, played.size() - 1, firstPlay) + 70;
  std::string error, trace;
  const bool ran = runGolden(mission, dir + "/keys", run, error, nullptr, &trace);
  ASSERT_TRUE(ran) << error;
  const std::vector<PlayedFrame> program = playedFrames(trace);
  ASSERT_GE(program.size(), played.size());
  for (size_t f = 0; f < played.size(); ++f) {
    ASSERT_EQ(program[f].state, played[f].state) << "frame " << f;
    ASSERT_EQ(program[f].retrace, programRetrace(played, f, firstPlay)) << "frame " << f;
  }
  EXPECT_EQ(trace.find(" screen=complete ") != std::string::npos, pilot.won);
}

INSTANTIATE_TEST_SUITE_P(Missions, PlaytestAndProgram, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& info) { return "Mission" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Missions, GoldenRun, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& info) { return "Mission" + std::to_string(info.param); });

}  // namespace
