// SPDX-License-Identifier: GPL-2.0-or-later
// tcgame-golden-pilot N KEYS: makes the recorded play of mission N for its golden run. KEYS holds
// the key byte of every frame the data kit's playtest pilot played of the mission (`tcdata
// playtest DIR N --keys KEYS`). The keys are played again in this process, which gives the retrace
// of every frame (a frame with a tone sweep takes several); they become the key events of a key
// script, each frame's keys arriving in the wait before that frame. The program then plays the
// script, and its trace must show the game of this process frame for frame. Writes
// tests/golden/missionN.keys and missionN.golden (stop and capture retraces; tools/make-golden.sh
// then fills in the hashes). Exit code 1 when the program played another game.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/golden_run.h"
#include "tests/support/program_run.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tcgame-golden-pilot MISSION KEYS\n");
    return 2;
  }
  const int mission = std::atoi(argv[1]);
  const std::vector<uint8_t> keys = readBytes(argv[2]);
  if (mission < 1 || mission > 10 || keys.empty()) {
    std::fprintf(stderr, "tcgame-golden-pilot: no keys for mission %s in %s\n", argv[1], argv[2]);
    return 1;
  }
  const std::vector<PlayedFrame> played = playInProcess(mission, keys);
  const uint64_t firstPlay = programFirstPlayRetrace(mission);
  if (played.empty() || firstPlay == 0) {
    std::fprintf(stderr, "tcgame-golden-pilot: mission %d: the game did not start\n", mission);
    return 1;
  }
  std::ofstream(goldenKeysPath(mission)) << pilotKeyScript(mission, keys, played, firstPlay);
  Golden golden;
  const uint64_t last = programRetrace(played, played.size() - 1, firstPlay);
  golden.stopAt = last + 70;  // a second after the last frame of the pilot
  for (int q = 1; q <= 4; ++q) golden.captures.push_back({firstPlay + (last - firstPlay) * q / 4, ""});
  std::string error, trace;
  if (!runGolden(mission, goldenKeysPath(mission), golden, error, nullptr, &trace)) {
    std::fprintf(stderr, "tcgame-golden-pilot: mission %d: %s\n", mission, error.c_str());
    return 1;
  }
  writeGolden(goldenPath(mission), mission, golden);
  const std::vector<PlayedFrame> program = playedFrames(trace);
  size_t same = 0;
  while (same < played.size() && same < program.size() && program[same].state == played[same].state &&
         program[same].retrace == programRetrace(played, same, firstPlay))
    ++same;
  const bool won = trace.find(" screen=complete ") != std::string::npos;
  std::printf("mission %d: %zu frames of the pilot, the program played %zu of them as the pilot did and %s the "
              "mission\n",
              mission, played.size(), same, won ? "won" : "did not win");
  if (same < played.size()) {
    std::fprintf(stderr, "tcgame-golden-pilot: mission %d: the program's frame %zu differs:\n  program: %s\n  pilot:   %s\n",
                 mission, same, same < program.size() ? program[same].state.c_str() : "(none)",
                 played[same].state.c_str());
    return 1;
  }
  return 0;
}
