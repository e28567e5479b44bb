// Keyboard controller stream (first cut).
#include "host/keyboard_controller.h"

#include <deque>

#include "host/interrupts.h"

namespace {
std::deque<uint8_t> queue;
uint8_t data;
}  // namespace

void keyboardControllerPush(uint8_t scanCode) { queue.push_back(scanCode); }

void keyboardControllerDeliver() {
  // While interrupts are off the bytes wait here in order, instead of overwriting data unread.
  while (!queue.empty() && interruptsEnabled()) {
    // Set before the raise, so the handler reads the byte it was called for.
    data = queue.front();
    queue.pop_front();
    raiseInterrupt(9);
  }
}

uint8_t keyboardControllerData() { return data; }

void biosKeyboardHandler() {}
