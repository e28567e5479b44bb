// SPDX-License-Identifier: GPL-2.0-or-later
// Start settings, the reading alone: the input as "cfg", read by the title's readStartSettings
// on a machine started once per process. cfg_play_fuzz.cpp plays the mission it names too.
#include <cstddef>
#include <cstdint>

#include "flow/title.h"
#include "fuzz/fuzz_machine.h"
#include "world/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartGameOnce();
  fuzzWriteFile("cfg", data, size);
  readStartSettings();
  const uint8_t first = size >= 1 ? data[0] : 1;
  fuzzCheck(mission >= 1 && mission <= 10, "the first mission is one of the ten");
  fuzzCheck(mission == (first < 1 ? 1 : first > 10 ? 10 : first), "the first mission is the first byte, kept in range");
  fuzzCheck(lastMission <= 10, "the last mission is at most the tenth");
  fuzzCheck(credits == (size >= 3 ? data[2] : 3), "credits are the third byte, 3 without it");
  return 0;
}
