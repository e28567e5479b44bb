// SPDX-License-Identifier: GPL-2.0-or-later
// I/O port dispatch to the VGA model, the interval timer and speaker, and the keyboard controller.
#include "machine/ports.h"

#include "machine/keyboard_controller.h"
#include "machine/pit.h"
#include "machine/vga.h"

uint8_t inPort(uint16_t port) {
  if (port >= 0x3C0 && port <= 0x3DA) return vgaIn(port);
  if (port == 0x60) return keyboardControllerData();
  if (port == 0x64) return keyboardControllerBusy() ? 0x1D : 0x1C;  // bit 0: a byte waits
  if ((port >= 0x40 && port <= 0x43) || port == 0x61) return pitIn(port);
  return 0xFF;  // nothing answers on other ports
}

void outPort(uint16_t port, uint8_t value) {
  if (port >= 0x3C0 && port <= 0x3DA) vgaOut(port, value);
  else if ((port >= 0x40 && port <= 0x43) || port == 0x61) pitOut(port, value);
  // 20h (end of interrupt) has no counterpart: an interrupt here is over when its handler returns.
}

void outPortWord(uint16_t port, uint16_t value) {
  outPort(port, static_cast<uint8_t>(value & 0xFF));
  outPort(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}
