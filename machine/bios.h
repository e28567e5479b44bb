// SPDX-License-Identifier: GPL-2.0-or-later
// The BIOS services the game calls: video (mode set, display combination code, one EGA palette
// register), the keyboard typeahead buffer (used only while the demo runs) and the BIOS data area.
#pragma once
#include <cstdint>

// Video function 00h: set display mode (3, 0Dh or 13h) with its register defaults; clears memory.
void biosSetVideoMode(uint8_t mode);
// Video function 1Ah subfunction 00h: returns AL, which is 1Ah when the function is supported
// (a VGA or MCGA, TCGAME_ADAPTER=vga) and something else on an EGA.
uint8_t biosDisplayCombination();
// Video function 10h subfunction 00h: palette register reg (0..15) := value (low 6 bits kept).
void biosSetPaletteRegister(uint8_t reg, uint8_t value);
// Keyboard function 01h: true when a key waits in the typeahead buffer (it stays there).
bool biosKeyWaiting();
// Keyboard function 00h: takes the next key (scan code << 8 | ASCII); waits for one if none.
uint16_t biosReadKey();
// A word of the BIOS data area at segment 40h (offset 63h holds the CRTC index port, 3D4h).
uint16_t biosDataWord(uint16_t offset);

// Host side.
// The BIOS's own interrupt 8 handler: counts timer ticks (data area 6Ch).
void biosTimerHandler();
// The BIOS's own interrupt 9 handler: make codes become keys of the typeahead buffer.
void biosKeyboardHandler();
// Empty typeahead buffer, no modifier held, tick count 0, and the two handlers above as the
// defaults of vectors 8 and 9 (start and tests).
void biosReset();
