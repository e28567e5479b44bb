// SPDX-License-Identifier: GPL-2.0-or-later
// Mission files, the load alone: the input as "mapl" + n, read by loadMission (arrays, cell
// records, palette, map image) on a machine started once per process. A file shorter than its
// arrays and palette, or one without "CMAP", stops the program by design; such inputs are skipped.
// mission_play_fuzz.cpp plays the mission too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "world/map.h"
#include "world/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartGameOnce();
  if (size < kCellRecordsOffset || !fuzzFileHolds(data, size, "CMAP")) return 0;
  const uint8_t n = static_cast<uint8_t>(1 + size % 10);
  const std::string name = missionFileName(n);
  fuzzWriteFile(name, data, size);
  mission = n;
  loadMission(n);
  int16_t targets = 0;
  for (int c = 1; c <= kMapCells; ++c) targets = static_cast<int16_t>(targets + (mapTargetHp[c] > 0));
  fuzzCheck(targetsLeft == targets, "targetsLeft counts the cells with hit points");
  fuzzRestoreFile(name);
  return 0;
}
