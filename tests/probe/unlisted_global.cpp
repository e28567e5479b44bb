// SPDX-License-Identifier: GPL-2.0-or-later
// A unit of the game as a developer might add it: a global that decides what the game does next
// but that nobody listed in the run-state registry. tests/run_state_test.cpp shows that the
// registry check names it.
#include <cstdint>

uint16_t probeFrameCounter;
namespace {
uint8_t probeHiddenFlag;
}  // namespace

uint16_t probeNextFrame() {
  probeHiddenFlag = static_cast<uint8_t>(probeHiddenFlag ^ 1);
  return static_cast<uint16_t>(++probeFrameCounter + probeHiddenFlag);
}
