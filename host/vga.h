// The EGA/VGA display adapter as the game sees it: four 64 KiB planes with their latches, the
// sequencer map mask, the graphics controller, CRTC start address, attribute palette and DAC.
// Display memory is reached through videoRead/videoWrite (segment A000h offsets); the registers
// through the ports of host/ports.h. The per-byte paths are inline because every blit uses them.
#pragma once
#include <cstdint>

struct VgaState {
  uint8_t planes[4][65536];
  uint8_t latch[4];
  uint8_t mode;            // BIOS display mode: 3, 0x0D or 0x13
  // Sequencer (index 3C4h, data 3C5h)
  uint8_t seqIndex;
  uint8_t sequencer[5];    // 0 reset, 1 clocking mode, 3 character map, 4 memory mode
  uint8_t mapMask;         // sequencer index 2
  // Graphics controller (index 3CEh, data 3CFh)
  uint8_t gcIndex;
  uint8_t setReset;        // 0
  uint8_t enableSetReset;  // 1
  uint8_t colourCompare;   // 2
  uint8_t functionSelect;  // 3: bits 3-4 logical operation, bits 0-2 rotate count
  uint8_t readMapSelect;   // 4
  uint8_t gcMode;          // 5: bit 3 read mode, bits 0-1 write mode
  uint8_t miscGraphics;    // 6
  uint8_t colourDontCare;  // 7
  uint8_t bitMask;         // 8
  // CRTC (index 3D4h, data 3D5h)
  uint8_t crtcIndex;
  uint8_t crtc[25];
  // The start address the display uses: taken from registers 0Ch/0Dh when 0Dh is written.
  uint16_t displayStart;
  // Attribute controller (3C0h, flip-flop reset by reading 3DAh)
  uint8_t attrIndex;       // bits 0-4 index, bit 5 palette address source (1: display on)
  bool attrFlipFlop;       // false: the next 3C0h write is an index, true: data
  uint8_t attribute[21];   // 0..15 palette registers (6-bit), 10h mode control, 11h overscan,
                           // 12h colour plane enable, 13h panning, 14h colour select
  uint8_t miscOutput;      // 3C2h write, 3CCh read
  // DAC (write index 3C8h, read index 3C7h, data 3C9h, pixel mask 3C6h), 6-bit components
  uint8_t dac[256][3];
  uint8_t dacWriteIndex, dacReadIndex, dacComponent, dacReadComponent;
  uint8_t dacLatch[3];     // components written so far for the entry at dacWriteIndex
  bool dacReading;         // last index written was the read index (3C7h reads 3, else 0)
  uint8_t pelMask;
};

extern VgaState vga;

// One CPU read of display memory: loads all four latches, then returns per the read mode.
inline uint8_t videoRead(uint16_t offset) {
  if (vga.mode == 0x13) {  // chain-4: the two low address bits pick the plane
    return vga.planes[offset & 3][offset >> 2];
  }
  for (int p = 0; p < 4; ++p) vga.latch[p] = vga.planes[p][offset];
  if ((vga.gcMode & 0x08) == 0) return vga.latch[vga.readMapSelect & 3];
  // Read mode 1: a bit is 1 where every cared-about plane matches the colour compare value.
  uint8_t result = 0xFF;
  for (int p = 0; p < 4; ++p) {
    if ((vga.colourDontCare >> p) & 1) {
      uint8_t want = ((vga.colourCompare >> p) & 1) ? 0xFF : 0x00;
      result &= static_cast<uint8_t>(~(vga.latch[p] ^ want));
    }
  }
  return result;
}

// One CPU write of display memory through write modes 0..3 (the game uses 0 and 1).
inline void videoWrite(uint16_t offset, uint8_t value) {
  if (vga.mode == 0x13) {
    vga.planes[offset & 3][offset >> 2] = value;
    return;
  }
  const uint8_t writeMode = vga.gcMode & 0x03;
  if (writeMode == 1) {  // latch copy: bit mask, set/reset and function select do not apply
    for (int p = 0; p < 4; ++p)
      if ((vga.mapMask >> p) & 1) vga.planes[p][offset] = vga.latch[p];
    return;
  }
  const int rotate = vga.functionSelect & 7;
  const uint8_t rotated = static_cast<uint8_t>((value >> rotate) | (value << ((8 - rotate) & 7)));
  const uint8_t op = (vga.functionSelect >> 3) & 3;
  // Write mode 3 ANDs the rotated CPU byte into the bit mask and writes set/reset on all planes.
  const uint8_t mask = writeMode == 3 ? static_cast<uint8_t>(vga.bitMask & rotated) : vga.bitMask;
  for (int p = 0; p < 4; ++p) {
    if (((vga.mapMask >> p) & 1) == 0) continue;
    uint8_t data = rotated;
    if (writeMode == 2) {
      data = ((value >> p) & 1) ? 0xFF : 0x00;
    } else if (writeMode == 3 || ((vga.enableSetReset >> p) & 1)) {
      data = ((vga.setReset >> p) & 1) ? 0xFF : 0x00;
    }
    const uint8_t l = vga.latch[p];
    switch (op) {
      case 1: data &= l; break;
      case 2: data |= l; break;
      case 3: data ^= l; break;
      default: break;
    }
    vga.planes[p][offset] = static_cast<uint8_t>((data & mask) | (l & ~mask));
  }
}

// Host side: the BIOS mode set with the register defaults a VGA BIOS loads (clears memory).
void vgaSetMode(uint8_t mode);
// Host side: the register port writes and reads (3C0h..3DAh), dispatched from host/ports.cpp.
void vgaOut(uint16_t port, uint8_t value);
uint8_t vgaIn(uint16_t port);
// The CRTC start address (registers 0Ch/0Dh) as the display would latch it.
uint16_t vgaStartAddress();
// Scan-out: turns what the card shows (mode 0x0D page at the CRTC start through attribute palette
// and DAC, or the linear mode 0x13 picture through the DAC; on the EGA adapter the palette
// registers' rgbRGB colours) into 320x200 pixels of 0x00RRGGBB.
void vgaScanOut(uint32_t* rgb);
