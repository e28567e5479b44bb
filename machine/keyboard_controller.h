// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard controller: an ordered stream of PC scan-code set 1 bytes (make, break, E0h
// prefixes) from the window, game controllers or the key script. Each byte raises interrupt 9;
// port 60h reads the byte being delivered. The BIOS handler that vector 9 holds when the game's
// handler is removed turns make codes into keys of the typeahead buffer (machine/bios.h).
#pragma once
#include <cstdint>

void keyboardControllerPush(uint8_t scanCode);
uint8_t keyboardControllerData();  // port 60h

// Host side.
// Takes the next waiting byte into the data port (the interrupt module then runs interrupt 9 for
// it); false when no byte waits.
bool keyboardControllerTakeNext();
// True while bytes wait to be delivered.
bool keyboardControllerBusy();
// No byte waiting, data port 0 (start and tests).
void keyboardControllerReset();
