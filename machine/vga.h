// SPDX-License-Identifier: GPL-2.0-or-later
// The EGA/VGA display adapter as the game sees it: four 64 KiB planes with their latches, the
// sequencer map mask, the graphics controller, CRTC start address, attribute palette and DAC.
// Display memory is reached through videoRead/videoWrite (segment A000h offsets); the registers
// through the ports of machine/ports.h. The per-byte paths are inline because every blit uses them.
#pragma once
#include <cstdint>
#include <vector>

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

// Which 1 KiB blocks of plane offsets (all four planes at once) display memory was written in
// since the run's state last took them (machine/machine_state.h: the state taken at every frame
// copies only these). Every path that writes the planes marks what it writes.
constexpr int kVgaWrittenBlockShift = 10;
constexpr int kVgaWrittenBlocks = 65536 >> kVgaWrittenBlockShift;
extern uint8_t vgaWrittenBlocks[kVgaWrittenBlocks];
[[gnu::always_inline]] inline void vgaMarkWritten(uint16_t offset) { vgaWrittenBlocks[offset >> kVgaWrittenBlockShift] = 1; }
// count bytes from offset, wrapping at 64 KiB.
void vgaMarkWrittenRange(uint16_t offset, uint32_t count);
void vgaMarkAllWritten();

// The fuzz build keeps the two per-byte paths out of line so that its coverage ignore list
// (fuzz/coverage-ignore.txt) can leave them out; every other build inlines them.
#ifdef TCGAME_FUZZ_BUILD
#define TCGAME_VIDEO_ACCESS inline __attribute__((noinline))
#else
#define TCGAME_VIDEO_ACCESS inline
#endif

// One CPU read of display memory: loads all four latches, then returns per the read mode. The
// bodies (vgaCpuRead, vgaCpuWrite) are also the per-byte steps of machine/vga_bulk.h's runs.
[[gnu::always_inline]] inline uint8_t vgaCpuRead(uint16_t offset) {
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

// Each bit of a 4-bit plane set spread into a byte of a 32-bit word, plane 0 in the low byte.
inline constexpr uint32_t kPlaneBitsSpread[16] = {
    0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
    0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF};
[[gnu::always_inline]] inline uint32_t spreadPlaneBits(uint8_t planes) { return kPlaneBitsSpread[planes & 0x0F]; }

// The write path's registers as a planar-mode write uses them, read once so that a run of writes
// (machine/vga_bulk.h) shares them: none of them changes between the writes of a run.
struct VgaWritePath {
  uint8_t writeMode;  // 0..3
  uint8_t rotate;     // function select bits 0-2
  uint8_t op;         // function select bits 3-4: replace, AND, OR, XOR with the latches
  uint8_t mapMask;
  uint32_t setReset;         // spread over the four plane bytes
  uint32_t enableSetReset;   // the same
};

[[gnu::always_inline]] inline VgaWritePath vgaWritePath() {
  return {static_cast<uint8_t>(vga.gcMode & 0x03), static_cast<uint8_t>(vga.functionSelect & 7),
          static_cast<uint8_t>((vga.functionSelect >> 3) & 3), vga.mapMask, spreadPlaneBits(vga.setReset),
          spreadPlaneBits(vga.enableSetReset)};
}

// The four latches as one word, plane 0 in the low byte; and the four plane bytes at offset.
[[gnu::always_inline]] inline uint32_t vgaLatchWord() {
  return static_cast<uint32_t>(vga.latch[0]) | static_cast<uint32_t>(vga.latch[1]) << 8 |
         static_cast<uint32_t>(vga.latch[2]) << 16 | static_cast<uint32_t>(vga.latch[3]) << 24;
}
[[gnu::always_inline]] inline uint32_t vgaPlaneWord(uint16_t offset) {
  return static_cast<uint32_t>(vga.planes[0][offset]) | static_cast<uint32_t>(vga.planes[1][offset]) << 8 |
         static_cast<uint32_t>(vga.planes[2][offset]) << 16 | static_cast<uint32_t>(vga.planes[3][offset]) << 24;
}

// What a planar-mode CPU write of value puts on the four planes (one byte each) through write
// modes 0..3 (the game uses 0 and 1), given the latches and the bit mask.
[[gnu::always_inline]] inline uint32_t vgaPlanarWrite(const VgaWritePath& path, uint8_t value, uint32_t latches,
                                                      uint8_t bitMask) {
  if (path.writeMode == 1) return latches;  // latch copy: bit mask, set/reset and function select do not apply
  const uint8_t rotated = static_cast<uint8_t>((value >> path.rotate) | (value << ((8 - path.rotate) & 7)));
  uint32_t data;
  if (path.writeMode == 2) {
    data = spreadPlaneBits(value & 0x0F);
  } else if (path.writeMode == 3) {  // set/reset on all planes
    data = path.setReset;
  } else {  // write mode 0: set/reset replaces the CPU byte on the planes it is enabled for
    data = (rotated * 0x01010101u & ~path.enableSetReset) | (path.setReset & path.enableSetReset);
  }
  switch (path.op) {
    case 1: data &= latches; break;
    case 2: data |= latches; break;
    case 3: data ^= latches; break;
    default: break;
  }
  // Write mode 3 ANDs the rotated CPU byte into the bit mask.
  const uint8_t mask = path.writeMode == 3 ? static_cast<uint8_t>(bitMask & rotated) : bitMask;
  const uint32_t mask32 = mask * 0x01010101u;
  return (data & mask32) | (latches & ~mask32);
}

// Stores the planes' bytes of word on the planes the map mask enables.
[[gnu::always_inline]] inline void vgaStorePlanes(uint8_t mapMask, uint16_t offset, uint32_t word) {
  vgaMarkWritten(offset);
  for (int p = 0; p < 4; ++p)
    if ((mapMask >> p) & 1) vga.planes[p][offset] = static_cast<uint8_t>(word >> (8 * p));
}

// One CPU write of display memory. The four planes are worked on at once as the four bytes of a
// 32-bit word.
[[gnu::always_inline]] inline void vgaCpuWrite(uint16_t offset, uint8_t value) {
  if (vga.mode == 0x13) {
    vga.planes[offset & 3][offset >> 2] = value;
    vgaMarkWritten(static_cast<uint16_t>(offset >> 2));
    return;
  }
  vgaStorePlanes(vga.mapMask, offset, vgaPlanarWrite(vgaWritePath(), value, vgaLatchWord(), vga.bitMask));
}

TCGAME_VIDEO_ACCESS uint8_t videoRead(uint16_t offset) { return vgaCpuRead(offset); }
TCGAME_VIDEO_ACCESS void videoWrite(uint16_t offset, uint8_t value) { vgaCpuWrite(offset, value); }

// Host side: the BIOS mode set with the register defaults a VGA BIOS loads (clears memory).
void vgaSetMode(uint8_t mode);
// Host side: the register port writes and reads (3C0h..3DAh), dispatched from machine/ports.cpp.
void vgaOut(uint16_t port, uint8_t value);
uint8_t vgaIn(uint16_t port);
// The CRTC start address (registers 0Ch/0Dh) as the display would latch it.
uint16_t vgaStartAddress();
// A memo for a drawing whose effect on the card is a pure function of the card's state before it and
// of a key (what it draws from): vgaRecallDrawing puts back the state an earlier drawing with the
// same key left, when the card's state now is the one that drawing started from, and says so; else
// vgaBeginDrawing(key) ... vgaEndDrawing() around the drawing remember it. One drawing is kept. The
// drawing may use display memory, the sequencer and the graphics controller only: the colour tables
// (attribute controller, DAC) are neither compared nor put back.
bool vgaRecallDrawing(const std::vector<uint8_t>& key);
void vgaBeginDrawing(const std::vector<uint8_t>& key);
void vgaEndDrawing();
// Host side: how many drawings were put back so far (for tests).
uint64_t vgaRecalledDrawings();
// Scan-out: turns what the card shows (mode 0x0D page at the CRTC start through attribute palette
// and DAC, or the linear mode 0x13 picture through the DAC; on the EGA adapter the palette
// registers' rgbRGB colours) into 320x200 pixels of 0x00RRGGBB.
void vgaScanOut(uint32_t* rgb);
