// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA register file, the BIOS mode defaults and the scan-out of the shown picture.
#include "machine/vga.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "machine/clock.h"
#include "machine/machine_config.h"
#include "machine/machine_events.h"
#include "machine/machine_state.h"

VgaState vga;

namespace {

// Counts the writes to the DAC (and every mark of all display memory written), so that a state
// taken over the last one copies its 768 bytes only when they may have changed.
uint32_t dacWrites = 0;
uint32_t dacWritesTaken = ~0u;

// Register values a VGA BIOS loads for each mode: sequencer 0..4, graphics controller 0..8,
// attribute 0..20, CRTC 0..24 and the miscellaneous output register.
struct ModeTable {
  uint8_t mode;
  uint8_t sequencer[5];
  uint8_t graphics[9];
  uint8_t attribute[21];
  uint8_t crtc[25];
  uint8_t misc;
};

constexpr ModeTable kModes[] = {
    {0x03,
     {0x03, 0x00, 0x03, 0x00, 0x02},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
      0x0C, 0x00, 0x0F, 0x08, 0x00},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
     0x67},
    {0x0D,
     {0x03, 0x09, 0x0F, 0x00, 0x06},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
      0x01, 0x00, 0x0F, 0x00, 0x00},
     {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
     0x63},
    {0x13,
     {0x03, 0x01, 0x0F, 0x00, 0x0E},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
      0x41, 0x00, 0x0F, 0x00, 0x00},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
     0x63},
};

// The sixteen colours of the 16-colour modes as 6-bit components (the CGA-compatible set).
constexpr uint8_t kSixteenColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
};

// The DAC of the 16-colour modes: 64 entries where bit 4 is intensity and bits 0-2 the colour,
// so palette values 0..7 give the dark colours and 10h..17h the bright ones.
void loadSixteenColourDac() {
  ++dacWrites;
  std::memset(vga.dac, 0, sizeof vga.dac);
  for (int e = 0; e < 64; ++e) {
    const int colour = (e & 7) | ((e & 0x10) ? 8 : 0);
    std::memcpy(vga.dac[e], kSixteenColours[colour], 3);
  }
}

// The 256-colour default: the sixteen colours, a grey ramp, nine rings of 24 hues (three
// intensities, three saturations each), then eight black entries.
void loadTwoFiftySixColourDac() {
  ++dacWrites;
  std::memset(vga.dac, 0, sizeof vga.dac);
  for (int e = 0; e < 16; ++e) std::memcpy(vga.dac[e], kSixteenColours[e], 3);
  constexpr uint8_t kGreyRamp[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                     0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int e = 0; e < 16; ++e) vga.dac[16 + e][0] = vga.dac[16 + e][1] = vga.dac[16 + e][2] = kGreyRamp[e];
  // Component levels 0..4 of each ring, from the ring's floor up to its peak.
  constexpr uint8_t kLevels[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
      {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
  };
  // The hue ring as level numbers: blue, magenta, red, yellow, green, cyan, back towards blue.
  constexpr uint8_t kRing[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
  };
  for (int ring = 0; ring < 9; ++ring)
    for (int h = 0; h < 24; ++h)
      for (int c = 0; c < 3; ++c) vga.dac[32 + ring * 24 + h][c] = kLevels[ring][kRing[h][c]];
}

const ModeTable* findMode(uint8_t mode) {
  for (const ModeTable& m : kModes)
    if (m.mode == mode) return &m;
  return nullptr;
}

void writeGraphicsRegister(uint8_t index, uint8_t value) {
  switch (index) {
    case 0: vga.setReset = value & 0x0F; break;
    case 1: vga.enableSetReset = value & 0x0F; break;
    case 2: vga.colourCompare = value & 0x0F; break;
    case 3: vga.functionSelect = value & 0x1F; break;
    case 4: vga.readMapSelect = value & 0x03; break;
    case 5: vga.gcMode = value & 0x7B; break;
    case 6: vga.miscGraphics = value & 0x0F; break;
    case 7: vga.colourDontCare = value & 0x0F; break;
    case 8: vga.bitMask = value; break;
    default: break;
  }
}

uint8_t readGraphicsRegister(uint8_t index) {
  switch (index) {
    case 0: return vga.setReset;
    case 1: return vga.enableSetReset;
    case 2: return vga.colourCompare;
    case 3: return vga.functionSelect;
    case 4: return vga.readMapSelect;
    case 5: return vga.gcMode;
    case 6: return vga.miscGraphics;
    case 7: return vga.colourDontCare;
    case 8: return vga.bitMask;
    default: return 0xFF;
  }
}

void writeSequencer(uint8_t value) {
  if (vga.seqIndex == 2) vga.mapMask = value & 0x0F;
  else if (vga.seqIndex < 5) vga.sequencer[vga.seqIndex] = value;
}

uint8_t readSequencer() {
  if (vga.seqIndex == 2) return vga.mapMask;
  return vga.seqIndex < 5 ? vga.sequencer[vga.seqIndex] : 0xFF;
}

void writeCrtc(uint8_t value) {
  if (vga.crtcIndex >= sizeof vga.crtc) return;
  vga.crtc[vga.crtcIndex] = value;
  if (vga.crtcIndex == 0x0D) {
    // The low byte completes a start address: the display takes it at the next retrace, and the
    // machine runs on to that retrace (machine/clock.h).
    machineBeforePageShown();
    vga.displayStart = static_cast<uint16_t>(vga.crtc[0x0C] << 8 | vga.crtc[0x0D]);
    machinePageShown(vga.displayStart);
  }
}

void writeAttribute(uint8_t value) {
  if (!vga.attrFlipFlop) {
    vga.attrIndex = value & 0x3F;
  } else {
    const uint8_t index = vga.attrIndex & 0x1F;
    if (index < 16) vga.attribute[index] = value & 0x3F;
    else if (index < sizeof vga.attribute) vga.attribute[index] = value;
  }
  vga.attrFlipFlop = !vga.attrFlipFlop;
}

uint8_t readAttribute() {
  const uint8_t index = vga.attrIndex & 0x1F;
  return index < sizeof vga.attribute ? vga.attribute[index] : 0;
}

void writeDacData(uint8_t value) {
  vga.dacLatch[vga.dacComponent] = value & 0x3F;
  if (++vga.dacComponent == 3) {
    std::memcpy(vga.dac[vga.dacWriteIndex], vga.dacLatch, 3);
    ++dacWrites;
    vga.dacComponent = 0;
    ++vga.dacWriteIndex;
  }
}

uint8_t readDacData() {
  const uint8_t value = vga.dac[vga.dacReadIndex][vga.dacReadComponent];
  if (++vga.dacReadComponent == 3) {
    vga.dacReadComponent = 0;
    ++vga.dacReadIndex;
  }
  return value;
}

// Input status 1: bit 3 vertical retrace, bit 0 display disabled (set during the retrace too).
// A read also resets the attribute flip-flop. So that a polling loop always sees the bit change,
// each read lets machine time run on to the next edge of the retrace.
uint8_t readInputStatus() {
  vga.attrFlipFlop = false;
  return machinePollRetrace() ? 0x09 : 0x00;
}

uint8_t expand6(uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

uint32_t dacColour(uint8_t index) {
  const uint8_t* e = vga.dac[index & vga.pelMask];
  return static_cast<uint32_t>(expand6(e[0] & 0x3F)) << 16 | static_cast<uint32_t>(expand6(e[1] & 0x3F)) << 8 |
         expand6(e[2] & 0x3F);
}

// The EGA palette registers' colour: bits 2, 1, 0 red, green, blue at two thirds, bits 5, 4, 3
// red, green, blue at one third.
uint32_t egaColour(uint8_t value) {
  auto component = [value](int primary, int secondary) -> uint32_t {
    return ((value >> primary) & 1) * 0xAA + ((value >> secondary) & 1) * 0x55;
  };
  return component(2, 5) << 16 | component(1, 4) << 8 | component(0, 3);
}

// The colour that attribute colour c (0..15) shows in a 16-colour mode.
uint32_t attributeColour(int c) {
  // With the palette address source clear the screen shows the overscan (border) colour.
  const bool displayOn = (vga.attrIndex & 0x20) != 0;
  const uint8_t palette = displayOn ? vga.attribute[c & vga.attribute[0x12] & 0x0F] : vga.attribute[0x11];
  if (machineConfig.egaAdapter) return egaColour(palette);
  const uint8_t select = vga.attribute[0x14];
  const uint8_t index = (vga.attribute[0x10] & 0x80)
                            ? static_cast<uint8_t>((palette & 0x0F) | (select & 0x0F) << 4)
                            : static_cast<uint8_t>((palette & 0x3F) | (select & 0x0C) << 4);
  return dacColour(index);
}

// spread[b] puts bit 7 - i of b into bit 4 i of the result: one byte of a plane becomes the
// plane's bit of eight pixels, one pixel a nibble, the leftmost pixel in the lowest nibble.
const std::array<uint32_t, 256>& spreadTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i)
        if ((b >> (7 - i)) & 1) t[b] |= uint32_t{1} << (4 * i);
    return t;
  }();
  return table;
}

// Eight pixels of the four plane bytes at a time: their colours spread into nibbles, then two
// pixels at a time through a table of colour pairs.
void scanOutPlanar(uint32_t* rgb) {
  uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = attributeColour(c);
  uint64_t pairs[256];  // [left | right << 4] = left colour, then right colour in memory order
  for (int i = 0; i < 256; ++i) {
    const uint32_t left = colours[i & 0x0F], right = colours[i >> 4];
    uint32_t two[2] = {left, right};
    std::memcpy(&pairs[i], two, sizeof two);
  }
  const std::array<uint32_t, 256>& spread = spreadTable();
  const uint16_t pitch = static_cast<uint16_t>(vga.crtc[0x13] * 2);
  uint16_t line = vga.displayStart;
  for (int y = 0; y < 200; ++y, line = static_cast<uint16_t>(line + pitch)) {
    uint16_t offset = line;
    for (int x = 0; x < 40; ++x, ++offset, rgb += 8) {
      const uint32_t pixels = spread[vga.planes[0][offset]] | spread[vga.planes[1][offset]] << 1 |
                              spread[vga.planes[2][offset]] << 2 | spread[vga.planes[3][offset]] << 3;
      for (int k = 0; k < 4; ++k) std::memcpy(rgb + 2 * k, &pairs[(pixels >> (8 * k)) & 0xFF], sizeof(uint64_t));
    }
  }
}

void scanOutLinear(uint32_t* rgb) {
  uint32_t colours[256];
  for (int c = 0; c < 256; ++c) colours[c] = dacColour(static_cast<uint8_t>(c));
  // The start address counts groups of four pixels in this mode.
  uint16_t offset = static_cast<uint16_t>(vga.displayStart * 4);
  for (int i = 0; i < 320 * 200; ++i, ++offset) *rgb++ = colours[vga.planes[offset & 3][offset >> 2]];
}

}  // namespace

uint8_t vgaWrittenBlocks[kVgaWrittenBlocks];

void vgaMarkWrittenRange(uint16_t offset, uint32_t count) {
  if (count == 0) return;
  if (count >= 0x10000) return vgaMarkAllWritten();
  const uint32_t last = uint32_t{offset} + count - 1;
  for (uint32_t b = offset >> kVgaWrittenBlockShift; b <= (last >> kVgaWrittenBlockShift); ++b)
    vgaWrittenBlocks[b % kVgaWrittenBlocks] = 1;
}

void vgaMarkAllWritten() {
  std::memset(vgaWrittenBlocks, 1, sizeof vgaWrittenBlocks);
  ++dacWrites;
}

void vgaSetMode(uint8_t mode) {
  const ModeTable* table = findMode(mode);
  if (table == nullptr) return;  // the BIOS ignores modes the card does not offer
  std::memset(vga.planes, 0, sizeof vga.planes);
  vgaMarkAllWritten();
  std::memset(vga.latch, 0, sizeof vga.latch);
  vga.mode = mode;
  std::memcpy(vga.sequencer, table->sequencer, sizeof vga.sequencer);
  vga.mapMask = table->sequencer[2];
  for (uint8_t i = 0; i < 9; ++i) writeGraphicsRegister(i, table->graphics[i]);
  std::memcpy(vga.attribute, table->attribute, sizeof vga.attribute);
  std::memcpy(vga.crtc, table->crtc, sizeof vga.crtc);
  vga.miscOutput = table->misc;
  vga.displayStart = 0;
  vga.seqIndex = vga.gcIndex = vga.crtcIndex = 0;
  vga.attrIndex = 0x20;  // palette address source set: the display is on
  vga.attrFlipFlop = false;
  vga.dacWriteIndex = vga.dacReadIndex = vga.dacComponent = vga.dacReadComponent = 0;
  vga.dacReading = false;
  vga.pelMask = 0xFF;
  if (mode == 0x13) loadTwoFiftySixColourDac();
  else loadSixteenColourDac();
  announceVideoModeSet(mode);
}

void vgaOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C0: writeAttribute(value); break;
    case 0x3C2: vga.miscOutput = value; break;
    case 0x3C4: vga.seqIndex = value; break;
    case 0x3C5: writeSequencer(value); break;
    case 0x3C6: vga.pelMask = value; break;
    case 0x3C7: vga.dacReadIndex = value; vga.dacReadComponent = 0; vga.dacReading = true; break;
    case 0x3C8: vga.dacWriteIndex = value; vga.dacComponent = 0; vga.dacReading = false; break;
    case 0x3C9: writeDacData(value); break;
    case 0x3CE: vga.gcIndex = value; break;
    case 0x3CF: writeGraphicsRegister(vga.gcIndex, value); break;
    case 0x3D4: vga.crtcIndex = value; break;
    case 0x3D5: writeCrtc(value); break;
    default: break;  // 3DAh writes (feature control) and unused ports have no effect here
  }
}

uint8_t vgaIn(uint16_t port) {
  switch (port) {
    case 0x3C0: return vga.attrIndex;
    case 0x3C1: return readAttribute();
    case 0x3C2: return 0x10;  // input status 0: switch sense
    case 0x3C4: return vga.seqIndex;
    case 0x3C5: return readSequencer();
    case 0x3C6: return vga.pelMask;
    case 0x3C7: return vga.dacReading ? 0x03 : 0x00;
    case 0x3C8: return vga.dacWriteIndex;
    case 0x3C9: return readDacData();
    case 0x3CC: return vga.miscOutput;
    case 0x3CE: return vga.gcIndex;
    case 0x3CF: return readGraphicsRegister(vga.gcIndex);
    case 0x3D4: return vga.crtcIndex;
    case 0x3D5: return vga.crtcIndex < sizeof vga.crtc ? vga.crtc[vga.crtcIndex] : 0xFF;
    case 0x3DA: return readInputStatus();
    default: return 0xFF;
  }
}

uint16_t vgaStartAddress() { return vga.displayStart; }

void vgaScanOut(uint32_t* rgb) {
  if (vga.mode == 0x13) scanOutLinear(rgb);
  else if (vga.mode == 0x0D) scanOutPlanar(rgb);
  else std::memset(rgb, 0, 320 * 200 * sizeof(uint32_t));  // text mode: the window stays black
}

namespace {

struct DrawingMemo {
  bool valid = false;
  std::vector<uint8_t> key;
  VgaState before;
  VgaState after;
};

uint64_t recalled;

DrawingMemo& drawingMemo() {
  static DrawingMemo* memo = new DrawingMemo;  // 0.5 MiB: on the heap, made on first use
  return *memo;
}

// The colour tables (attribute controller and DAC) as they stand in from: a drawing through display
// memory, the sequencer and the graphics controller neither reads nor changes them, so they are no
// part of what a memo compares or puts back (a mission's palette is loaded before its map is drawn).
void carryColourTables(const VgaState& from, VgaState& to) {
  to.attrIndex = from.attrIndex;
  to.attrFlipFlop = from.attrFlipFlop;
  std::memcpy(to.attribute, from.attribute, sizeof to.attribute);
  std::memcpy(to.dac, from.dac, sizeof to.dac);
  to.dacWriteIndex = from.dacWriteIndex;
  to.dacReadIndex = from.dacReadIndex;
  to.dacComponent = from.dacComponent;
  to.dacReadComponent = from.dacReadComponent;
  std::memcpy(to.dacLatch, from.dacLatch, sizeof to.dacLatch);
  to.dacReading = from.dacReading;
  to.pelMask = from.pelMask;
}

// Compared byte for byte; padding that differs only makes the memo miss.
bool sameState(const VgaState& a, const VgaState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool vgaRecallDrawing(const std::vector<uint8_t>& key) {
  DrawingMemo& memo = drawingMemo();
  if (!memo.valid || memo.key != key) return false;
  carryColourTables(vga, memo.before);
  if (!sameState(memo.before, vga)) return false;
  carryColourTables(vga, memo.after);
  vga = memo.after;
  vgaMarkAllWritten();
  ++recalled;
  return true;
}

uint64_t vgaRecalledDrawings() { return recalled; }

void vgaBeginDrawing(const std::vector<uint8_t>& key) {
  DrawingMemo& memo = drawingMemo();
  memo.valid = false;
  memo.key = key;
  memo.before = vga;
}

void vgaEndDrawing() {
  DrawingMemo& memo = drawingMemo();
  memo.after = vga;
  memo.valid = true;
}

namespace {

// Every register after display memory, in the order the state keeps them (the order of VgaState).
void visitRegisters(StateStream& s) {
  s.field(vga.latch);
  s.field(vga.mode);
  s.field(vga.seqIndex);
  s.field(vga.sequencer);
  s.field(vga.mapMask);
  s.field(vga.gcIndex);
  s.field(vga.setReset);
  s.field(vga.enableSetReset);
  s.field(vga.colourCompare);
  s.field(vga.functionSelect);
  s.field(vga.readMapSelect);
  s.field(vga.gcMode);
  s.field(vga.miscGraphics);
  s.field(vga.colourDontCare);
  s.field(vga.bitMask);
  s.field(vga.crtcIndex);
  s.field(vga.crtc);
  s.field(vga.displayStart);
  s.field(vga.attrIndex);
  s.flag(vga.attrFlipFlop);
  s.field(vga.attribute);
  s.field(vga.miscOutput);
  s.field(vga.dac);
  s.field(vga.dacWriteIndex);
  s.field(vga.dacReadIndex);
  s.below(vga.dacComponent, 3);
  s.below(vga.dacReadComponent, 3);
  s.field(vga.dacLatch);
  s.flag(vga.dacReading);
  s.field(vga.pelMask);
}

}  // namespace

// Saving over the last such save, only the blocks written since are copied, and the registers,
// which follow one another in VgaState as in the state, in two moves around the DAC, which is
// copied only when written since. (The state's test that a save over equals a whole save holds
// them to the same order.)
void vgaVisitState(StateStream& s) {
  s.rawBlocks(&vga.planes[0][0], sizeof vga.planes[0], 4, vgaWrittenBlocks, kVgaWrittenBlockShift);
  if (s.loads()) vgaMarkAllWritten();
  if (!s.savesOver()) return visitRegisters(s);
  std::memset(vgaWrittenBlocks, 0, sizeof vgaWrittenBlocks);
  s.raw(vga.latch, offsetof(VgaState, dac) - offsetof(VgaState, latch));
  s.rawCounted(dacWrites, dacWritesTaken, vga.dac, sizeof vga.dac);
  s.raw(&vga.dacWriteIndex, offsetof(VgaState, pelMask) + sizeof vga.pelMask - offsetof(VgaState, dacWriteIndex));
}
