// SPDX-License-Identifier: GPL-2.0-or-later
// A machine for in-process tests: headless, virtual time at 0, no side files, BIOS vectors,
// interrupts enabled and mode 0Dh, plus small helpers to look at display memory.
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/program_run.h"

// Headless virtual machine at time 0 with the BIOS defaults, built-in data off and nothing
// recorded, traced, captured or scripted; mode 0Dh set; ega picks the EGA adapter.
void resetMachineForTest(bool ega = false);

// The colour (0..15) of pixel x of a mode 0Dh line starting at display offset lineStart.
uint8_t planarPixel(uint16_t lineStart, int x);
// Sets pixel x of a mode 0Dh line to colour directly in the planes.
void setPlanarPixel(uint16_t lineStart, int x, uint8_t colour);

