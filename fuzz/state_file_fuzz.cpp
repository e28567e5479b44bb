// SPDX-License-Identifier: GPL-2.0-or-later
// Save-state files: the input read as a whole file by readStateFile, and, for inputs that start
// with the byte 'P', as patches (offset, byte) into a real state of the game after mission 1's
// screen, written as a file with its checksum, so that the state's own checks (layout, flags,
// ranges, lengths) meet every kind of field. Properties: a file read back writes the same bytes;
// a state that checks loads, and taken again it is the same state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "flow/interludes.h"
#include "flow/run_state.h"
#include "fuzz/fuzz_machine.h"
#include "host/state_file.h"
#include "world/map.h"
#include "world/state.h"

namespace {

constexpr uint64_t kDataHash = 0x5EED;

void showMissionScreen(int) {
  mission = 1;
  loadMission(1);
  missionIntro(1);
}

// The real state with the input's patches: 4 bytes of offset (modulo the state's size), 1 byte.
std::vector<uint8_t> patchedState(const uint8_t* data, size_t size) {
  std::vector<uint8_t> state = fuzzSnapshot(0);
  for (size_t p = 1; p + 5 <= size; p += 5) {
    const uint32_t at = static_cast<uint32_t>(data[p] | data[p + 1] << 8 | data[p + 2] << 16) |
                        static_cast<uint32_t>(data[p + 3]) << 24;
    state[at % state.size()] = data[p + 4];
  }
  if (size % 5 == 2) state.resize(state.size() - data[size - 1]);  // truncated
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The game's own state matters only as the source of the real state patched (kept as bytes).
  static const bool started = (fuzzStartFromSnapshot(0, showMissionScreen), true);
  (void)started;
  std::vector<uint8_t> file(data, data + size);
  if (size > 0 && data[0] == 'P') file = writeStateFile({"fuzz", kDataHash, 1, 2, 3}, patchedState(data, size));
  StateFileHeader header;
  std::vector<uint8_t> state;
  if (readStateFile(file, kDataHash, header, state) != StateFileRefusal::kNone) return 0;
  fuzzCheck(writeStateFile(header, state) == file, "a state file read back writes the same bytes");
  if (!checkRunState(state)) return 0;
  fuzzCheck(loadRunState(state) != ResumePoint::kNone, "a state that checks loads");
  std::vector<uint8_t> again;
  takeRunState(again);
  fuzzCheck(again == state, "a loaded state taken again is the same state");
  return 0;
}
