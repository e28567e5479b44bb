// VGA register file and modes (first cut: registers and mode set; scan-out to follow).
#include "host/vga.h"

#include <cstring>

// Holds the adapter's registers and memory in one shared object, which the inline videoRead and
// videoWrite also use. vgaSetMode gives starting values, and vgaOut then changes single registers.
// Indexed registers take two writes, first the index and then the data, and the index stays
// selected until it is written again.
VgaState vga;

void vgaSetMode(uint8_t mode) {
  std::memset(vga.planes, 0, sizeof vga.planes);
  vga.mode = mode;
  vga.mapMask = 0x0F;
  vga.setReset = 0;
  vga.enableSetReset = 0;
  vga.colourCompare = 0;
  vga.functionSelect = 0;
  vga.readMapSelect = 0;
  // Either value leaves read mode 0 and write mode 0 selected.
  vga.gcMode = mode == 0x13 ? 0x40 : 0x00;
  vga.colourDontCare = 0x0F;
  vga.bitMask = 0xFF;
}

void vgaOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C4: vga.seqIndex = value; break;
    case 0x3C5: if (vga.seqIndex == 2) vga.mapMask = value & 0x0F; break;
    case 0x3CE: vga.gcIndex = value; break;
    case 0x3CF:
      switch (vga.gcIndex) {
        case 0: vga.setReset = value & 0x0F; break;
        case 1: vga.enableSetReset = value & 0x0F; break;
        case 2: vga.colourCompare = value & 0x0F; break;
        case 3: vga.functionSelect = value & 0x1F; break;
        case 4: vga.readMapSelect = value & 0x03; break;
        case 5: vga.gcMode = value; break;
        case 6: vga.miscGraphics = value; break;
        case 7: vga.colourDontCare = value & 0x0F; break;
        case 8: vga.bitMask = value; break;
        default: break;
      }
      break;
    case 0x3D4: vga.crtcIndex = value; break;
    // Indexes past the 25 registers are dropped, which keeps the write inside the array.
    case 0x3D5: if (vga.crtcIndex < sizeof vga.crtc) vga.crtc[vga.crtcIndex] = value; break;
    default: break;
  }
}

uint8_t vgaIn(uint16_t) { return 0; }

// Register 0Ch is the high byte: 20h and 00h give 2000h.
uint16_t vgaStartAddress() { return static_cast<uint16_t>(vga.crtc[0x0C] << 8 | vga.crtc[0x0D]); }

void vgaScanOut(uint32_t* rgb) { std::memset(rgb, 0, 320 * 200 * sizeof(uint32_t)); }
