// SPDX-License-Identifier: GPL-2.0-or-later
// Start settings in play: the input as "cfg", read by the title's readStartSettings, in a game
// that has just shown the screen of the mission it names (a snapshot made once per process and
// mission, from a full start-up), then a few frames played, and the ships run out so the credits
// are used. cfg_fuzz.cpp fuzzes the reading alone, much faster.
#include <cstddef>
#include <cstdint>

#include "flow/interludes.h"
#include "flow/main_loop.h"
#include "flow/title.h"
#include "flow/trace.h"
#include "fuzz/fuzz_machine.h"
#include "io/keyboard.h"
#include "world/map.h"
#include "world/state.h"

namespace {

constexpr int kFrames = 20;

// The screen of mission n shown after a full start-up.
void showMissionScreen(int n) {
  mission = static_cast<uint8_t>(n);
  loadMission(mission);
  missionIntro(mission);
  currentScreen = Screen::kPlay;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  fuzzWriteFile("cfg", data, size);
  readStartSettings();  // reads "cfg" as the title does
  fuzzCheck(mission >= 1 && mission <= 10, "the first mission is one of the ten");
  fuzzCheck(lastMission <= 10, "the last mission is at most the tenth");
  fuzzCheck(credits == (size >= 3 ? data[2] : 3), "credits are the third byte, 3 without it");
  const uint8_t first = mission, last = lastMission, startCredits = credits;
  fuzzStartFromSnapshot(first, showMissionScreen);
  lastMission = last;
  credits = startCredits;
  const uint8_t creditsAtStart = credits;
  for (int f = 0; f < kFrames; ++f) {
    keyBits = f < kFrames / 2 ? kKeyUp : kKeySpace;
    if (f == kFrames - 2) ships = 0;
    playFrame();
  }
  fuzzCheck(creditsAtStart == 0 ? credits == 0 : credits == creditsAtStart - 1,
            "running out of ships uses one credit");
  return 0;
}
