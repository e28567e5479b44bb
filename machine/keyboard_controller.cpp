// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard controller's byte stream: bytes wait in order and each is delivered with its own
// interrupt 9 while interrupts are enabled; port 60h reads the byte being delivered.
#include "machine/keyboard_controller.h"
#include "machine/machine_state.h"

#include <deque>

namespace {
std::deque<uint8_t> waiting;
uint8_t outputBuffer;
}  // namespace

void keyboardControllerPush(uint8_t scanCode) { waiting.push_back(scanCode); }

bool keyboardControllerTakeNext() {
  if (waiting.empty()) return false;
  outputBuffer = waiting.front();
  waiting.pop_front();
  return true;
}

uint8_t keyboardControllerData() { return outputBuffer; }

bool keyboardControllerBusy() { return !waiting.empty(); }

void keyboardControllerReset() {
  waiting.clear();
  outputBuffer = 0;
}

void keyboardControllerVisitState(StateStream& s) {
  constexpr uint32_t kMostWaiting = 1u << 16;
  const uint32_t n = s.length(waiting.size(), kMostWaiting);
  if (s.saves()) {  // every frame while rewind keeps history: no queue built for it
    for (uint32_t i = 0; i < n && s.ok(); ++i) {
      uint8_t b = waiting[i];
      s.field(b);
    }
  } else {
    std::deque<uint8_t> read;
    for (uint32_t i = 0; i < n && s.ok(); ++i) {
      uint8_t b = 0;
      s.field(b);
      read.push_back(b);
    }
    if (s.loads() && s.ok()) waiting = std::move(read);
  }
  s.field(outputBuffer);
}
