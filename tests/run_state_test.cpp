// SPDX-License-Identifier: GPL-2.0-or-later
// The run's state as one value: a state taken in the middle of each golden run and loaded in a
// fresh process goes on exactly as the run did; every global of the game is in the registry
// (and one left out is named); state files refuse what they cannot load and keep what they hold;
// rewind goes back and forward again within its memory; best times stay honest.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "dos/run_states.h"
#include "flow/main_loop.h"
#include "flow/run_state.h"
#include "flow/trace.h"
#include "gfx/palette.h"
#include "gfx/pictures.h"
#include "host/files.h"
#include "host/rewind_history.h"
#include "host/save_states.h"
#include "host/state_file.h"
#include "io/keyboard.h"
#include "kit/in_process.h"
#include "tests/support/golden_run.h"
#include "tests/support/program_run.h"
#include "tests/support/sound_fixture.h"
#include "world/map.h"
#include "world/state.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string goldenKeysWith(int mission, const std::string& extra) {
  return readText(goldenKeysPath(mission)) + extra;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

Golden goldenOf(int mission) {
  Golden golden;
  std::string error;
  EXPECT_TRUE(readGolden(goldenPath(mission), golden, error)) << error;
  return golden;
}

// --- Restore determinism ------------------------------------------------------------------

// Mission n's golden play with extra keys, among them an F5 at `save`: the run with the save is the
// golden run itself, and a fresh process started from the state goes on exactly as it did, trace
// line for line and picture for picture. Returns the resumed run's trace lines.
// golden: the run's stop and the retraces of its pictures, and the hashes the run must give
// (when they are set).
std::vector<std::string> expectResumeGoesOnAsTheRun(int mission, uint64_t save, const std::string& script,
                                                    const Golden& golden) {
  std::string error;
  TempDir dir;
  const std::string xdg = dir.path() + "/xdg";
  const std::string keys = dir.path() + "/keys";
  writeText(keys, script);

  Golden saved = golden;
  std::string savedTrace;
  EXPECT_TRUE(runGolden(mission, keys, saved, error, nullptr, &savedTrace, {{"XDG_DATA_HOME", xdg}})) << error;
  if (!golden.traceHash.empty()) {
    EXPECT_EQ(saved.traceHash, golden.traceHash) << "saving changed the run";
    for (size_t i = 0; i < golden.captures.size(); ++i) EXPECT_EQ(saved.captures[i].hash, golden.captures[i].hash);
  }
  const std::string state = xdg + "/tcgame/states/quick.tcstate";
  EXPECT_TRUE(std::filesystem::exists(state));
  EXPECT_TRUE(std::filesystem::exists(xdg + "/tcgame/states/quick.png"));

  Golden resumed;
  resumed.stopAt = golden.stopAt;
  for (const GoldenCapture& c : saved.captures)
    if (c.retrace > save + 1) resumed.captures.push_back(c);
  std::string resumedTrace;
  EXPECT_TRUE(runGolden(mission, keys, resumed, error, nullptr, &resumedTrace,
                        {{"XDG_DATA_HOME", xdg}, {"TCGAME_STATE", state}}))
      << error;
  const std::vector<std::string> all = lines(savedTrace), after = lines(resumedTrace);
  if (after.size() < 100 || after.size() >= all.size()) {
    ADD_FAILURE() << "the resumed run has " << after.size() << " trace lines, the run " << all.size();
    return after;
  }
  EXPECT_NE(after[0].find(" state=resume mission=" + std::to_string(mission) + " frame="), std::string::npos)
      << after[0];
  const std::vector<std::string> tail(after.begin() + 1, after.end());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), all.end() - static_cast<std::ptrdiff_t>(tail.size())))
      << "the resumed run's trace differs from the run's own after the saved frame";
  const std::string& savedFrame = all[all.size() - tail.size() - 1];
  EXPECT_EQ(savedFrame.substr(0, savedFrame.find(' ')), after[0].substr(0, after[0].find(' ')))
      << "the resume arrives at the retrace of the frame the state was saved at";
  for (size_t i = 0, j = 0; i < saved.captures.size(); ++i) {
    if (saved.captures[i].retrace <= save + 1) continue;
    EXPECT_EQ(resumed.captures[j++].hash, saved.captures[i].hash) << "picture at " << saved.captures[i].retrace;
  }
  return after;
}

class GoldenRestore : public testing::TestWithParam<int> {};

TEST_P(GoldenRestore, AFreshProcessGoesOnFromTheMiddleExactlyAsTheRunDid) {
  const int mission = GetParam();
  const Golden golden = goldenOf(mission);
  const uint64_t middle = golden.stopAt / 2;
  expectResumeGoesOnAsTheRun(mission, middle, goldenKeysWith(mission, std::to_string(middle) + " +f5\n"), golden);
}

// A state saved while the pause panel is open goes on in the panel, then in play.
TEST(PauseRestore, AStateSavedInThePausePanelResumesInIt) {
  Golden run;
  run.stopAt = 1400;
  run.captures = {{850, ""}, {1300, ""}};
  const std::string script = goldenTitleKeys() +
                             "700 +enter\n705 -enter\n800 +f5\n801 -f5\n900 +space\n905 -space\n"
                             "1000 +up\n1000 +space\n1200 -up\n1250 -space\n";
  const std::vector<std::string> after = expectResumeGoesOnAsTheRun(1, 800, script, run);
  ASSERT_GT(after.size(), 2u);
  EXPECT_NE(after[1].find(" screen=pause "), std::string::npos) << after[1];
}

INSTANTIATE_TEST_SUITE_P(Missions, GoldenRestore, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& info) { return "Mission" + std::to_string(info.param); });

// --- The registry of the game's globals -----------------------------------------------------

// The data symbols a library defines (what `nm` lists in its data and bss sections), without the
// compiler's own (guard variables, virtual tables, type information) and the standard library's.
std::set<std::string> dataSymbols(const std::string& library) {
  std::set<std::string> names;
  const std::string command = "nm -C --defined-only '" + library + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.size() < 20 || line[16] != ' ' || line[18] != ' ') continue;
    const char type = line[17];
    if (std::string("bBdDsSgGuV").find(type) == std::string::npos) continue;
    const std::string name = line.substr(19);
    bool compilers = false;
    for (const char* prefix : {"guard variable", "vtable", "typeinfo", "VTT", "construction vtable", "std::", "__", "DW.ref."})
      compilers = compilers || name.rfind(prefix, 0) == 0;
    if (!compilers) names.insert(name);
  }
  pclose(pipe);
  return names;
}

std::vector<std::string> unlisted(const std::string& library) {
  std::set<std::string> listed;
  for (const GameGlobal& g : gameGlobals()) listed.insert(g.name);
  std::vector<std::string> missing;
  for (const std::string& name : dataSymbols(library))
    if (listed.count(name) == 0) missing.push_back(name);
  return missing;
}

TEST(RunStateRegistry, ListsEveryGlobalOfTheGame) {
  for (const char* library : {TCGAME_GAME_LIBRARY, TCGAME_GAME_ENDLESS_LIBRARY}) {
    ASSERT_GT(dataSymbols(library).size(), 50u) << "nm lists the data of " << library;
    EXPECT_EQ(unlisted(library), std::vector<std::string>{}) << "globals of " << library
                                                             << " that flow/run_state.cpp does not list";
  }
}

TEST(RunStateRegistry, NamesAGlobalThatABuildAddsWithoutListingIt) {
  EXPECT_EQ(unlisted(TCGAME_PROBE_LIBRARY),
            (std::vector<std::string>{"(anonymous namespace)::probeHiddenFlag", "probeFrameCounter"}));
}

TEST(RunStateRegistry, EveryListedGlobalOfTheGameExistsOnceAndStateOnesHaveTheirBytes) {
  const std::set<std::string> symbols = dataSymbols(TCGAME_GAME_LIBRARY);
  std::set<std::string> seen;
  for (const GameGlobal& g : gameGlobals()) {
    EXPECT_TRUE(seen.insert(g.name).second) << g.name << " is listed twice";
    // A constant may be folded into its uses by the optimizer; everything else is data.
    if (g.keep != Keep::kConstant) {
      EXPECT_EQ(symbols.count(g.name), 1u) << g.name << " is listed but the game has no such global";
    }
    if (g.keep == Keep::kState) {
      EXPECT_TRUE(g.visit != nullptr || (g.address != nullptr && g.size > 0)) << g.name;
    }
  }
}

// --- State files ----------------------------------------------------------------------------

struct FileCase {
  const char* what;
  void (*damage)(std::vector<uint8_t>& file);
  uint64_t readWithHash;
  StateFileRefusal refusal;
};

constexpr uint64_t kHash = 0x1234567890ABCDEFull;

const FileCase kFileCases[] = {
    {"whole", [](std::vector<uint8_t>&) {}, kHash, StateFileRefusal::kNone},
    {"another data set", [](std::vector<uint8_t>&) {}, kHash + 1, StateFileRefusal::kOtherDataSet},
    {"not a state", [](std::vector<uint8_t>& f) { f = {'b', 'e', 's', 't', '\n'}; }, kHash, StateFileRefusal::kNotAState},
    {"empty", [](std::vector<uint8_t>& f) { f.clear(); }, kHash, StateFileRefusal::kNotAState},
    {"another format", [](std::vector<uint8_t>& f) { f[8] = 2; }, kHash, StateFileRefusal::kOtherFormat},
    {"a byte changed", [](std::vector<uint8_t>& f) { f[f.size() / 2] ^= 0x40; }, kHash, StateFileRefusal::kDamaged},
    {"truncated", [](std::vector<uint8_t>& f) { f.resize(f.size() - 100); }, kHash, StateFileRefusal::kDamaged},
    {"only the magic word", [](std::vector<uint8_t>& f) { f.resize(10); }, kHash, StateFileRefusal::kDamaged},
    {"a byte added", [](std::vector<uint8_t>& f) { f.push_back(0); }, kHash, StateFileRefusal::kDamaged},
};

TEST(StateFile, ReadsBackWhatWasWrittenAndRefusesEachKindOfBadFile) {
  std::vector<uint8_t> state(5000);
  for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<uint8_t>(i * 7 + 3);
  const StateFileHeader header{"1.0.0", kHash, 4, 1234, 99999};
  for (const FileCase& c : kFileCases) {
    std::vector<uint8_t> file = writeStateFile(header, state);
    c.damage(file);
    StateFileHeader read;
    std::vector<uint8_t> readState;
    EXPECT_EQ(readStateFile(file, c.readWithHash, read, readState), c.refusal) << c.what;
    if (c.refusal != StateFileRefusal::kNone) {
      EXPECT_TRUE(readState.empty()) << c.what;
      const std::string text = stateFileRefusalText(c.refusal, "slot1.tcstate");
      EXPECT_NE(text.find("slot1.tcstate"), std::string::npos) << c.what;
      EXPECT_EQ(text.find('\n'), std::string::npos) << c.what;
      continue;
    }
    EXPECT_EQ(readState, state);
    EXPECT_EQ(read.programVersion, header.programVersion);
    EXPECT_EQ(read.mission, header.mission);
    EXPECT_EQ(read.frame, header.frame);
    EXPECT_EQ(read.nextRetrace, header.nextRetrace);
  }
}

// A damaged slot is refused with one line, the game goes on as if F9 had not been pressed, and
// the file is left as it was; a file in the quick slot's place that is no state at all the same.
TEST(StateFile, TheProgramRefusesABadSlotInOneLineAndPlaysOn) {
  const int mission = 1;
  const Golden golden = goldenOf(mission);
  std::string error;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  std::vector<uint8_t> damaged = writeStateFile({"1.0.0", 0, 1, 1, 1}, std::vector<uint8_t>(3000, 7));
  damaged[100] ^= 1;
  const Case cases[] = {{"damaged", damaged, "is damaged or truncated"},
                        {"not a state", {'h', 'e', 'l', 'l', 'o'}, "is not a save state"}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string xdg = dir.path() + "/xdg";
    const std::string slot = xdg + "/tcgame/states/quick.tcstate";
    std::filesystem::create_directories(xdg + "/tcgame/states");
    writeBytes(slot, c.bytes);
    const std::string keys = dir.path() + "/keys";
    const std::string script = goldenKeysWith(mission, "1500 +f9\n1501 -f9\n");
    writeText(keys, script);
    Golden run = golden;
    std::string err;
    ASSERT_TRUE(runGolden(mission, keys, run, error, nullptr, nullptr, {{"XDG_DATA_HOME", xdg}}, &err)) << error;
    EXPECT_EQ(run.traceHash, golden.traceHash) << c.what;
    EXPECT_EQ(readBytes(slot), c.bytes) << c.what;
    EXPECT_EQ(count(err, std::string("quick.tcstate ") + c.says + "; nothing was loaded\n"), 1u) << err;
  }
}

// A state saved with one data set is refused by a run with another (here one mission file of
// the player's own in place of the built-in one) in one line, and that run plays on.
TEST(StateFile, AStateOfAnotherDataSetIsRefused) {
  const int mission = 1;
  const Golden golden = goldenOf(mission);
  TempDir dir;
  const std::string xdg = dir.path() + "/xdg";
  const std::string keys = dir.path() + "/keys";
  std::string script = goldenKeysWith(mission, "1000 +f5\n1001 -f5\n");
  writeText(keys, script);
  Golden saved = golden;
  std::string error, err;
  ASSERT_TRUE(runGolden(mission, keys, saved, error, nullptr, nullptr, {{"XDG_DATA_HOME", xdg}})) << error;
  const std::vector<uint8_t> state = readBytes(xdg + "/tcgame/states/quick.tcstate");
  ASSERT_FALSE(state.empty());

  const BuiltinFile* other = builtinFileNamed("mapl5");
  ASSERT_NE(other, nullptr);
  std::vector<uint8_t> changed(other->data, other->data + other->size);
  changed.back() ^= 1;
  const std::string own = dir.path() + "/own";
  std::filesystem::create_directories(own);
  writeBytes(own + "/mapl5", changed);
  writeBytes(own + "/cfg", {1, 1, 3});
  script = goldenKeysWith(mission, "1500 +f9\n1501 -f9\n");
  writeText(own + "/keys", script);
  const ProgramResult r = runProgram(TCGAME_BINARY, {},
                                     {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_KEYS", "keys"},
                                      {"TCGAME_TRACE", "trace"}, {"TCGAME_STOP_AT", std::to_string(golden.stopAt)},
                                      {"XDG_DATA_HOME", xdg}},
                                     own);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(count(r.err, "quick.tcstate was saved with another data set; nothing was loaded\n"), 1u) << r.err;
  EXPECT_EQ(goldenHash(readBytes(own + "/trace")), golden.traceHash) << "the run plays on as if F9 had not been pressed";
  EXPECT_EQ(readBytes(xdg + "/tcgame/states/quick.tcstate"), state) << "the slot is left as it was";
}

// At the title there is no moment of play: F5 and F9 there are refused with one line each and
// write or load nothing; the run is the golden one.
TEST(StateFile, SavingOrLoadingOutsidePlayIsRefused) {
  const int mission = 1;
  const Golden golden = goldenOf(mission);
  TempDir dir;
  const std::string xdg = dir.path() + "/xdg";
  const std::string keys = dir.path() + "/keys";
  const std::string script = goldenKeysWith(mission, "100 +f5\n101 -f5\n150 +f9\n151 -f9\n");
  writeText(keys, script);
  Golden run = golden;
  std::string error, err;
  ASSERT_TRUE(runGolden(mission, keys, run, error, nullptr, nullptr, {{"XDG_DATA_HOME", xdg}}, &err)) << error;
  EXPECT_EQ(run.traceHash, golden.traceHash);
  EXPECT_EQ(count(err, "tcgame: states are saved and loaded in play and in the pause panel\n"), 2u) << err;
  EXPECT_FALSE(std::filesystem::exists(xdg + "/tcgame/states"));
}

// --- Rewind -----------------------------------------------------------------------------------

uint8_t weavingKeys(int frame) {
  const uint8_t weave = (frame / 90) % 2 ? kKeyLeft : kKeyRight;
  return static_cast<uint8_t>(kKeyUp | kKeySpace | ((frame / 45) % 3 == 0 ? 0 : weave));
}

// The states the game offers at its moments of play, as the host's rewind takes them.
// Each is also taken over the last one as rewind takes them, copying only what changed: the same.
std::vector<std::vector<uint8_t>> offered;
std::vector<uint8_t> takenOver;
size_t takenOverDiffer = 0;
const std::vector<uint8_t>* keepState(const RunMoment& moment) {
  offered.emplace_back();
  moment.take(offered.back());
  moment.takeOver(takenOver);
  takenOverDiffer += takenOver != offered.back();
  return nullptr;
}
const std::vector<uint8_t>* noState(const RunMoment&) { return nullptr; }
void noArrival(const RunMoment&) {}

// The game set up in this process, in the data set's folder, at the start of mission 2.
class RewindInPlay : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
    ASSERT_EQ(chdir((std::string(TCGAME_BUILD_DIR) + "/data/dataset").c_str()), 0);
    ASSERT_EQ(tcdata::setUpGameInProcess(), "");
    credits = 3;
    tcdata::startMissionInProcess(2);
  }
  void TearDown() override { EXPECT_EQ(chdir(here_), 0); }

 private:
  char here_[4096] = {};
};

// 60 s of play at 70 frames a second kept in the history, gone back to the first frame state by
// state, then played forward again from there: the same states and the same trace.
TEST_F(RewindInPlay, SixtySecondsBackAndForwardAgainIsThePlayItself) {
  constexpr int kFrames = 60 * 70;
  installRunStateServices({keepState, noState, noArrival});
  offered.clear();
  takenOverDiffer = 0;
  RewindHistory history(kRewindBudget);
  std::vector<std::string> traces;
  for (int f = 0; f < kFrames && targetsLeft != 0; ++f) {
    keyBits = weavingKeys(f);
    // A file read into the work buffers between two frames: they are taken again.
    if (f == kFrames / 2) readFileBuffer("intro.dac");
    playFrame();
    history.push(offered.back());
    traces.push_back(traceLine());
  }
  installRunStateServices({noState, noState, noArrival});
  ASSERT_EQ(offered.size(), static_cast<size_t>(kFrames)) << "the mission lasts 60 s of this play";
  EXPECT_EQ(takenOverDiffer, 0u) << "states taken over the last one that differ from the whole state";
  EXPECT_EQ(history.frames(), offered.size() - 1);
  EXPECT_LE(history.bytes(), kRewindBudget);
  std::vector<uint8_t> state;
  for (size_t k = offered.size() - 1; k-- > 0;) {
    ASSERT_TRUE(history.back(state));
    ASSERT_TRUE(state == offered[k]) << "frame " << k;
  }
  EXPECT_FALSE(history.back(state));
  ASSERT_TRUE(checkRunState(offered[0]));
  ASSERT_EQ(loadRunState(offered[0]), ResumePoint::kPlayFrame);
  installRunStateServices({keepState, noState, noArrival});
  for (int f = 0; f < kFrames; ++f) {
    keyBits = weavingKeys(f);
    playFrame();
    ASSERT_EQ(frameState(traceLine()), frameState(traces[static_cast<size_t>(f)])) << "frame " << f;
  }
  installRunStateServices({noState, noState, noArrival});
  EXPECT_EQ(takenOverDiffer, 0u) << "after a load, too";
}

// A state taken over the last one skips what nothing wrote since (the mission's per-cell arrays,
// the DAC): the frame a shot first hits a ground target, a colour set and a mission loaded
// between two takes must still reach it whole.
TEST_F(RewindInPlay, ATakeOverCarriesWhatWasWrittenSinceTheLast) {
  // Taken over the one buffer every take over of this process writes, as the host has one.
  std::vector<uint8_t> whole;
  takeRunStateOver(takenOver);
  bool hit = false;
  for (int f = 0; f < 60 * 70 && !hit && targetsLeft != 0; ++f) {
    int8_t before[sizeof mapTargetHp];
    std::memcpy(before, mapTargetHp, sizeof before);
    keyBits = weavingKeys(f);
    playFrame();
    hit = std::memcmp(before, mapTargetHp, sizeof before) != 0;
    takeRunStateOver(takenOver);
    takeRunState(whole);
    ASSERT_TRUE(takenOver == whole) << "frame " << f;
  }
  EXPECT_TRUE(hit) << "the play hits a ground target";
  const struct {
    const char* what;
    void (*write)();
  } kWrites[] = {
      {"a colour of the DAC set", [] { setDacColour(5, 1, 2, 3); }},
      {"a mission loaded", [] { loadMission(3); }},
  };
  for (const auto& w : kWrites) {
    w.write();
    takeRunStateOver(takenOver);
    takeRunState(whole);
    EXPECT_TRUE(takenOver == whole) << w.what;
  }
}

// The history drops its oldest frames to stay in its budget, and goes back through the rest.
TEST(Rewind, AFullHistoryDropsItsOldestFrames) {
  constexpr size_t kBudget = 64 * 1024;
  RewindHistory history(kBudget);
  std::vector<std::vector<uint8_t>> pushed;
  std::vector<uint8_t> state(20000);
  for (int f = 0; f < 500; ++f) {
    for (int i = 0; i < 300; ++i) state[static_cast<size_t>((f * 131 + i * 17) % 20000)] = static_cast<uint8_t>(f + i);
    if (f % 7 == 0) state.resize(state.size() + 5, static_cast<uint8_t>(f));  // states may grow
    history.push(state);
    pushed.push_back(state);
    EXPECT_LE(history.bytes(), kBudget);
  }
  const size_t kept = history.frames();
  EXPECT_GT(kept, 10u);
  EXPECT_LT(kept, 499u);
  std::vector<uint8_t> back;
  for (size_t k = 0; k < kept; ++k) {
    ASSERT_TRUE(history.back(back));
    ASSERT_TRUE(back == pushed[pushed.size() - 2 - k]) << k;
  }
  EXPECT_FALSE(history.back(back));
}

// Holding the rewind key in a whole run: the trace shows the frames it arrives at, going back
// faster the longer it is held, while the run's retrace count goes on; then play goes on.
TEST(Rewind, AKeyScriptRewindsTheRunAndPlayGoesOn) {
  const int mission = 1;
  const Golden golden = goldenOf(mission);
  std::string error;
  TempDir dir;
  const std::string keys = dir.path() + "/keys";
  const std::string script = goldenKeysWith(mission, "2000 +backspace\n2140 -backspace\n");
  writeText(keys, script);
  Golden run;
  run.stopAt = golden.stopAt + 2000;
  std::string trace;
  ASSERT_TRUE(runGolden(mission, keys, run, error, nullptr, &trace)) << error;
  std::vector<uint64_t> frames, retraces;
  for (const std::string& line : lines(trace)) {
    if (line.find(" state=rewind ") == std::string::npos) continue;
    frames.push_back(std::stoull(line.substr(line.find("frame=") + 6)));
    retraces.push_back(std::stoull(line.substr(8)));
  }
  ASSERT_GT(frames.size(), 60u);
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_LT(frames[i], frames[i - 1]) << "each step goes back";
    EXPECT_GT(retraces[i], retraces[i - 1]) << "the run's count goes on";
  }
  EXPECT_GE(frames.front() - frames.back(), 139u) << "faster than one frame a step once held a second";
  EXPECT_LE(frames.front() - frames.back(), 4u * frames.size());
  const std::string afterLast = trace.substr(trace.rfind(" state=rewind "));
  EXPECT_NE(afterLast.find(" screen=play "), std::string::npos) << "play goes on after the key is let go";
}

// Rewinding is silent: the speaker's samples while the key is held are silence, where the same
// run without rewinding sounds. (Each rewound frame plays on for one retrace, so the recording
// still grows one retrace of samples a retrace of the run.)
TEST(Rewind, IsSilent) {
  const int mission = 1;
  const Golden golden = goldenOf(mission);
  auto recording = [&](const std::string& extraKeys) {
    TempDir dir;
    const std::string keys = dir.path() + "/keys";
    const std::string script = goldenKeysWith(mission, extraKeys);
    writeText(keys, script);
    Golden run;
    run.stopAt = 2400;
    std::string error;
    EXPECT_TRUE(runGolden(mission, keys, run, error, nullptr, nullptr, {{"TCGAME_AUDIO", "wav:" + dir.path() + "/out.wav"}}))
        << error;
    return readWav(dir.path() + "/out.wav");
  };
  const WavFile straight = recording(""), rewound = recording("2000 +backspace\n2140 -backspace\n");
  ASSERT_TRUE(straight.valid && rewound.valid);
  ASSERT_EQ(straight.sampleRate, rewound.sampleRate);
  // Retraces 2010 to 2130 (the run's 70 a second) as samples of the recording.
  const size_t from = 2010ull * rewound.sampleRate / 70, to = 2130ull * rewound.sampleRate / 70;
  ASSERT_GT(rewound.samples.size(), to);
  auto sounding = [&](const WavFile& w) {
    size_t n = 0;
    for (size_t i = from; i < to; ++i) n += w.samples[i] != 0;
    return n;
  };
  EXPECT_GT(sounding(straight), 1000u) << "the straight run sounds there";
  EXPECT_EQ(sounding(rewound), 0u);
}

// --- Best times -----------------------------------------------------------------------------

// Backspace held for one retrace at retrace n of a key script.
std::string rewindAt(uint64_t n) {
  return std::to_string(n) + " +backspace\n" + std::to_string(n + 1) + " -backspace\n";
}

// Mission 1's golden play, completed: untouched or with a state only saved, it records its time
// as before; with a state loaded (saved and loaded at one moment, so the play goes on the same)
// or time rewound, it records none and stderr says so once.
TEST(BestTimes, ALoadedOrRewoundMissionRecordsNoneAndSaysSoOnce) {
  const int mission = 1;
  const Golden golden = goldenOf(mission);
  // Plays the golden keys with extraKeys up to stopAt: mission 1's time in "best" and the lines
  // saying it records none.
  struct Played {
    uint16_t recorded = 0;
    size_t said = 0;
    bool complete = false;
  };
  auto play = [&](const std::string& extraKeys, uint64_t stopAt) {
    TempDir dir;
    const std::string xdg = dir.path() + "/xdg", keys = dir.path() + "/keys";
    const std::string script = goldenKeysWith(mission, extraKeys);
    writeText(keys, script);
    Golden run;
    run.stopAt = stopAt;
    std::string trace, err, error;
    Played p;
    EXPECT_TRUE(runGolden(mission, keys, run, error, nullptr, &trace, {{"XDG_DATA_HOME", xdg}}, &err)) << error;
    const std::vector<uint8_t> best = readBytes(xdg + "/tcgame/best");
    EXPECT_EQ(best.size(), 20u);
    if (best.size() >= 2) p.recorded = static_cast<uint16_t>(best[0] | best[1] << 8);
    p.said = count(err, "tcgame: no best time for mission 1: ");
    p.complete = trace.find(" screen=complete ") != std::string::npos;
    return p;
  };
  // The par time, as "best" holds it before the mission ends.
  const uint16_t par = play("", 1000).recorded;
  struct Case {
    const char* what;
    std::string extraKeys;
    bool records;
  };
  const Case cases[] = {{"untouched", "", true},
                        {"saved only", "1000 +f5\n1001 -f5\n", true},
                        {"loaded", "1000 +f5\n1000 +f9\n1001 -f5\n1001 -f9\n", false},
                        // late in the mission, while it is still being played
                        {"rewound", rewindAt(golden.stopAt - 151), false}};
  uint16_t untouched = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Played p = play(c.extraKeys, golden.stopAt + 2000);
    ASSERT_TRUE(p.complete);
    EXPECT_EQ(p.said, c.records ? 0u : 1u);
    if (!c.records) {
      EXPECT_EQ(p.recorded, par);
    } else if (untouched == 0) {
      untouched = p.recorded;
      EXPECT_LT(untouched, par) << "the golden play beats the par time";
    } else {
      EXPECT_EQ(p.recorded, untouched);
    }
  }
}

}  // namespace
