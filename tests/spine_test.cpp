// Whole-program behaviour of start-up and shutdown: the command line, missing data files, "best",
// and headless runs with trace and key scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/program_run.h"

namespace {

std::map<std::string, std::string> headless(std::map<std::string, std::string> more = {}) {
  more["TCGAME_VIDEO"] = "none";
  more["TCGAME_AUDIO"] = "none";
  more["TCGAME_BUILTIN"] = "off";
  return more;
}

// The game's own console lines, without the host's "tcgame: ..." notes.
std::vector<std::string> gameLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("tcgame:", 0) != 0) lines.push_back(line);
  return lines;
}

struct CommandLineCase {
  std::vector<std::string> args;
  std::vector<std::string> lines;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, PrintsItsMessagesAndEndsWithCodeZero) {
  const std::string dir = makeTempDir();
  for (const char* adapter : {"vga", "ega"}) {
    const ProgramResult r =
        runProgram(TCGAME_BINARY, GetParam().args, headless({{"TCGAME_ADAPTER", adapter}}), dir);
    EXPECT_EQ(r.exitCode, 0) << adapter;
    EXPECT_EQ(gameLines(r.out), GetParam().lines) << adapter;
  }
}

const std::vector<std::string> kInvalidParameter = {"Invalid parameter", "",
                                                    "Supported: v - VGA / MCGA 16 / 256 colors",
                                                    "           e - EGA 16 colors"};

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(CommandLineCase{{"e", "v"}, {"Invalid number of parameters"}},
                    CommandLineCase{{"v", "v"}, {"Invalid number of parameters"}},
                    CommandLineCase{{"E"}, kInvalidParameter}, CommandLineCase{{"V"}, kInvalidParameter},
                    CommandLineCase{{"ega"}, kInvalidParameter}, CommandLineCase{{" e"}, kInvalidParameter},
                    CommandLineCase{{""}, kInvalidParameter}));

class MissingStartupFile : public testing::TestWithParam<const char*> {};

TEST_P(MissingStartupFile, StopsWithAMessageNamingIt) {
  const std::string dir = makeTempDir();
  writeStartupFixture(dir);
  ASSERT_EQ(std::remove((dir + "/" + GetParam()).c_str()), 0);
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, headless(), dir);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find(GetParam()), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Files, MissingStartupFile, testing::Values("blocks.spr", "ships.spr", "vantr.fnt"));

TEST(StartupFile, ShortFontStopsToo) {
  const std::string dir = makeTempDir();
  writeStartupFixture(dir);
  writeBytes(dir + "/vantr.fnt", std::vector<uint8_t>(100, 0xFF));
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, headless(), dir);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("vantr.fnt"), std::string::npos) << r.err;
}

TEST(HeadlessRun, StopAtWritesBestAndATraceLinePerPage) {
  const std::string dir = makeTempDir();
  writeStartupFixture(dir);
  const ProgramResult r = runProgram(
      TCGAME_BINARY, {}, headless({{"TCGAME_STOP_AT", "700"}, {"TCGAME_TRACE", dir + "/trace.txt"}}), dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readBytes(dir + "/best"), std::vector<uint8_t>(20, 0));
  const std::vector<std::string> lines = readLines(dir + "/trace.txt");
  ASSERT_FALSE(lines.empty());
  const std::regex format(
      "retrace=\\d+ screen=(title|demo|intro|play|pause|complete|gameover|final) mission=\\d+ "
      "ships=-?\\d+ credits=\\d+ targets=-?\\d+ time=\\d+ total=\\d+ frame=\\d+ scroll=\\d+ x=-?\\d+ "
      "vx=-?\\d+ vy=-?\\d+ enemies=\\d+ eshots=\\d+ bonuses=\\d+ explosions=\\d+ pshots=\\d+ keys=\\d+ "
      "tune=\\d+ sound=\\d+ seed=\\d+");
  long lastRetrace = -1;
  for (const std::string& line : lines) {
    ASSERT_TRUE(std::regex_match(line, format)) << line;
    const long retrace = std::stol(line.substr(8));
    EXPECT_GE(retrace, lastRetrace);
    EXPECT_LE(retrace, 700);
    lastRetrace = retrace;
  }
}

TEST(HeadlessRun, SameKeyScriptGivesIdenticalTraceAndCaptures) {
  std::vector<std::vector<uint8_t>> traces, captures;
  for (int run = 0; run < 2; ++run) {
    const std::string dir = makeTempDir();
    writeStartupFixture(dir);
    writeBytes(dir + "/keys.txt", {});
    {
      std::ofstream keys(dir + "/keys.txt");
      keys << "# start a game, fly and fire\n10 +enter\n14 -enter\n40 +space\n45 +left\n80 -left\n"
              "90 +grey-right\n120 -grey-right\n200 -space\n";
    }
    mkdir((dir + "/shots").c_str(), 0755);
    const ProgramResult r = runProgram(TCGAME_BINARY, {},
                                       headless({{"TCGAME_STOP_AT", "400"},
                                                 {"TCGAME_KEYS", dir + "/keys.txt"},
                                                 {"TCGAME_TRACE", dir + "/trace.txt"},
                                                 {"TCGAME_CAPTURE", dir + "/shots"},
                                                 {"TCGAME_CAPTURE_AT", "100,300"}}),
                                       dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    traces.push_back(readBytes(dir + "/trace.txt"));
    std::vector<uint8_t> both = readBytes(dir + "/shots/000100.png");
    const std::vector<uint8_t> second = readBytes(dir + "/shots/000300.png");
    ASSERT_FALSE(both.empty());
    ASSERT_FALSE(second.empty());
    both.insert(both.end(), second.begin(), second.end());
    captures.push_back(both);
  }
  EXPECT_FALSE(traces[0].empty());
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(captures[0], captures[1]);
}

TEST(BestTimes, ShortFileKeepsWhatItSuppliedAndZeroesTheRest) {
  const std::string dir = makeTempDir();
  writeStartupFixture(dir);
  writeBytes(dir + "/best", {0x34, 0x12, 0x05});
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, headless({{"TCGAME_STOP_AT", "50"}}), dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<uint8_t> expected(20, 0);
  expected[0] = 0x34;
  expected[1] = 0x12;
  expected[2] = 0x05;
  EXPECT_EQ(readBytes(dir + "/best"), expected);
}

TEST(BestTimes, AFailedWriteIsReportedOnceAndTheRunStillEndsWithZero) {
  const std::string dir = makeTempDir();
  writeStartupFixture(dir);
  // A directory named "best" cannot be replaced by a file.
  ASSERT_EQ(mkdir((dir + "/best").c_str(), 0755), 0);
  writeBytes(dir + "/best/keep", {1});
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, headless({{"TCGAME_STOP_AT", "50"}}), dir);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("best"), std::string::npos);
  EXPECT_EQ(readBytes(dir + "/best/keep"), std::vector<uint8_t>{1});
}

}  // namespace
