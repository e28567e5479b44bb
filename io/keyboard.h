// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard handler and keyBits: one bit per watched key, kept up to date from the make and
// break codes the keyboard controller delivers on interrupt 9.
#pragma once
#include <cstdint>

constexpr uint8_t kKeyUp = 0x01;
constexpr uint8_t kKeyDown = 0x02;
constexpr uint8_t kKeyRight = 0x04;
constexpr uint8_t kKeyLeft = 0x08;
constexpr uint8_t kKeySpace = 0x10;
constexpr uint8_t kKeyEnter = 0x20;
constexpr uint8_t kKeyEsc = 0x40;

extern volatile uint8_t keyBits;
extern const uint8_t scanTable[7];

void keyboardHandler();
void installKeyboard();
void removeKeyboard();
// keyBits greater than 63: Esc held (or a demo byte that counts as Esc).
inline bool escHeld() { return keyBits > 63; }
