// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-program behaviour of start-up and shutdown: the command line, missing data files, "best",
// and headless runs with trace and key scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <png.h>

#include <regex>
#include <set>
#include <sstream>

#include "tests/support/case_name.h"
#include "tests/support/program_run.h"

namespace {

// Headless runs; data files not in the run's directory come from the built-in free data set.
std::map<std::string, std::string> headless(std::map<std::string, std::string> more = {}) {
  // The map is a by-value copy and these entries are written last, so they replace whatever the
  // caller passed under the same two names and leave the caller's own map alone.
  more["TCGAME_VIDEO"] = "none";
  more["TCGAME_AUDIO"] = "none";
  return more;
}

// With the built-in set switched off, a file absent from the run's directory is really absent.
// Tests that remove a file need this, as the built-in copy would otherwise step in.
std::map<std::string, std::string> onlyLocalFiles() { return headless({{"TCGAME_BUILTIN", "off"}}); }

// The game's own console lines, without the host's "tcgame: ..." notes.
std::vector<std::string> gameLines(const std::string& out) {
  // The search from position 0 is a prefix test, so a line with "tcgame:" further along is kept.
  // Blank lines stay as empty strings, which kInvalidParameter counts on for its second entry.
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("tcgame:", 0) != 0) lines.push_back(line);
  return lines;
}

struct CommandLineCase {
  std::string name;
  std::vector<std::string> args;
  // The complete expected output in order, not a selection: one extra or missing game line fails
  // the comparison.
  std::vector<std::string> lines;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

// A refused command line prints the game's own lines and ends with exit code 2, on both paths.
TEST_P(CommandLine, IsRefusedWithTheGamesLinesAndExitCodeTwo) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  // Refusal must not depend on the adapter found, so each case runs once with each. The checks are
  // EXPECT, so a failure on "vga" still lets "ega" run, and the adapter's name marks the failing
  // pass.
  for (const char* adapter : {"vga", "ega"}) {
    const ProgramResult r =
        runProgram(TCGAME_BINARY, GetParam().args, headless({{"TCGAME_ADAPTER", adapter}}), dir);
    EXPECT_EQ(r.exitCode, 2) << adapter;
    EXPECT_EQ(gameLines(r.out), GetParam().lines) << adapter;
  }
}

// Declared in this unnamed namespace, it hides the global caseName(const std::string&) from
// case_name.h, so the bare name given to the macro below is not ambiguous. The names must be
// unique and hold only letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; }

const std::vector<std::string> kInvalidParameter = {"Invalid parameter", "",
                                                    "Supported: v - VGA / MCGA 16 / 256 colors",
                                                    "           e - EGA 16 colors"};

// The first three rows show that the count is judged before the content: "--help" and "v" are each
// accepted alone but refused together. The others hold one argument each and show that it must
// match exactly, so case, a leading blank or extra letters after "--help" lead to refusal, and an
// empty argument still counts as one.
INSTANTIATE_TEST_SUITE_P(
    Refused, CommandLine,
    testing::Values(CommandLineCase{"TwoValidLetters", {"e", "v"}, {"Invalid number of parameters"}},
                    CommandLineCase{"SameLetterTwice", {"v", "v"}, {"Invalid number of parameters"}},
                    CommandLineCase{"HelpAndALetter", {"--help", "v"}, {"Invalid number of parameters"}},
                    CommandLineCase{"CapitalE", {"E"}, kInvalidParameter},
                    CommandLineCase{"CapitalV", {"V"}, kInvalidParameter},
                    CommandLineCase{"WordEga", {"ega"}, kInvalidParameter},
                    CommandLineCase{"LeadingBlank", {" e"}, kInvalidParameter},
                    CommandLineCase{"EmptyArgument", {""}, kInvalidParameter},
                    CommandLineCase{"UnknownOption", {"--helpme"}, kInvalidParameter}),
    caseName);

// --help and -h: the usage on standard output, exit code 0, nothing started (no data files
// here, and a start would stop on the missing sprite bank).
TEST(InformationOptions, HelpPrintsTheUsageAndEndsWithCodeZero) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  for (const char* option : {"--help", "-h"}) {
    const ProgramResult r = runProgram(TCGAME_BINARY, {option}, onlyLocalFiles(), dir);
    EXPECT_EQ(r.exitCode, 0) << option;
    EXPECT_EQ(r.err, "") << option;
    EXPECT_EQ(r.out.rfind("Usage: tcgame [v | e]\n", 0), 0u) << r.out;
    // Only fragments are looked for, so the help may be reworded as long as it still mentions
    // these settings, the settings file and the manual page.
    for (const char* part : {"TCGAME_SCALE", "TCGAME_FULLSCREEN", "TCGAME_VIDEO", "~/.config/tcgame/tcgame.toml",
                             "man tcgame"})
      EXPECT_NE(r.out.find(part), std::string::npos) << option << ": " << part;
  }
}

TEST(InformationOptions, VersionPrintsTheProgramAndItsVersion) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  const ProgramResult r = runProgram(TCGAME_BINARY, {"--version"}, onlyLocalFiles(), dir);
  EXPECT_EQ(r.exitCode, 0);
  // regex_match has to consume the whole output, so "tcgame 1.2.3" with one line end passes, while
  // "tcgame 1.2" or a second line fails.
  EXPECT_TRUE(std::regex_match(r.out, std::regex("tcgame \\d+\\.\\d+\\.\\d+\n"))) << r.out;
  const ProgramResult endless = runProgram(TCGAME_ENDLESS_BINARY, {"--version"}, onlyLocalFiles(), dir);
  EXPECT_EQ(endless.out.rfind("tcgame-endless ", 0), 0u) << endless.out;
}

// The parameter is a file name that serves twice: it picks the file to delete and is the text the
// error message must contain.
class MissingStartupFile : public testing::TestWithParam<const char*> {};

TEST_P(MissingStartupFile, StopsWithAMessageNamingIt) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  // Asserting the removal proves that the fixture did create this file. Without it, a misspelt
  // name would leave the fixture complete and the run would be testing something else.
  ASSERT_EQ(std::remove((dir + "/" + GetParam()).c_str()), 0);
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, onlyLocalFiles(), dir);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find(GetParam()), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Files, MissingStartupFile, testing::Values("blocks.spr", "ships.spr", "vantr.fnt"), PrintedCaseName());

TEST(StartupFile, ShortFontStopsToo) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  // Replaces the complete font from the fixture, so the file can be found and opened but supplies
  // just 100 bytes.
  writeBytes(dir + "/vantr.fnt", std::vector<uint8_t>(100, 0xFF));
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, onlyLocalFiles(), dir);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("vantr.fnt"), std::string::npos) << r.err;
}

// A mission file long enough to read but without its colour map: the run stops when the game
// starts, with nothing on standard output but the game's own start-up line, one line on standard
// error naming the file, and exit code 1.
TEST(DataFileStop, MissionWithoutColourMapEndsWithOneLineAndCodeOne) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  // Each byte is 11h, so the letters "CMAP" cannot occur anywhere in the file. The built-in set
  // stays on in this test, and the local "mapl1" is used ahead of it.
  writeBytes(dir + "/mapl1", std::vector<uint8_t>(4000, 0x11));
  // The bytes spell "250 +enter" and a line end. The key press starts the game, and only then is
  // the mission file needed.
  writeBytes(dir + "/keys.txt", {'2', '5', '0', ' ', '+', 'e', 'n', 't', 'e', 'r', '\n'});
  const ProgramResult r =
      runProgram(TCGAME_BINARY, {}, headless({{"TCGAME_KEYS", dir + "/keys.txt"}, {"TCGAME_STOP_AT", "3000"}}), dir);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(gameLines(r.out), std::vector<std::string>{"WAIT A MONENT ..."});
  // The first line on standard error is the data set note, so the comparison begins after the
  // first line end. Equality with the remainder also rules out a second error line.
  EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "tcgame: the file \"mapl1\" has no \"CMAP\" chunk\n")
      << "after the note on the data set: " << r.err;
}

TEST(HeadlessRun, StopAtWritesBestAndATraceLinePerPage) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);  // a "blocks.spr" here keeps "best" in this directory
  // The title shows its first page after its reveal and its wait, about 940 retraces in.
  const ProgramResult r = runProgram(
      TCGAME_BINARY, {}, headless({{"TCGAME_STOP_AT", "1500"}, {"TCGAME_TRACE", dir + "/trace.txt"}}), dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Checks length and content together: a run without any key script still leaves exactly 20
  // bytes, all zero.
  EXPECT_EQ(readBytes(dir + "/best"), std::vector<uint8_t>(20, 0));
  const std::vector<std::string> lines = readLines(dir + "/trace.txt");
  ASSERT_FALSE(lines.empty());
  // Field order, single blanks and the list of screen names are all fixed here, so a field or
  // screen added to the trace must be added to this pattern as well. Only the fields written with
  // "-?" may be negative.
  const std::regex format(
      "retrace=\\d+ screen=(title|demo|intro|play|pause|complete|gameover|final) mission=\\d+ "
      "ships=-?\\d+ credits=\\d+ targets=-?\\d+ time=\\d+ total=\\d+ frame=\\d+ scroll=\\d+ x=-?\\d+ "
      "vx=-?\\d+ vy=-?\\d+ enemies=\\d+ eshots=\\d+ bonuses=\\d+ explosions=\\d+ pshots=\\d+ keys=\\d+ "
      "tune=\\d+ sound=\\d+ seed=\\d+");
  // Starting below zero lets a first line at retrace 0 pass.
  long lastRetrace = -1;
  for (const std::string& line : lines) {
    // This must be an ASSERT ahead of the conversion: std::stol throws on text without digits, and
    // a malformed line should fail with its own text instead.
    ASSERT_TRUE(std::regex_match(line, format)) << line;
    // "retrace=" is 8 characters long, so the conversion starts at the digits and stops at the
    // blank: "retrace=940 screen=title" gives 940. Equal neighbours are accepted below, a step
    // backwards is not.
    const long retrace = std::stol(line.substr(8));
    EXPECT_GE(retrace, lastRetrace);
    EXPECT_LE(retrace, 1500);
    lastRetrace = retrace;
  }
}

TEST(HeadlessRun, SameKeyScriptGivesIdenticalTraceAndCaptures) {
  std::vector<std::vector<uint8_t>> traces, captures;
  for (int run = 0; run < 2; ++run) {
    // Each run gets its own folder, so the trace and pictures read for the second run cannot be
    // leftovers of the first.
    const TempDir dirFolder;
    const std::string& dir = dirFolder.path();
    {
      // The enclosing braces close the stream, which flushes the script to disk before the program
      // is started.
      std::ofstream keys(dir + "/keys.txt");
      // Enter is held from 250 to 256 to start the game and space from 700 to 900. The capture at
      // 800 falls while space and grey-right are both down, the one at 1100 after every key is up
      // again.
      keys << "# start a game at the title, then fly and fire\n250 +enter\n256 -enter\n700 +space\n"
              "745 +left\n780 -left\n790 +grey-right\n820 -grey-right\n900 -space\n";
    }
    mkdir((dir + "/shots").c_str(), 0755);
    const ProgramResult r = runProgram(TCGAME_BINARY, {},
                                       headless({{"TCGAME_STOP_AT", "1200"},
                                                 {"TCGAME_KEYS", dir + "/keys.txt"},
                                                 {"TCGAME_TRACE", dir + "/trace.txt"},
                                                 {"TCGAME_CAPTURE", dir + "/shots"},
                                                 {"TCGAME_CAPTURE_AT", "800,1100"}}),
                                       dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    traces.push_back(readBytes(dir + "/trace.txt"));
    // A capture is named after its moment, padded to six digits, so 800 becomes 000800.png.
    std::vector<uint8_t> both = readBytes(dir + "/shots/000800.png");
    const std::vector<uint8_t> second = readBytes(dir + "/shots/001100.png");
    // Two empty results would compare equal at the end, so both pictures must have content before
    // they count as evidence.
    ASSERT_FALSE(both.empty());
    ASSERT_FALSE(second.empty());
    both.insert(both.end(), second.begin(), second.end());
    captures.push_back(both);
  }
  const std::string trace(traces[0].begin(), traces[0].end());
  // Guards the comparison itself: two runs that never left the title could be identical without
  // showing anything about play.
  EXPECT_NE(trace.find("screen=play"), std::string::npos) << "the key script starts a game";
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(captures[0], captures[1]);
}

TEST(BestTimes, ShortFileKeepsWhatItSuppliedAndZeroesTheRest) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  // Supplies 3 of the 20 bytes. They must come back at positions 0 to 2, with the other 17 written
  // as zero.
  writeBytes(dir + "/best", {0x34, 0x12, 0x05});
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, headless({{"TCGAME_STOP_AT", "50"}}), dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<uint8_t> expected(20, 0);
  expected[0] = 0x34;
  expected[1] = 0x12;
  expected[2] = 0x05;
  EXPECT_EQ(readBytes(dir + "/best"), expected);
}

// A "best" that cannot be saved fails the run: said once, exit code 1, the folder left as it is.
TEST(BestTimes, AFailedWriteIsReportedOnceAndTheRunEndsWithOne) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  // A directory named "best" cannot be replaced by a file.
  ASSERT_EQ(mkdir((dir + "/best").c_str(), 0755), 0);
  // The content makes the folder impossible to remove as an empty directory, and reading it back
  // at the end shows that the failed save left it untouched.
  writeBytes(dir + "/best/keep", {1});
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, headless({{"TCGAME_STOP_AT", "50"}}), dir);
  EXPECT_EQ(r.exitCode, 1);
  const size_t said = r.err.find("best\" could not be read at the start");
  EXPECT_NE(said, std::string::npos) << r.err;
  // The search resumes one character after the first hit, so that hit is not found again and any
  // further mention of the file counts as a repeat.
  EXPECT_EQ(r.err.find("best\"", said + 1), std::string::npos) << "said once: " << r.err;
  EXPECT_EQ(readBytes(dir + "/best/keep"), std::vector<uint8_t>{1});
}

}  // namespace

namespace {

// Distinct colours of a captured picture, and whether all of them are EGA colours (each component
// one of 00h, 55h, AAh, FFh).
struct PictureColours {
  size_t distinct = 0;
  bool allEga = true;
};

// An unreadable file gives distinct 0 with allEga still true, as only a pixel can clear it.
// Callers therefore have to check distinct before they rely on allEga.
PictureColours coloursOf(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  PictureColours result;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  // The format must be chosen before PNG_IMAGE_SIZE is used, because the size depends on it: at
  // three bytes a pixel, a 320 by 200 picture takes 192000 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which the loop below needs to step through the
  // buffer three bytes at a time.
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  std::set<uint32_t> seen;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
    seen.insert(static_cast<uint32_t>(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]));
    // 55h is 85, and its only multiples in a byte are 0, 85, 170 and 255, exactly the four EGA
    // levels. A component of 84 leaves a remainder and clears the flag for good.
    for (int c = 0; c < 3; ++c) result.allEga = result.allEga && pixels[i + c] % 0x55 == 0;
  }
  result.distinct = seen.size();
  return result;
}

struct DisplayPathCase {
  const char* adapter;
  std::vector<std::string> args;
  // The path expected to be taken, which differs from the adapter when a letter overrules it.
  bool ega;
};

class DisplayPath : public testing::TestWithParam<DisplayPathCase> {};

// The title is the first picture: 16 EGA colours on the EGA path, the 256-colour picture on VGA.
TEST_P(DisplayPath, FollowsTheLetterOrElseTheAdapter) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  const ProgramResult r = runProgram(TCGAME_BINARY, GetParam().args,
                                     headless({{"TCGAME_ADAPTER", GetParam().adapter},
                                               {"TCGAME_STOP_AT", "300"},
                                               {"TCGAME_CAPTURE", dir},
                                               {"TCGAME_CAPTURE_AT", "260"}}),
                                     dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const PictureColours colours = coloursOf(dir + "/000260.png");
  // A blank or unreadable picture would satisfy both EGA checks below, so at least two colours are
  // required first.
  ASSERT_GT(colours.distinct, 1u);
  if (GetParam().ega) {
    EXPECT_LE(colours.distinct, 16u);
    EXPECT_TRUE(colours.allEga);
  } else {
    EXPECT_GT(colours.distinct, 16u);
  }
}

// Covers both adapters with no letter, "e" and "v". The rows that pair "vga" with "e" and "ega"
// with "v" show that the letter wins over the adapter.
INSTANTIATE_TEST_SUITE_P(Adapters, DisplayPath,
                         testing::Values(DisplayPathCase{"vga", {}, false}, DisplayPathCase{"ega", {}, true},
                                         DisplayPathCase{"vga", {"e"}, true},
                                         DisplayPathCase{"ega", {"v"}, false},
                                         DisplayPathCase{"vga", {"v"}, false},
                                         DisplayPathCase{"ega", {"e"}, true}),
                         [](const testing::TestParamInfo<DisplayPathCase>& info) {
                           // Gives names such as vga_none and ega_v, which stay unique because no
                           // pair of adapter and letter occurs twice. The first argument is read
                           // only when there is one.
                           std::string name = std::string(info.param.adapter) + "_";
                           return name + (info.param.args.empty() ? "none" : info.param.args[0]);
                         });

}  // namespace

namespace {

TEST(KeyScript, AnUnreadableLineIsReportedWithItsNumberAndTheRunDoesNotStart) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  {
    std::ofstream keys(dir + "/keys.txt");
    // The bad key name is on the fourth line of the file. The comment and the blank line count
    // too; numbering only the events would report 2.
    keys << "# fine so far\n10 +enter\n\n20 +jump\n";
  }
  const ProgramResult r = runProgram(
      TCGAME_BINARY, {}, headless({{"TCGAME_KEYS", dir + "/keys.txt"}, {"TCGAME_STOP_AT", "100"}}), dir);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("4"), std::string::npos) << r.err;
  // The start-up line is the sign that the game began, so its absence shows that the script is
  // read through before that.
  EXPECT_EQ(r.out.find("WAIT A MONENT"), std::string::npos) << "the game must not have started";
}

// A file in the current directory wins over the built-in one of the same name, whatever its case.
TEST(DataSet, ALocalFileWinsNameByNameAndTheConsoleSaysSo) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  // The only local data file in this run, with its name in capitals to cover the match regardless
  // of case. Everything else comes from the built-in set.
  writeBytes(dir + "/CFG", {2, 2, 0});
  {
    std::ofstream keys(dir + "/keys.txt");
    keys << "250 +enter\n256 -enter\n";
  }
  const ProgramResult r = runProgram(TCGAME_BINARY, {},
                                     headless({{"TCGAME_KEYS", dir + "/keys.txt"},
                                               {"TCGAME_TRACE", dir + "/trace.txt"},
                                               {"TCGAME_STOP_AT", "1000"}}),
                                     dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("current directory"), std::string::npos) << r.err;
  // Becomes true once a trace line shows the intro of mission 2, the visible effect of the local
  // file. The blank ending the search text keeps a mission number such as 20 from matching.
  bool introOfMission2 = false;
  for (const std::string& line : readLines(dir + "/trace.txt"))
    introOfMission2 = introOfMission2 || line.find("screen=intro mission=2 ") != std::string::npos;
  EXPECT_TRUE(introOfMission2);
}

}  // namespace
