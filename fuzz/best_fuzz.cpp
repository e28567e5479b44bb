// SPDX-License-Identifier: GPL-2.0-or-later
// Best times, the reading and writing alone: the input as "best", read by readBestTimes on a
// machine started once per process, then written back with writeBestTimes and read again
// unchanged. best_play_fuzz.cpp shows and lowers a time on the mission complete screen too.
#include <cstddef>
#include <cstdint>

#include "flow/startup.h"
#include "fuzz/best_checks.h"
#include "fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartGameOnce();
  fuzzWriteFile("best", data, size);
  readBestTimes();
  fuzzCheckBestTimesRead(data, size);
  fuzzCheckBestTimesRoundTrip();
  return 0;
}
