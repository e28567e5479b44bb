// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-program runs of a mission: the map scrolls, the ship flies and fires, a target falls and
// the mission is won; a missing mission file stops the program naming it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/screens_data.h"
#include "tests/support/world1_fixture.h"

namespace {

std::map<std::string, std::string> headless(const std::string& dir, const std::string& stopAt) {
  return {{"TCGAME_VIDEO", "none"},       {"TCGAME_AUDIO", "none"},
          {"TCGAME_BUILTIN", "off"},      {"TCGAME_STOP_AT", stopAt},
          {"TCGAME_KEYS", dir + "/keys.txt"}, {"TCGAME_TRACE", dir + "/trace.txt"}};
}

void writeKeys(const std::string& dir, const std::string& script) {
  std::ofstream(dir + "/keys.txt") << script;
}

// The value of field name= in a trace line.
long field(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return -1;
  return std::stol(line.substr(at + name.size() + 2));
}

bool onScreen(const std::string& line, const std::string& screen) {
  return line.find(" screen=" + screen + " ") != std::string::npos;
}

TEST(MissionRun, AMissingMissionFileStopsTheProgramNamingIt) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeScreensDataSet(dir, 3, 3, 0);
  ASSERT_EQ(std::remove((dir + "/mapl3").c_str()), 0);
  writeKeys(dir, "20 +space\n");  // held until the title takes it
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, headless(dir, "5000"), dir);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("\"mapl3\""), std::string::npos) << r.err;
  EXPECT_EQ(readBytes(dir + "/best").size(), 20u);
  for (const std::string& line : readLines(dir + "/trace.txt")) EXPECT_FALSE(onScreen(line, "play")) << line;
}

TEST(MissionRun, TheMapScrollsTheShipFiresAndTheLastTargetWinsTheMission) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeScreensDataSet(dir, 2, 2, 0);
  // One target in the column under the ship's start (x 150), three rows ahead of the view.
  World1Mission mission;
  const int cell = 10 * 24 + 4 + 1;
  mission.targetHp[cell - 1] = 2;
  mission.tile[cell - 1] = 3;
  writeBytes(dir + "/mapl2", mission.bytes());
  writeKeys(dir, "20 +space\n");  // starts the game at the title, then fires
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, headless(dir, "6000"), dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> play;
  bool completed = false;
  for (const std::string& line : readLines(dir + "/trace.txt")) {
    if (onScreen(line, "play")) play.push_back(line);
    if (onScreen(line, "complete")) completed = !play.empty();
  }
  ASSERT_GE(play.size(), 2u);
  EXPECT_EQ(field(play.front(), "mission"), 2);
  EXPECT_EQ(field(play.front(), "targets"), 1);
  for (size_t i = 1; i < play.size(); ++i) {
    SCOPED_TRACE(play[i]);
    EXPECT_EQ(field(play[i], "scroll"), field(play[i - 1], "scroll") - 120);
    EXPECT_EQ(field(play[i], "frame"), field(play[i - 1], "frame") + 1);
    EXPECT_EQ(field(play[i], "x"), 150);
  }
  long mostShots = 0;
  for (const std::string& line : play) mostShots = std::max(mostShots, field(line, "pshots"));
  EXPECT_GE(mostShots, 1);
  EXPECT_EQ(field(play.back(), "targets"), 0);
  EXPECT_TRUE(completed);
}

}  // namespace
