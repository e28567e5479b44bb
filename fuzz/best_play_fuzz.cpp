// SPDX-License-Identifier: GPL-2.0-or-later
// Best times in play: the input as "best", read by readBestTimes (over a snapshot of a game just
// started up with the built-in mission loaded, made once per process and mission), then the
// mission complete screen of that mission (which may lower its best time and shows it, ended with
// Enter) up to the first page of its fly-out, and the times written back with writeBestTimes and
// read again unchanged. best_fuzz.cpp fuzzes the reading and writing alone, much faster.
#include <cstddef>
#include <cstdint>

#include "flow/interludes.h"
#include "flow/startup.h"
#include "fuzz/best_checks.h"
#include "fuzz/fuzz_machine.h"
#include "io/keyboard.h"
#include "machine/machine_events.h"
#include "world/map.h"
#include "world/state.h"

namespace {

constexpr uint8_t kEnterMake = 0x1C;

// Mission n loaded from the built-in set after start-up: the same for every input.
void missionLoaded(int n) {
  mission = static_cast<uint8_t>(n);
  loadMission(mission);
}

// Ends the screen at the first page shown once Enter is held: the fly-out that follows is the
// same for every input and would be most of each run.
struct ScreenEnded {};
class FlyOutStop : public MachineFrontEnd {
 public:
  FlyOutStop() { machineSubscribe(this); }
  ~FlyOutStop() override { machineUnsubscribe(this); }
  void pageShown(uint16_t /*startAddress*/) override {
    if ((keyBits & kKeyEnter) != 0) throw ScreenEnded{};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  fuzzWriteFile("best", data, size);
  FuzzStream stream(data, size);
  fuzzStartFromSnapshot(static_cast<int>(1 + stream.next() % 10), missionLoaded);
  readBestTimes();  // as start-up does
  fuzzCheckBestTimesRead(data, size);
  missionTime = static_cast<uint16_t>(stream.next());
  const uint16_t before = bestTimes[mission];
  // Enter from the next retrace on: the screen draws its results (the best time among them) once,
  // as in every later frame, and goes on to its fly-out, where the harness stops it.
  fuzzPressKeyIn(1, kEnterMake, 3);
  try {
    FlyOutStop stop;
    missionCompleteScreen();
  } catch (const ScreenEnded&) {
  }
  fuzzCheck(bestTimes[mission] <= before, "a best time is never raised");
  fuzzCheckBestTimesRoundTrip();
  return 0;
}
