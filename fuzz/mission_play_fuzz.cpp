// SPDX-License-Identifier: GPL-2.0-or-later
// Mission files in play: the input as "mapl" + n, read by loadMission in a game that has just
// shown mission n's screen (a snapshot of the run's state, made once per process from a full
// start-up and the built-in mission), then a hundred frames of play through playFrame with keys
// derived from the input, for as long as the mission would go on, on the VGA or the EGA path; a
// mission won in that time ends with its mission complete screen. A file shorter than its arrays and palette, or one
// without "CMAP", stops the program by design; such inputs are skipped. The count of targets left
// never going below 0 is a property of sound missions only: it is checked for files that pass the
// data kit's mission rules (a target linked to a cell without hit points breaks them, and then
// the game does as its algorithm says). mission_fuzz.cpp fuzzes the load alone, much faster.
#include <cstddef>
#include <cstdint>
#include <string>

#include "flow/interludes.h"
#include "flow/main_loop.h"
#include "flow/trace.h"
#include "fuzz/fuzz_machine.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "kit/check.h"
#include "world/map.h"
#include "world/state.h"

namespace {

// A hundred frames: spawning visits the cells in view every ten frames, so fewer frames reach
// fewer of the file's rows. Over the same minute of fuzzing, 40 frames reached fewer edges than
// 100 (1673 against 1761) at 1.8 times the executions.
constexpr int kFrames = 100;
constexpr int kFramesPerKey = 6;
constexpr uint8_t kEnterMake = 0x1C;
// Every watched key but Enter (the pause screen waits for a key) and Esc (the program ends).
constexpr uint8_t kPlayKeys = kKeyUp | kKeyDown | kKeyLeft | kKeyRight | kKeySpace;

// Mission n (key / 2) loaded from the built-in set and its screen shown, as the program does.
void showMissionScreen(int key) {
  const uint8_t n = static_cast<uint8_t>(key / 2);
  mission = n;
  loadMission(n);
  missionIntro(n);
  tuneSelect = 2;
  applySoundValue();
  currentScreen = Screen::kPlay;
}

// Whether the file passes the data kit's mission rules. Asked when targetsLeft is below 0 (until
// then the property holds whatever the answer: reading and checking a file costs as much as the
// game's load), and for one input in 8, so that the kit's reading of mission files stays fuzzed.
bool passesMissionRules(const uint8_t* data, size_t size, const std::string& name) {
  tcdata::Issues issues;
  tcdata::checkMissionRules(tcdata::readMission(tcdata::Bytes(data, data + size), name, issues), name, issues);
  return !issues.hasErrors();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  if (size < kCellRecordsOffset || !fuzzFileHolds(data, size, "CMAP")) return 0;
  const uint8_t n = static_cast<uint8_t>(1 + size % 10);
  const std::string name = missionFileName(n);
  const bool ega = size / 10 % 2 == 1;
  fuzzStartFromSnapshot(2 * n + (ega ? 1 : 0), showMissionScreen, ega);
  fuzzWriteFile(name, data, size);
  loadMission(n);
  fuzzCheck(targetsLeft >= 0 && targetsLeft <= kMapCells, "targetsLeft counts cells");
  if (fuzzOneIn(data, size, 8)) (void)passesMissionRules(data, size, name);
  FuzzStream stream(data, size);
  uint8_t keys = 0;
  for (int f = 0; f < kFrames && (ships > 0 || credits != 0) && targetsLeft != 0; ++f) {
    if (f % kFramesPerKey == 0) keys = static_cast<uint8_t>(stream.next() & kPlayKeys);
    keyBits = keys;
    playFrame();
    if (targetsLeft < 0)
      fuzzCheck(!passesMissionRules(data, size, name), "targetsLeft never drops below 0 in a sound mission");
  }
  if (targetsLeft == 0) {
    fuzzPressKeyIn(3, kEnterMake, 2);
    missionCompleteScreen();
    fuzzCheck(mission == n + 1, "a mission won leads to the next");
  }
  fuzzRestoreFile(name);
  return 0;
}
