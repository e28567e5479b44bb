// SPDX-License-Identifier: GPL-2.0-or-later
// The in-process machine for tests.
#include "tests/support/machine_fixture.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/host.h"
#include "machine/bios.h"
#include "machine/vga.h"

// Starts from default settings so nothing carries over from an earlier test, and fills them in
// before the machine is reset.
void resetMachineForTest(bool ega) {
  hostSettings = HostSettings{};
  hostSettings.headless = true;
  hostSettings.virtualClock = true;
  hostSettings.builtinData = false;
  hostSettings.egaAdapter = ega;
  hostResetMachine();
  biosSetVideoMode(0x0D);
}

// Plane p supplies bit p of the colour. Pixel 10 is in byte 1, at bit 7 - 2 = 5; the offset wraps
// at 64K.
uint8_t planarPixel(uint16_t lineStart, int x) {
  const uint16_t offset = static_cast<uint16_t>(lineStart + x / 8);
  const int bit = 7 - x % 8;
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((vga.planes[p][offset] >> bit) & 1) << p);
  return colour;
}

void setPlanarPixel(uint16_t lineStart, int x, uint8_t colour) {
  const uint16_t offset = static_cast<uint16_t>(lineStart + x / 8);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  // Clears as well as sets, so the old colour leaves no bits behind.
  for (int p = 0; p < 4; ++p) {
    if ((colour >> p) & 1) vga.planes[p][offset] |= bit;
    else vga.planes[p][offset] &= static_cast<uint8_t>(~bit);
  }
}

