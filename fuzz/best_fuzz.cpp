// Best times, the reading and writing alone: the input as "best", read by readBestTimes on a
// machine started once per process, then written back with writeBestTimes and read again
// unchanged. best_play_fuzz.cpp shows and lowers a time on the mission complete screen too.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "flow/startup.h"
#include "fuzz/fuzz_machine.h"
#include "world/state.h"

namespace {

constexpr size_t kBestBytes = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartGameOnce();
  fuzzWriteFile("best", data, size);
  readBestTimes();
  uint8_t bytes[kBestBytes] = {};
  std::memcpy(bytes, data, size < kBestBytes ? size : kBestBytes);
  for (int m = 1; m <= 10; ++m)
    fuzzCheck(bestTimes[m] == (bytes[2 * m - 2] | bytes[2 * m - 1] << 8), "best times are little-endian words");
  uint16_t read[11];
  std::memcpy(read, bestTimes, sizeof read);
  writeBestTimes();
  std::memset(bestTimes, 0, sizeof bestTimes);
  readBestTimes();
  fuzzCheck(std::memcmp(read, bestTimes, sizeof read) == 0, "best times read back as written");
  return 0;
}
