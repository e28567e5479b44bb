// SPDX-License-Identifier: GPL-2.0-or-later
// The demo played: the input as "demo" (key states, one byte a frame), replayed by playDemo over
// mission 1 from the end of its mission screen (a snapshot made once per process from a full
// start-up and runDemo's first steps). A demo ends at its first byte of 64 or more; a file without one would replay its last
// byte for ever, so the replayed file is the input's first bytes followed by such a byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "flow/interludes.h"
#include "flow/title.h"
#include "fuzz/fuzz_machine.h"
#include "io/keyboard.h"
#include "machine/interrupts.h"
#include "world/map.h"

namespace {

// A small frame budget: 0.6 s of demo. Every frame of a demo runs the same steps on the byte it
// reads; over the same minute of fuzzing, 40 frames reach the edges 120 frames do but for a
// handful (449 against 456) at two and a half times the executions.
constexpr size_t kDemoFrames = 40;
constexpr uint8_t kEndByte = 0x40;

// What runDemo does before its first frame.
void showDemoMissionScreen(int) {
  loadMission(1);
  missionIntro(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  std::vector<uint8_t> demo(data, data + std::min(size, kDemoFrames));
  demo.push_back(kEndByte);
  fuzzWriteFile("demo", demo.data(), demo.size());
  fuzzStartFromSnapshot(0, showDemoMissionScreen);
  playDemo();
  fuzzCheck(keyBits == 0, "the demo leaves no key held");
  fuzzCheck(getInterruptVector(9) == keyboardHandler, "the demo puts the game's keyboard handler back");
  return 0;
}
