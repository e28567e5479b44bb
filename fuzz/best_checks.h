// SPDX-License-Identifier: GPL-2.0-or-later
// The properties of "best" that both best-time harnesses check.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "flow/startup.h"
#include "fuzz/fuzz_machine.h"
#include "world/state.h"

// bestTimes as read from the input: mission m's time is the little-endian word at 2m - 2, and
// bytes the input does not hold read as 0.
inline void fuzzCheckBestTimesRead(const uint8_t* data, size_t size) {
  constexpr size_t kBestBytes = 20;
  uint8_t bytes[kBestBytes] = {};
  std::memcpy(bytes, data, size < kBestBytes ? size : kBestBytes);
  for (int m = 1; m <= 10; ++m)
    fuzzCheck(bestTimes[m] == (bytes[2 * m - 2] | bytes[2 * m - 1] << 8), "best times are little-endian words");
}

// bestTimes written with writeBestTimes and read again come back unchanged.
inline void fuzzCheckBestTimesRoundTrip() {
  uint16_t written[11];
  std::memcpy(written, bestTimes, sizeof written);
  writeBestTimes();
  std::memset(bestTimes, 0, sizeof bestTimes);
  readBestTimes();
  fuzzCheck(std::memcmp(written, bestTimes, sizeof written) == 0, "best times read back as written");
}
