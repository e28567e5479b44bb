// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard interrupt handler: keeps keyBits from the make and break codes of seven keys.
#include "io/keyboard.h"

#include "machine/interrupts.h"
#include "machine/ports.h"

volatile uint8_t keyBits;
// Esc, Enter, Space, Left, Right, Down, Up: entry k owns bit 40h >> k.
const uint8_t scanTable[7] = {0x01, 0x1C, 0x39, 0x4B, 0x4D, 0x50, 0x48};

namespace {

constexpr uint8_t kKeyboardVector = 9;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kSystemControl = 0x61;
constexpr uint16_t kInterruptController = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

InterruptHandler savedKeyboardVector;

}  // namespace

void keyboardHandler() {
  const uint8_t byte = inPort(kKeyboardData);
  const uint8_t code = byte & 0x7F;
  const uint8_t breakBit = byte & 0x80;
  for (int k = 0; k < 7; ++k) {
    if (scanTable[k] == code) {
      const uint8_t m = static_cast<uint8_t>(0x40 >> k);
      keyBits = static_cast<uint8_t>((keyBits | m) ^ (breakBit ? m : 0));
      break;
    }
  }
  // Acknowledge the byte to the keyboard, then end the interrupt.
  const uint8_t control = inPort(kSystemControl);
  outPort(kSystemControl, control | 0x80);
  outPort(kSystemControl, control & 0x7F);
  outPort(kInterruptController, kEndOfInterrupt);
}

void installKeyboard() {
  savedKeyboardVector = getInterruptVector(kKeyboardVector);
  setInterruptVector(kKeyboardVector, keyboardHandler);
}

void removeKeyboard() {
  if (savedKeyboardVector != nullptr) setInterruptVector(kKeyboardVector, savedKeyboardVector);
}
