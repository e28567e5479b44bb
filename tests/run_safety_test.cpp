// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of the program where nothing may be lost: games ending together on one "best",
// the signals that end a run from outside, links planted where "best" lives, outputs named like
// the run's own files, and outputs that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

std::vector<uint8_t> bestOf(std::initializer_list<std::pair<int, uint16_t>> times, uint16_t others) {
  std::vector<uint8_t> best(20);
  for (int m = 1; m <= 10; ++m) {
    uint16_t t = others;
    for (const auto& [mission, time] : times)
      if (mission == m) t = time;
    best[2 * m - 2] = static_cast<uint8_t>(t & 0xFF);
    best[2 * m - 1] = static_cast<uint8_t>(t >> 8);
  }
  return best;
}

// A mission without ground targets: won in its first frame.
std::vector<uint8_t> missionWithoutTargets() {
  std::vector<uint8_t> file(2936, 0);
  std::memcpy(&file[2880], "CMAP", 4);
  file[2884] = 48;
  for (int i = 0; i < 48; ++i) file[2888 + i] = static_cast<uint8_t>(i * 5);
  return file;
}

// A folder from which the game plays only `mission` (its own "cfg" and map, the rest built in),
// with "best" in the shared data folder: the title is left with Enter at once.
std::string folderPlaying(int mission) {
  const std::string dir = makeTempDir();
  writeBytes(dir + "/cfg", {static_cast<uint8_t>(mission), static_cast<uint8_t>(mission), 3});
  writeBytes(dir + "/mapl" + std::to_string(mission), missionWithoutTargets());
  writeBytes(dir + "/keys", {'3', '0', '0', ' ', '+', 'e', 'n', 't', 'e', 'r', '\n',
                             '3', '0', '5', ' ', '-', 'e', 'n', 't', 'e', 'r', '\n'});
  return dir;
}

// Waits until the run's trace shows the mission's results (its record is set then); the time
// shown there, or -1 when the run ended or the wait ran past a minute.
int waitForResults(const RunningProgram& run, const std::string& trace) {
  std::string seen;
  std::streamoff read = 0;
  for (int tries = 0; tries < 6000; ++tries) {
    std::ifstream in(trace, std::ios::binary);
    in.seekg(read);
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    read += static_cast<std::streamoff>(chunk.size());
    seen = seen.substr(seen.size() > 600 ? seen.size() - 600 : 0) + chunk;
    const size_t at = seen.find("screen=complete");
    if (at != std::string::npos) {
      const size_t time = seen.find(" time=", at);
      if (time != std::string::npos && seen.find(' ', time + 6) != std::string::npos)
        return std::stoi(seen.substr(time + 6));
    }
    if (waitpid(run.pid, nullptr, WNOHANG) != 0) return -1;
    usleep(10000);
  }
  return -1;
}

// Two games on one "best", each setting a record in its own mission, ending in either order:
// the one that ends later reads "best" again and keeps the other's record.
TEST(TwoGames, EndingInEitherOrderKeepBothRecords) {
  for (const bool secondEndsFirst : {false, true}) {
    SCOPED_TRACE(secondEndsFirst ? "the game started later ends first" : "the game started first ends first");
    const TempDir sharedFolder;
    const std::string& shared = sharedFolder.path();
    std::filesystem::create_directories(shared + "/tcgame");
    writeBytes(shared + "/tcgame/best", bestOf({}, 300));
    const int missions[2] = {2, 3};
    std::string dirs[2];
    RunningProgram runs[2];
    int times[2];
    for (int i = 0; i < 2; ++i) {
      dirs[i] = folderPlaying(missions[i]);
      runs[i] = startProgram(TCGAME_BINARY, {},
                             {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_KEYS", dirs[i] + "/keys"},
                              {"TCGAME_TRACE", dirs[i] + "/trace"}, {"XDG_DATA_HOME", shared}},
                             dirs[i]);
    }
    for (int i = 0; i < 2; ++i) times[i] = waitForResults(runs[i], dirs[i] + "/trace");
    const int first = secondEndsFirst ? 1 : 0;
    for (const int i : {first, 1 - first}) {
      kill(runs[i].pid, SIGTERM);
      const ProgramResult r = finishProgram(runs[i]);
      EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    ASSERT_GE(times[0], 0);
    ASSERT_GE(times[1], 0);
    ASSERT_LT(times[0], 300);
    ASSERT_LT(times[1], 300);
    EXPECT_EQ(readBytes(shared + "/tcgame/best"),
              bestOf({{missions[0], static_cast<uint16_t>(times[0])}, {missions[1], static_cast<uint16_t>(times[1])}},
                     300));
    for (const std::string& d : dirs) std::filesystem::remove_all(d);
  }
}

// A record, then the run ended from outside by a closed terminal or Ctrl+\\: "best" is saved as
// after Ctrl+C, and the run ends with the signal's usual exit code.
TEST(Signals, HangupAndQuitSaveTheRecordAndEndWithTheirCode) {
  for (const int signal : {SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    const TempDir sharedFolder;
    const std::string& shared = sharedFolder.path();
    std::filesystem::create_directories(shared + "/tcgame");
    writeBytes(shared + "/tcgame/best", bestOf({}, 300));
    const std::string dir = folderPlaying(4);
    const RunningProgram run =
        startProgram(TCGAME_BINARY, {},
                     {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_KEYS", dir + "/keys"},
                      {"TCGAME_TRACE", dir + "/trace"}, {"XDG_DATA_HOME", shared}},
                     dir);
    const int time = waitForResults(run, dir + "/trace");
    kill(run.pid, signal);
    const ProgramResult r = finishProgram(run);
    EXPECT_EQ(r.exitCode, 128 + signal) << r.err;
    ASSERT_GE(time, 0);
    ASSERT_LT(time, 300);
    EXPECT_EQ(readBytes(shared + "/tcgame/best"), bestOf({{4, static_cast<uint16_t>(time)}}, 300));
    std::filesystem::remove_all(dir);
  }
}

// Standard output and error closed by their reader (tcgame | true): the lines are lost, the run
// is not; it ends as it would, "best" saved.
TEST(Signals, AClosedOutputDoesNotEndTheRun) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    if (chdir(dir.c_str()) != 0) _exit(90);
    setenv("TCGAME_VIDEO", "none", 1);
    setenv("TCGAME_AUDIO", "none", 1);
    setenv("TCGAME_STOP_AT", "40", 1);
    execl(TCGAME_BINARY, "tcgame", static_cast<char*>(nullptr));
    _exit(91);
  }
  close(out[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readBytes(dir + "/best").size(), 20u);
}

// A symbolic link "best" of which the link or its target belongs to another user is read but
// never written through, whoever plays (root too): one line says so and the file stays as it was.
TEST(PlantedLinks, AreNotWrittenThroughEvenByRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const std::string text(1892, 'x');
  struct Case {
    const char* name;
    bool linkIsOthers;  // else the target is
  };
  for (const Case& c : {Case{"the target is another user's", false}, Case{"the link is another user's", true}}) {
    SCOPED_TRACE(c.name);
    const TempDir dirFolder;
    const std::string& dir = dirFolder.path();
    writeStartupFixture(dir);
    writeText(dir + "/notes.txt", text);
    ASSERT_EQ(symlink("notes.txt", (dir + "/best").c_str()), 0);
    const std::string owned = c.linkIsOthers ? dir + "/best" : dir + "/notes.txt";
    ASSERT_EQ(lchown(owned.c_str(), 65534, 65534), 0);
    const ProgramResult r =
        runProgram(TCGAME_BINARY, {}, {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_STOP_AT", "30"}}, dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const size_t at = r.err.find("symbolic link of another user");
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("best", r.err.find('\n', at)), std::string::npos) << "one line: " << r.err;
    const std::vector<uint8_t> after = readBytes(dir + "/notes.txt");
    EXPECT_EQ(std::string(after.begin(), after.end()), text);
    struct stat st;
    ASSERT_EQ(lstat((dir + "/best").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
}

std::string textOf(const std::string& path) {
  const std::vector<uint8_t> b = readBytes(path);
  return std::string(b.begin(), b.end());
}

// An output named like one of the run's own files (through a link, in another case of the
// folder's entry, or as another output) is refused with one line before anything is written:
// the run ends with exit code 1 and every file stays as it was.
TEST(Outputs, OnAFileOfTheRunAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> outputs;
    const char* says;  // what the line names as the file clashed with
  };
  const std::vector<Case> cases = {
      {"trace on best", {{"TCGAME_TRACE", "best"}}, "\"best\""},
      {"record on best through a link", {{"TCGAME_RECORD", "alias"}}, "\"best\""},
      {"WAV on best by its full path", {{"TCGAME_AUDIO", "wav:DIR/best"}}, "\"best\""},
      {"trace on a mission", {{"TCGAME_TRACE", "mapl1"}}, "the data file ./mapl1"},
      {"record on the start settings", {{"TCGAME_RECORD", "DIR/cfg"}}, "the data file ./cfg"},
      {"record on the settings file", {{"TCGAME_RECORD", "tcgame.toml"}}, "the settings file"},
      {"trace on the key script", {{"TCGAME_TRACE", "keys"}}, "the key script"},
      {"trace and record on one new file", {{"TCGAME_TRACE", "out"}, {"TCGAME_RECORD", "./out"}}, "the output of TCGAME_TRACE"},
  };
  const std::string best = "the player's best times";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dirFolder;
    const std::string& dir = dirFolder.path();
    writeStartupFixture(dir);
    const std::map<std::string, std::string> files = {{"best", best}, {"mapl1", "a mission"}, {"cfg", "abc"},
                                                      {"tcgame.toml", "[window]\nscale = 2\n"},
                                                      {"keys", "300 +enter\n"}};
    for (const auto& [name, text] : files) writeText(dir + "/" + name, text);
    ASSERT_EQ(symlink("best", (dir + "/alias").c_str()), 0);
    std::map<std::string, std::string> env = {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"},
                                              {"TCGAME_STOP_AT", "30"}, {"TCGAME_CONFIG", dir + "/tcgame.toml"},
                                              {"TCGAME_KEYS", dir + "/keys"}};
    for (auto [variable, value] : c.outputs) {
      if (const size_t at = value.find("DIR"); at != std::string::npos) value.replace(at, 3, dir);
      env[variable] = value;
    }
    const ProgramResult r = runProgram(TCGAME_BINARY, {}, env, dir);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(std::string("is the same file as ") + c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.out, "") << "the game did not start";
    for (const auto& [name, text] : files) EXPECT_EQ(textOf(dir + "/" + name), text) << name;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out"));
  }
}

// Captures of every retrace onto a small file system that fills: the first picture that cannot
// be written ends the capture with one line (no line from libpng), leaves no partial or empty
// file, and the run ends with exit code 1. A capture's name held by a FIFO is refused the same
// way, without waiting for a reader.
TEST(Outputs, CaptureStopsAtTheFirstPictureThatCannotBeWritten) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  const std::string full = dir + "/full", fifo = dir + "/fifo", links = dir + "/links";
  mkdir(full.c_str(), 0755);
  mkdir(fifo.c_str(), 0755);
  mkdir(links.c_str(), 0755);
  ASSERT_EQ(mkfifo((fifo + "/000003.png").c_str(), 0644), 0);
  // A capture's name that leads to "best": refused as one of the run's own files.
  writeBytes(dir + "/best", std::vector<uint8_t>(20, 7));
  ASSERT_EQ(symlink("../best", (links + "/000002.png").c_str()), 0);
  const bool mounted = mount("tcgame-test", full.c_str(), "tmpfs", 0, "size=48k") == 0;
  if (!mounted) std::cout << "skipped the full file system: cannot mount a tmpfs here: " << std::strerror(errno) << std::endl;
  struct Case {
    std::string folder;
    size_t keptPictures;  // written before the one that failed (on the full disk: as many as fit)
  };
  std::vector<Case> cases = {{fifo, 3}, {links, 2}};
  if (mounted) cases.push_back({full, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const ProgramResult r = runProgram(
        TCGAME_BINARY, {},
        {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_STOP_AT", "400"}, {"TCGAME_CAPTURE", c.folder}},
        dir, 60);
    ASSERT_FALSE(r.timedOut) << "the run hung";
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const size_t at = r.err.find("TCGAME_CAPTURE");
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("TCGAME_CAPTURE", at + 1), std::string::npos) << "said once: " << r.err;
    EXPECT_EQ(r.err.find("libpng"), std::string::npos) << r.err;
    size_t pictures = 0;
    for (const auto& e : std::filesystem::directory_iterator(c.folder)) {
      if (e.is_symlink() || !e.is_regular_file()) continue;
      EXPECT_GT(e.file_size(), 0u) << e.path();
      EXPECT_EQ(e.path().extension(), ".png") << "no temporary file left: " << e.path();
      ++pictures;
    }
    if (c.folder != full) {
      EXPECT_EQ(pictures, c.keptPictures);
    } else {
      EXPECT_GE(pictures, 1u) << "the pictures that fit are kept";
    }
    EXPECT_EQ(readBytes(dir + "/best"), std::vector<uint8_t>(20, 7)) << "best untouched";
    for (size_t k = 0; k < pictures; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "/%06zu.png", k);
      EXPECT_TRUE(std::filesystem::exists(c.folder + name)) << "the pictures before the failure: " << name;
    }
    std::cout << c.folder << ": " << pictures << " pictures before the failure" << std::endl;
  }
  if (mounted) umount2(full.c_str(), MNT_DETACH);
}

// A message shows every byte of what it quotes: a NUL in a key script's line no longer ends the
// message early, and an escape sequence is shown rather than sent to the terminal.
TEST(Messages, ShowNulAndControlBytes) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  using namespace std::string_literals;
  const std::string script = "12\0 +enter after the NUL\n"s + "30 \x1b[31m+red\n";
  writeText(dir + "/keys", script);
  const ProgramResult r = runProgram(
      TCGAME_BINARY, {}, {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_KEYS", dir + "/keys"}}, dir);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("\"12\\x00 +enter after the NUL\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"30 \\x1B[31m+red\""), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
}

// A "best" that should be written and cannot be (its folder cannot be made) is said, and the run
// ends with exit code 1 rather than as a success.
TEST(Best, ThatCannotBeSavedFailsTheRun) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeBytes(dir + "/data-home", {'x'});
  const ProgramResult r = runProgram(TCGAME_BINARY, {},
                                     {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_STOP_AT", "30"},
                                      {"XDG_DATA_HOME", dir + "/data-home"}},
                                     dir);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("could not save the best times"), std::string::npos) << r.err;
  EXPECT_EQ(readBytes(dir + "/data-home"), std::vector<uint8_t>{'x'});
}

}  // namespace
