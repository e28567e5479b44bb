// SPDX-License-Identifier: GPL-2.0-or-later
// Golden runs: for each mission of the free data set a recorded play (a key script made from the
// playtest pilot's keys, tests/golden/missionN.keys) and what the real program did with it
// (tests/golden/missionN.golden: the retrace it stops at, a hash of its whole trace, and hashes of
// the pictures captured at chosen retraces). tests/golden_test.cpp replays and compares them;
// tools/make-golden.sh makes them again on purpose when the game's behaviour changes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct GoldenCapture {
  uint64_t retrace = 0;
  std::string hash;  // of the picture's RGB pixels
};

struct Golden {
  uint64_t stopAt = 0;
  std::string traceHash;
  std::vector<GoldenCapture> captures;
};

// tests/golden/missionN.keys and .golden in the source tree.
std::string goldenKeysPath(int mission);
std::string goldenPath(int mission);
// The key script's start: Enter on the title, which starts the game at the mission "cfg" names.
std::string goldenTitleKeys();

// Reads / writes a .golden file ("stop N", "trace HASH", "capture RETRACE HASH" lines; '#' comments).
bool readGolden(const std::string& path, Golden& golden, std::string& error);
void writeGolden(const std::string& path, int mission, const Golden& golden);

// The real program run headless on the virtual clock in a fresh directory whose "cfg" starts and
// ends the game at mission n, with the key script, a trace, and captures at the golden's
// retraces, stopped at its stop retrace. Fills the hashes of what it wrote (golden's retraces are
// kept); false with error set when the run failed.
// extraEnv adds to (or replaces) the run's environment.
bool runGolden(int mission, const std::string& keysPath, Golden& golden, std::string& error,
               std::vector<uint8_t>* record = nullptr, std::string* traceText = nullptr,
               const std::map<std::string, std::string>& extraEnv = {}, std::string* errText = nullptr);

// One page of play: the retrace from which it was the picture, and the game's state as the trace
// line shows it (without its retrace= and keys= fields, so the same game played in this process,
// on another clock or with the keys of the next frame still to come, compares equal).
struct PlayedFrame {
  uint64_t retrace = 0;
  std::string state;
};

// The trace line without its retrace= and keys= fields.
std::string frameState(const std::string& traceLine);
// The pages of play (screen=play lines) of a trace, in order.
std::vector<PlayedFrame> playedFrames(const std::string& trace);

// Mission n of the built free data set (build/data/dataset) played in this process from a fresh
// start, as runGolden's program plays it ("cfg": mission n, 3 credits), frame f with keys[f]
// held, until the keys run out or the mission ends: one PlayedFrame per frame, its retrace on
// this process's machine clock.
std::vector<PlayedFrame> playInProcess(int mission, const std::vector<uint8_t>& keys);

// The retrace of the program's first page of play of mission n, started with goldenTitleKeys.
uint64_t programFirstPlayRetrace(int mission);

// The key script that has the program play keys[f] in frame f of mission n: the title keys, then
// the makes and breaks of frame f at the retrace from which frame f - 1's page is the picture (its
// trace line's retrace, when the program reads key bytes that arrived in the wait before frame
// f), frame 0's one retrace before the first page of play. frames: the mission played in this
// process (playInProcess), which takes the same retraces as the program's; firstPlay: the
// program's first page of play (programFirstPlayRetrace).
std::string pilotKeyScript(int mission, const std::vector<uint8_t>& keys, const std::vector<PlayedFrame>& frames,
                           uint64_t firstPlay);
// The program's retrace of in-process frame f: both clocks count the same retraces from the first
// page of play.
uint64_t programRetrace(const std::vector<PlayedFrame>& frames, size_t f, uint64_t firstPlay);

// A 64-bit FNV-1a hash in hexadecimal.
std::string goldenHash(const std::vector<uint8_t>& bytes);
