// BIOS video, keyboard buffer and data area (first cut).
#include "host/bios.h"

#include "host/host.h"
#include "host/vga.h"

// Answers video and keyboard calls from the host settings and VGA state; palette registers from 16
// up are ignored, and values keep their low six bits.
void biosSetVideoMode(uint8_t mode) { vgaSetMode(mode); }
uint8_t biosDisplayCombination() { return hostSettings.egaAdapter ? 0x12 : 0x1A; }
void biosSetPaletteRegister(uint8_t reg, uint8_t value) {
  if (reg < 16) vga.attribute[reg] = value & 0x3F;
}
bool biosKeyWaiting() { return false; }
uint16_t biosReadKey() { return 0; }
uint16_t biosDataWord(uint16_t offset) { return offset == 0x63 ? 0x3D4 : 0; }
