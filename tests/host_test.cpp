// SPDX-License-Identifier: GPL-2.0-or-later
// The machine model: VGA per-pixel rules, registers and modes, scan-out, interrupts, the BIOS
// keyboard buffer, the clock with retraces and pacing, key scripts, settings, files, captures.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <vector>

#include "desktop/png_file.h"
#include "desktop/window.h"
#include "host/files.h"
#include "host/host.h"
#include "host/key_script.h"
#include "host/session.h"
#include "host/settings.h"
#include "machine/bios.h"
#include "machine/clock.h"
#include "machine/interrupts.h"
#include "machine/keyboard_controller.h"
#include "machine/machine_events.h"
#include "machine/pit.h"
#include "machine/ports.h"
#include "machine/vga.h"
#include "tests/support/case_name.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_run.h"

namespace {

// The machine model is global state (the `vga` struct, interrupt vectors, clock, settings), so
// each test needs a reset before it. The reset in TearDown keeps a handler, a key script or a
// changed adapter from reaching tests in other suites that do not use this fixture.
class Machine : public testing::Test {
 protected:
  void SetUp() override { resetMachineForTest(); }
  void TearDown() override { resetMachineForTest(); }
};

// A word written to an index port puts its low byte in the index register and its high byte in the
// data register one port up. setGraphics(8, 0x3C) therefore sends 0x3C08: graphics register 8
// takes 0x3C, and the index stays at 8 afterwards.
void setGraphics(uint8_t index, uint8_t value) { outPortWord(0x3CE, static_cast<uint16_t>(value << 8 | index)); }
// Same word form for the sequencer, whose register 2 is the map mask: 0x0A is sent as 0x0A02 and
// enables planes 1 and 3.
void setMapMask(uint8_t mask) { outPortWord(0x3C4, static_cast<uint16_t>(mask << 8 | 0x02)); }
// Stores straight into the plane arrays, so neither the map mask, the write mode nor the latches
// play a part. Tests use it to set up memory without depending on the write path they are
// checking.
void setPlanes(uint16_t offset, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
  vga.planes[0][offset] = p0;
  vga.planes[1][offset] = p1;
  vga.planes[2][offset] = p2;
  vga.planes[3][offset] = p3;
}

// --- Writes and reads of display memory ------------------------------------------------------

struct WriteCase {
  const char* name;
  // The register values in force during the one CPU write, then the byte the CPU writes. mapMask
  // has bit p for plane p.
  uint8_t writeMode, setReset, enableSetReset, functionSelect, bitMask, mapMask, cpuByte;
  // What each plane's latch holds when the write happens. The test gets these values there through
  // a read, as display memory has no direct way to load a latch.
  uint8_t latches[4];
  // For a plane outside mapMask the test ignores this entry and expects the filler byte instead,
  // so such entries can be given as 0.
  uint8_t expected[4];  // the four planes after the write
};

class Writes : public Machine, public testing::WithParamInterface<WriteCase> {};

// The order matters: plane bytes are stored, read once to fill the latches, then overwritten with
// a filler. From then on latch and memory differ, so a write that mixes in the current memory byte
// instead of the latch gives a wrong result.
TEST_P(Writes, FollowThePerPixelRules) {
  const WriteCase& c = GetParam();
  setPlanes(100, c.latches[0], c.latches[1], c.latches[2], c.latches[3]);
  (void)videoRead(100);  // loads the latches
  setPlanes(100, 0x5A, 0x5A, 0x5A, 0x5A);  // what the write must not keep unless the rule says so
  setGraphics(0, c.setReset);
  setGraphics(1, c.enableSetReset);
  setGraphics(3, c.functionSelect);
  setGraphics(5, c.writeMode);
  setGraphics(8, c.bitMask);
  setMapMask(c.mapMask);
  videoWrite(100, c.cpuByte);
  for (int p = 0; p < 4; ++p) {
    // A plane that the map mask leaves out must still hold the filler 0x5A. With mapMask 0x06,
    // planes 1 and 2 are compared with expected, and planes 0 and 3 with 0x5A.
    const uint8_t want = ((c.mapMask >> p) & 1) ? c.expected[p] : 0x5A;
    EXPECT_EQ(vga.planes[p][100], want) << c.name << " plane " << p;
  }
}

// Worked cases. Bit mask 0xF0 with CPU byte 0 keeps the low half of each latch, so 0x3C becomes
// 0x0C. Set/reset under mask 0x81 over latch 0x10 gives 0x81 | 0x10 = 0x91. Rotating 0x81 right by
// 2 gives 0x60. In write mode 2 the byte 0x05 is a colour: planes 0 and 2 get ones, 1 and 3 zeros,
// inside mask 0x3C. In write mode 3 the byte 0xF0 becomes the mask, so plane 2, with latch 0xFF
// and set/reset bit 0, keeps 0x0F.
INSTANTIATE_TEST_SUITE_P(
    Modes, Writes,
    testing::Values(
        WriteCase{"replace", 0, 0, 0, 0x00, 0xFF, 0x0F, 0xC3, {0, 0, 0, 0}, {0xC3, 0xC3, 0xC3, 0xC3}},
        WriteCase{"bit mask keeps latch bits", 0, 0, 0, 0x00, 0xF0, 0x0F, 0x00, {0xFF, 0x0F, 0xF0, 0x3C},
                  {0x0F, 0x0F, 0x00, 0x0C}},
        WriteCase{"set/reset on planes 0 and 2", 0, 0x05, 0x05, 0x00, 0xFF, 0x0F, 0x33, {0, 0, 0, 0},
                  {0xFF, 0x33, 0xFF, 0x33}},
        WriteCase{"set/reset clears with all planes enabled", 0, 0x00, 0x0F, 0x00, 0xFF, 0x0F, 0xFF,
                  {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0}},
        WriteCase{"set/reset through a bit mask", 0, 0x0F, 0x0F, 0x00, 0x81, 0x0F, 0x00, {0, 0x10, 0, 0},
                  {0x81, 0x91, 0x81, 0x81}},
        WriteCase{"AND", 0, 0, 0, 0x08, 0xFF, 0x0F, 0xF0, {0xFF, 0x3C, 0x0F, 0x00}, {0xF0, 0x30, 0x00, 0x00}},
        WriteCase{"OR", 0, 0, 0, 0x10, 0xFF, 0x0F, 0xF0, {0xFF, 0x3C, 0x0F, 0x00}, {0xFF, 0xFC, 0xFF, 0xF0}},
        WriteCase{"XOR", 0, 0, 0, 0x18, 0xFF, 0x0F, 0xF0, {0xFF, 0x3C, 0x0F, 0x00}, {0x0F, 0xCC, 0xFF, 0xF0}},
        WriteCase{"OR of set/reset under a mask", 0, 0x0F, 0x0F, 0x10, 0x0F, 0x0F, 0x00, {0x80, 0, 0, 0},
                  {0x8F, 0x0F, 0x0F, 0x0F}},
        WriteCase{"rotate by 2", 0, 0, 0, 0x02, 0xFF, 0x0F, 0x81, {0, 0, 0, 0}, {0x60, 0x60, 0x60, 0x60}},
        WriteCase{"map mask picks planes", 0, 0, 0, 0x00, 0xFF, 0x06, 0x99, {0, 0, 0, 0}, {0, 0x99, 0x99, 0}},
        WriteCase{"latch copy ignores mask, function and set/reset", 1, 0x0F, 0x0F, 0x18, 0x00, 0x0F, 0x00,
                  {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78}},
        WriteCase{"latch copy keeps to the map mask", 1, 0, 0, 0, 0xFF, 0x09, 0x00, {0x12, 0x34, 0x56, 0x78},
                  {0x12, 0, 0, 0x78}},
        WriteCase{"write mode 2 spreads the colour", 2, 0, 0, 0x00, 0x3C, 0x0F, 0x05, {0, 0xFF, 0, 0xFF},
                  {0x3C, 0xC3, 0x3C, 0xC3}},
        WriteCase{"write mode 3 masks set/reset with the byte", 3, 0x03, 0x00, 0x00, 0xFF, 0x0F, 0xF0,
                  {0, 0, 0xFF, 0xFF}, {0xF0, 0xF0, 0x0F, 0x0F}}),
    [](const testing::TestParamInfo<WriteCase>& info) {
      // A gtest parameter name may hold only letters, digits and underscores, so every other
      // character becomes an underscore: "rotate by 2" turns into rotate_by_2. Two case names that
      // differ only in punctuation would collide, and gtest refuses duplicate names.
      std::string n;
      for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// The plane bytes are 0x11 shifted left by the plane number, so one expression checks all four
// reads: plane 2 gives 0x11 << 2 = 0x44. The latch checks follow the last read, which selected
// plane 3, and show that a read fills the other three latches as well.
TEST_F(Machine, ReadModeZeroReturnsTheSelectedPlaneAndLoadsAllLatches) {
  setPlanes(7, 0x11, 0x22, 0x44, 0x88);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    setGraphics(4, plane);
    EXPECT_EQ(videoRead(7), 0x11 << plane);
  }
  EXPECT_EQ(vga.latch[0], 0x11);
  EXPECT_EQ(vga.latch[1], 0x22);
  EXPECT_EQ(vga.latch[2], 0x44);
  EXPECT_EQ(vga.latch[3], 0x88);
}

// A set bit in dontCare means that plane takes part in the comparison, and a clear bit leaves it
// out, which is the reverse of what the name suggests. In expected, bit 7 stands for the leftmost
// pixel.
struct CompareCase {
  uint8_t colourCompare, dontCare, expected;
};

// gtest prints a failing parameter through this operator. The casts to int are needed because a
// uint8_t would be streamed as a character.
std::ostream& operator<<(std::ostream& os, const CompareCase& c) { return os << "compare " << int{c.colourCompare} << " care " << int{c.dontCare}; }

class ReadModeOne : public Machine, public testing::WithParamInterface<CompareCase> {};

// Pixels of the byte, left to right: colours 0, 1, 2, 3, 15, 15, 8, 5.
TEST_P(ReadModeOne, MarksThePixelsOfTheComparedColour) {
  // Each pixel's colour is read down the four bytes, with plane 0 as the lowest bit. The rightmost
  // pixel takes bit 0 of 0x5D, 0x3C, 0x0D and 0x0E, that is 1, 0, 1, 0, which is colour 5.
  setPlanes(9, 0x5D, 0x3C, 0x0D, 0x0E);
  // Bit 3 of graphics register 5 selects read mode 1; the write mode in the low bits stays 0.
  setGraphics(5, 0x08);
  setGraphics(2, GetParam().colourCompare);
  setGraphics(7, GetParam().dontCare);
  EXPECT_EQ(videoRead(9), GetParam().expected);
}

// Colour 15 over all planes matches the fifth and sixth pixels: 0x08 | 0x04 = 0x0C. When only
// plane 0 is compared with 1, the result is plane 0 itself, 0x5D, and comparing with 0 gives its
// complement, 0xA2. When no plane is compared, every pixel matches whatever the colour, hence
// 0xFF.
INSTANTIATE_TEST_SUITE_P(Colours, ReadModeOne,
                         testing::Values(CompareCase{0x0F, 0x0F, 0x0C}, CompareCase{0x00, 0x0F, 0x80},
                                         CompareCase{0x05, 0x0F, 0x01}, CompareCase{0x01, 0x01, 0x5D},
                                         CompareCase{0x00, 0x01, 0xA2}, CompareCase{0x0A, 0x00, 0xFF},
                                         CompareCase{0x00, 0x00, 0xFF}), PrintedCaseName());

// Eight neighbouring addresses get eight different values. If the planar rules still held in this
// mode, one write would reach several planes and the bytes would not come back one by one.
TEST_F(Machine, ModeThirteenIsOneBytePerPixelInOrder) {
  biosSetVideoMode(0x13);
  for (uint16_t i = 0; i < 8; ++i) videoWrite(static_cast<uint16_t>(1000 + i), static_cast<uint8_t>(i * 3));
  for (uint16_t i = 0; i < 8; ++i) EXPECT_EQ(videoRead(static_cast<uint16_t>(1000 + i)), i * 3);
}

// --- Registers through the ports --------------------------------------------------------------

TEST_F(Machine, RegistersReadBackThroughTheirPorts) {
  // Reading a data port returns the register that the index port selects, so the index is written
  // again before each read. The CRTC check goes the other way: the word 0x120C stores 0x12 in
  // register 0x0C, and the index port itself then reads back 0x0C.
  setGraphics(8, 0x3C);
  outPort(0x3CE, 8);
  EXPECT_EQ(inPort(0x3CF), 0x3C);
  setMapMask(0x0A);
  EXPECT_EQ(vga.mapMask, 0x0A);
  outPort(0x3C4, 2);
  EXPECT_EQ(inPort(0x3C5), 0x0A);
  outPortWord(0x3D4, 0x120C);
  EXPECT_EQ(vga.crtc[0x0C], 0x12);
  EXPECT_EQ(inPort(0x3D4), 0x0C);
}

// The start address is spread over two registers, high byte in 0x0C and low byte in 0x0D. Moving
// the display on the first write would show a half-changed address, so the model waits for the low
// byte: 0x1F and 0x40 make 0x1F40 = 8000, one page of 200 lines of 40 bytes.
TEST_F(Machine, StartAddressTakesEffectWithItsLowByte) {
  outPortWord(0x3D4, 0x1F0C);
  EXPECT_EQ(vgaStartAddress(), 0) << "the high byte alone does not move the display";
  outPortWord(0x3D4, 0x400D);
  EXPECT_EQ(vgaStartAddress(), 8000);
}

// Port 0x3C0 takes index and data in turn through one flip-flop. After the lone index 6 it expects
// data, so without the read of 0x3DA the next byte, 0x27, would land in register 6. The check that
// register 6 still holds 6 proves the reset worked.
TEST_F(Machine, AttributeFlipFlopAlternatesAndReadingInputStatusResetsIt) {
  outPort(0x3C0, 0x05);       // index 5
  outPort(0x3C0, 0x2F);       // data
  EXPECT_EQ(vga.attribute[5], 0x2F);
  outPort(0x3C0, 0x06);       // index again
  (void)inPort(0x3DA);        // back to expecting an index
  // Bit 5 of the attribute index is not part of the register number; it gives the palette back to
  // the display. The byte 0x27 therefore selects register 7 with the screen left on.
  outPort(0x3C0, 0x07 | 0x20);
  outPort(0x3C0, 0xFF);
  EXPECT_EQ(vga.attribute[7], 0x3F) << "palette registers keep 6 bits";
  EXPECT_EQ(vga.attribute[6], 0x06) << "untouched since the mode set";
  outPort(0x3C0, 0x20 | 0x07);
  EXPECT_EQ(inPort(0x3C1), 0x3F);
}

// Six bytes written after one index fill entries 250 and 251, and the write index then stands at
// 252. Components are cut to 6 bits: 0xFF becomes 0x3F and 0x40 becomes 0. Writing the index to
// 0x3C7 turns the DAC to reading, which reading that port reports as 3, and reads move on over the
// entries in the same way.
TEST_F(Machine, DacTakesThreeSixBitComponentsPerEntryAndMovesOn) {
  outPort(0x3C8, 250);
  for (uint8_t v : {0xFF, 0x40, 0x21, 1, 2, 3}) outPort(0x3C9, v);
  EXPECT_EQ(vga.dac[250][0], 0x3F);
  EXPECT_EQ(vga.dac[250][1], 0x00);
  EXPECT_EQ(vga.dac[250][2], 0x21);
  EXPECT_EQ(vga.dac[251][0], 1);
  EXPECT_EQ(vga.dac[251][2], 3);
  EXPECT_EQ(inPort(0x3C8), 252);
  outPort(0x3C7, 250);
  EXPECT_EQ(inPort(0x3C7), 3);
  const uint8_t expected[] = {0x3F, 0x00, 0x21, 1, 2, 3};
  for (uint8_t e : expected) EXPECT_EQ(inPort(0x3C9), e);
}

// Sets no mode itself: it checks the state that the fixture's reset leaves. Attribute registers 8
// to 15 hold 16 to 23, so colour 15 shows DAC entry 23 and colour 8 shows entry 16. That is why
// white and grey are looked up there and not at entries 15 and 8.
TEST_F(Machine, ModeThirteenHexLoadsTheSixteenColourDefaults) {
  for (int c = 0; c < 8; ++c) EXPECT_EQ(vga.attribute[c], c);
  for (int c = 8; c < 16; ++c) EXPECT_EQ(vga.attribute[c], c + 8);
  const uint8_t brown[3] = {0x2A, 0x15, 0x00}, white[3] = {0x3F, 0x3F, 0x3F}, grey[3] = {0x15, 0x15, 0x15};
  EXPECT_EQ(std::memcmp(vga.dac[6], brown, 3), 0);
  EXPECT_EQ(std::memcmp(vga.dac[16], grey, 3), 0);
  EXPECT_EQ(std::memcmp(vga.dac[23], white, 3), 0);
  EXPECT_EQ(vga.dac[1][2], 0x2A);
  EXPECT_EQ(vga.dac[17][2], 0x3F);
  EXPECT_EQ(vga.gcMode, 0);
  EXPECT_EQ(vga.mapMask, 0x0F);
  EXPECT_EQ(vga.bitMask, 0xFF);
  EXPECT_EQ(vga.colourDontCare, 0x0F);
  EXPECT_EQ(vga.enableSetReset, 0);
}

TEST_F(Machine, ModeThirteenLoadsTheTwoFiftySixColourDefaults) {
  biosSetVideoMode(0x13);
  struct Entry {
    int index;
    uint8_t rgb[3];
  };
  // Samples of the 256 entries. From 32 to 52, every fourth entry is a pure hue, going from blue
  // through magenta, red, yellow and green to cyan. The last entries, 248 to 255, are black at
  // both ends checked.
  const Entry entries[] = {{4, {0x2A, 0, 0}},          {15, {0x3F, 0x3F, 0x3F}}, {16, {0, 0, 0}},
                           {31, {0x3F, 0x3F, 0x3F}},   {32, {0, 0, 0x3F}},        {36, {0x3F, 0, 0x3F}},
                           {40, {0x3F, 0, 0}},         {44, {0x3F, 0x3F, 0}},     {48, {0, 0x3F, 0}},
                           {52, {0, 0x3F, 0x3F}},      {56, {0x1F, 0x1F, 0x3F}},  {104, {0, 0, 0x1C}},
                           {176, {0, 0, 0x10}},        {247, {0x0B, 0x0C, 0x10}}, {248, {0, 0, 0}},
                           {255, {0, 0, 0}}};
  for (const Entry& e : entries)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(vga.dac[e.index][c], e.rgb[c]) << e.index << " component " << c;
}

// Here the low byte alone is written, which makes the start address 0x0040 = 64, so a mode set
// that left the start address alone would be noticed.
TEST_F(Machine, ModeSetClearsMemoryAndTheStartAddress) {
  vga.planes[2][500] = 0x77;
  outPortWord(0x3D4, 0x400D);
  biosSetVideoMode(0x0D);
  EXPECT_EQ(vga.planes[2][500], 0);
  EXPECT_EQ(vgaStartAddress(), 0);
}

TEST_F(Machine, BiosAnswersForTheAdapter) {
  // Word 0x63 of the BIOS data area holds the port address of the CRTC.
  EXPECT_EQ(biosDataWord(0x63), 0x3D4);
  EXPECT_EQ(biosDisplayCombination(), 0x1A);
  // Passing true makes the machine an EGA. The display combination call is a VGA BIOS service, and
  // an EGA must not give the 0x1A answer by which programs recognise a VGA.
  resetMachineForTest(true);
  EXPECT_NE(biosDisplayCombination(), 0x1A);
  biosSetPaletteRegister(3, 0xFF);
  EXPECT_EQ(vga.attribute[3], 0x3F);
  biosSetPaletteRegister(16, 0x01);  // not a palette register: nothing changes
  EXPECT_EQ(vga.attribute[16], 0x01);
}

// --- Scan-out --------------------------------------------------------------------------------

uint32_t rgb8(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint32_t>(r) << 16 | g << 8 | b; }

// Follows pixels through the whole path: page start, plane bits, attribute register, DAC, then 6
// to 8 bits per component. The last step is v << 2 | v >> 4, which turns 63 into 255, 32 into 130
// and 1 into 4.
TEST_F(Machine, ScanOutShowsThePageAtTheStartThroughAttributeAndDac) {
  // Colour 9 shows DAC entry 17 on VGA; give it a colour of its own.
  outPort(0x3C8, 17);
  outPort(0x3C9, 63);
  outPort(0x3C9, 32);
  outPort(0x3C9, 1);
  setPlanarPixel(8000 + 40 * 5, 10, 9);
  setPlanarPixel(8000 + 40 * 199, 319, 6);
  // Same screen position on the page at offset 0, in another colour. If scan-out ignored the start
  // address, this pixel would show up as white.
  setPlanarPixel(40 * 5, 10, 15);  // page 0, not shown
  outPortWord(0x3D4, 0x1F0C);
  outPortWord(0x3D4, 0x400D);
  std::vector<uint32_t> picture(320 * 200);
  vgaScanOut(picture.data());
  EXPECT_EQ(picture[5 * 320 + 10], rgb8(255, 130, 4));
  EXPECT_EQ(picture[5 * 320 + 11], 0u);
  EXPECT_EQ(picture[199 * 320 + 319], rgb8(0xAA, 0x55, 0x00)) << "brown, DAC 6";
  EXPECT_EQ(picture[0], 0u);
}

// Pixel 319 lies in byte 39 of its line: 65528 + 39 = 65567, which is 31 after taking off 65536.
// The check on plane 0 confirms that the drawing helper wrapped to the same byte, so the picture
// check afterwards tests the scan-out alone.
TEST_F(Machine, ScanOutWrapsAtTheEndOfDisplayMemory) {
  outPortWord(0x3D4, 0xFF0C);
  outPortWord(0x3D4, 0xF8 << 8 | 0x0D);  // 65528: line 0 ends at offset 31 after the wrap
  setPlanarPixel(65528, 319, 15);
  EXPECT_EQ(vga.planes[0][31], 0x01);
  std::vector<uint32_t> picture(320 * 200);
  vgaScanOut(picture.data());
  EXPECT_EQ(picture[319], rgb8(255, 255, 255));
}

// rgb is the expected picture value as 0xRRGGBB, 8 bits for each component.
struct EgaCase {
  uint8_t value;
  uint32_t rgb;
};

std::ostream& operator<<(std::ostream& os, const EgaCase& c) { return os << "value " << int{c.value}; }

class EgaColours : public testing::TestWithParam<EgaCase> {};

// This suite does not use the Machine fixture, so it resets by hand: to an EGA at the start, and
// back to the default adapter at the end so later tests do not inherit the EGA.
TEST_P(EgaColours, FollowTheRgbRgbRule) {
  resetMachineForTest(true);
  biosSetPaletteRegister(4, GetParam().value);
  setPlanarPixel(0, 0, 4);
  std::vector<uint32_t> picture(320 * 200);
  vgaScanOut(picture.data());
  EXPECT_EQ(picture[0], GetParam().rgb) << std::hex << int{GetParam().value};
  resetMachineForTest();
}

// Bits 0, 1 and 2 add 0xAA to blue, green and red; bits 3, 4 and 5 add 0x55 to the same three. So
// 0x24 is full red, 0xFF0000, and 0x14 is red at 0xAA with green at 0x55, a brown. In 0xC1 the top
// two bits are ignored, which leaves plain blue.
INSTANTIATE_TEST_SUITE_P(Registers, EgaColours,
                         testing::Values(EgaCase{0x00, 0}, EgaCase{0x04, 0xAA0000}, EgaCase{0x02, 0x00AA00},
                                         EgaCase{0x01, 0x0000AA}, EgaCase{0x20, 0x550000}, EgaCase{0x10, 0x005500},
                                         EgaCase{0x08, 0x000055}, EgaCase{0x24, 0xFF0000}, EgaCase{0x07, 0xAAAAAA},
                                         EgaCase{0x38, 0x555555}, EgaCase{0x3F, 0xFFFFFF}, EgaCase{0x14, 0xAA5500},
                                         EgaCase{0xC1, 0x0000AA}), PrintedCaseName());

// DAC entry 0 is set to full white, so a scan-out that went through the DAC would show 0xFFFFFF
// where black is expected.
TEST_F(Machine, EgaAdapterIgnoresTheDac) {
  resetMachineForTest(true);
  outPort(0x3C8, 0);
  for (int i = 0; i < 3; ++i) outPort(0x3C9, 63);
  std::vector<uint32_t> picture(320 * 200);
  vgaScanOut(picture.data());
  EXPECT_EQ(picture[0], 0u);
}

// In this mode the byte is the DAC index, with no attribute register between. Entry 200 with
// components 10, 20 and 63 scans out as 40, 81 and 255. Offset 320 * 199 + 7 lies on the last
// line, so the line step of 320 bytes is checked too.
TEST_F(Machine, ModeThirteenScanOutIsTheLinearPictureThroughTheDac) {
  biosSetVideoMode(0x13);
  outPort(0x3C8, 200);
  outPort(0x3C9, 10);
  outPort(0x3C9, 20);
  outPort(0x3C9, 63);
  videoWrite(static_cast<uint16_t>(320 * 199 + 7), 200);
  videoWrite(1, 40);  // default red
  std::vector<uint32_t> picture(320 * 200);
  vgaScanOut(picture.data());
  EXPECT_EQ(picture[320 * 199 + 7], rgb8(40, 81, 255));
  EXPECT_EQ(picture[1], rgb8(255, 0, 0));
  EXPECT_EQ(picture[0], 0u);
}

// The drawing memo: put back only for the same key and the same state before, the colour tables
// (DAC, attribute controller) staying as they are now.
TEST_F(Machine, ADrawingIsPutBackForTheSameKeyAndStateWithTheColourTablesKept) {
  vgaSetMode(0x0D);
  // Whole copies of the VGA state serve as reference points: start is the state the drawing began
  // from, drawn the state it ended in. Each case below returns to start before it changes one
  // thing.
  const VgaState start = vga;
  const std::vector<uint8_t> key = {1, 2, 3};
  vgaBeginDrawing(key);
  // The changed map mask belongs to the drawing as well. Recalling must bring back 0x05, not just
  // the plane bytes, or the code that runs after the drawing would write to other planes than it
  // did the first time.
  setMapMask(0x05);
  for (uint16_t offset = 100; offset < 140; ++offset) videoWrite(offset, static_cast<uint8_t>(offset));
  vgaEndDrawing();
  const VgaState drawn = vga;
  // change alters the state before the recall, and recalled says whether the memo must still
  // apply. A changed DAC is allowed because it has no part in what is drawn; one differing plane
  // byte or register is enough to refuse.
  struct Case {
    const char* name;
    std::function<void(VgaState&)> change;
    std::vector<uint8_t> key;
    bool recalled;
  };
  for (const Case& c : std::vector<Case>{
           {"same", [](VgaState&) {}, key, true},
           {"other DAC", [](VgaState& v) { v.dac[7][1] = 33; }, key, true},
           {"other key", [](VgaState&) {}, {1, 2, 4}, false},
           {"other plane byte", [](VgaState& v) { v.planes[3][5] = 9; }, key, false},
           {"other map mask", [](VgaState& v) { v.mapMask = 0x03; }, key, false}}) {
    SCOPED_TRACE(c.name);
    vga = start;
    c.change(vga);
    // Taken after the change, so a refused recall can be shown to have altered nothing, and a
    // successful one to have kept the DAC as it stood at the call, including the 33 put into entry
    // 7.
    const VgaState before = vga;
    EXPECT_EQ(vgaRecallDrawing(c.key), c.recalled);
    if (!c.recalled) {
      EXPECT_EQ(std::memcmp(&vga, &before, sizeof vga), 0) << "nothing changed";
      continue;
    }
    EXPECT_EQ(std::memcmp(vga.planes, drawn.planes, sizeof vga.planes), 0);
    EXPECT_EQ(vga.mapMask, 0x05);
    EXPECT_EQ(std::memcmp(vga.dac, before.dac, sizeof vga.dac), 0) << "the DAC as it is now";
  }
}

// The picture starts filled with 1, so a scan-out that returned without writing would fail just
// like one that still showed the pixel.
TEST_F(Machine, TextModeShowsBlack) {
  setPlanarPixel(0, 0, 15);
  biosSetVideoMode(0x03);
  std::vector<uint32_t> picture(320 * 200, 1);
  vgaScanOut(picture.data());
  for (uint32_t p : picture) ASSERT_EQ(p, 0u);
}

// --- Interrupts ------------------------------------------------------------------------------

std::vector<int> runs;
// The handlers log into one list: 8 for the timer, 1000 plus the byte for the keyboard. The offset
// keeps a scan code of 8 from looking like a timer run.
void handler8() { runs.push_back(8); }
void handler9() { runs.push_back(1000 + inPort(0x60)); }
void flagProbe() { runs.push_back(interruptsEnabled() ? 1 : 0); }
// Raises its own interrupt while it is being handled. If delivery were immediate, this would
// recurse without end.
void raisesItself() {
  runs.push_back(8);
  raiseInterrupt(8);
}

// The flag is a plain on/off state and not a nesting count, so one enable undoes two disables.
// Requests do not add up either: two raises of interrupt 8 while disabled leave one pending
// request and hence one run.
TEST_F(Machine, EnableAlwaysEnablesHoweverOftenDisabled) {
  runs.clear();
  setInterruptVector(8, handler8);
  disableInterrupts();
  disableInterrupts();
  raiseInterrupt(8);
  raiseInterrupt(8);
  EXPECT_TRUE(runs.empty()) << "held while disabled";
  enableInterrupts();
  EXPECT_TRUE(interruptsEnabled());
  EXPECT_EQ(runs, std::vector<int>{8}) << "held requests run once on enable";
  raiseInterrupt(8);
  EXPECT_EQ(runs.size(), 2u) << "enabled: runs at once";
}

// The probe logs 0 because delivery clears the flag before it calls the handler. The handler does
// nothing to set it again, so finding it set afterwards shows that delivery restores it.
TEST_F(Machine, HandlersRunWithInterruptsDisabled) {
  runs.clear();
  setInterruptVector(8, flagProbe);
  raiseInterrupt(8);
  EXPECT_EQ(runs, std::vector<int>{0});
  EXPECT_TRUE(interruptsEnabled());
}

TEST_F(Machine, AnInterruptRaisedInItsHandlerWaitsForTheNextMoment) {
  runs.clear();
  setInterruptVector(8, raisesItself);
  raiseInterrupt(8);
  EXPECT_EQ(runs.size(), 1u) << "not again before the next moment";
  // The count is checked as at least 2, since a handler that raises itself again may be taken more
  // than once while time advances.
  machineYield();
  EXPECT_GE(runs.size(), 2u) << "the advance of time takes it";
  const size_t before = runs.size();
  // The self-raising handler is replaced before the pending request is drained; otherwise each
  // delivery would leave a new one. With handler8, one enable runs the last request and a second
  // enable finds nothing to do.
  setInterruptVector(8, handler8);
  enableInterrupts();
  EXPECT_EQ(runs.size(), before + 1) << "the last request runs once on enable";
  enableInterrupts();
  EXPECT_EQ(runs.size(), before + 1);
}

// The lookup gives back the BIOS routine rather than null when no vector is set, so a program can
// save the old vector and chain to it. Setting null brings the BIOS routine back.
TEST_F(Machine, NullVectorMeansTheBiosDefault) {
  EXPECT_EQ(getInterruptVector(8), biosTimerHandler);
  EXPECT_EQ(getInterruptVector(9), biosKeyboardHandler);
  setInterruptVector(9, handler9);
  EXPECT_EQ(getInterruptVector(9), handler9);
  setInterruptVector(9, nullptr);
  EXPECT_EQ(getInterruptVector(9), biosKeyboardHandler);
}

// Unlike the timer's single pending request, keyboard bytes queue up, and each has its own
// interrupt. Four bytes pushed with interrupts off give four handler runs on enable, and each
// reads its own byte from port 0x60. Merging them would break the E0-prefixed pairs.
TEST_F(Machine, KeyboardBytesEachRaiseAnInterruptInOrder) {
  runs.clear();
  setInterruptVector(9, handler9);
  disableInterrupts();
  for (uint8_t b : {0xE0, 0x4D, 0xE0, 0xCD}) keyboardControllerPush(b);
  machineYield();
  EXPECT_TRUE(runs.empty()) << "no delivery while interrupts are disabled";
  enableInterrupts();
  EXPECT_EQ(runs, (std::vector<int>{1000 + 0xE0, 1000 + 0x4D, 1000 + 0xE0, 1000 + 0xCD}));
  keyboardControllerPush(0x39);
  machineYield();
  EXPECT_EQ(runs.back(), 1000 + 0x39);
}

// --- The BIOS keyboard buffer ----------------------------------------------------------------

void pushKeys(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) keyboardControllerPush(b);
  machineYield();
}

// A key is the scan code in the high byte and the character in the low byte. 0x1E gives 0x1E61,
// 'a'; between shift down (0x2A) and up (0xAA), 0x30 gives 0x3042, 'B'; the arrow E0 48 gives
// 0x4800, with no character. Releases put nothing in the buffer, so thirteen bytes yield five
// keys.
TEST_F(Machine, BiosHandlerBuffersMakeCodesAsKeys) {
  EXPECT_FALSE(biosKeyWaiting());
  pushKeys({0x1E, 0x9E, 0x2A, 0x30, 0xB0, 0xAA, 0x1C, 0x9C, 0xE0, 0x48, 0xE0, 0xC8, 0x01});
  ASSERT_TRUE(biosKeyWaiting());
  EXPECT_TRUE(biosKeyWaiting()) << "testing leaves the key in the buffer";
  const uint16_t expected[] = {0x1E61, 0x3042, 0x1C0D, 0x4800, 0x011B};
  for (uint16_t key : expected) EXPECT_EQ(biosReadKey(), key);
  EXPECT_FALSE(biosKeyWaiting());
}

// The BIOS buffer is a ring of sixteen words in which one stays free to tell full from empty,
// hence fifteen keys. The order check shows that the newest keys are the ones dropped: the first
// fifteen codes pushed come out as pushed.
TEST_F(Machine, BiosBufferHoldsFifteenKeysAndDropsTheRest) {
  for (int i = 0; i < 20; ++i) keyboardControllerPush(static_cast<uint8_t>(0x10 + i % 10));
  machineYield();
  int keys = 0;
  while (biosKeyWaiting()) {
    EXPECT_EQ(biosReadKey() >> 8, 0x10 + keys % 10);
    ++keys;
  }
  EXPECT_EQ(keys, 15);
}

// No key is waiting, so the read itself has to move machine time on until the script's byte at
// retrace 3 arrives. Without that it would wait for ever, as time passes here only when something
// advances it.
TEST_F(Machine, BiosReadKeyWaitsForTheKeyboard) {
  sessionSetKeyScript({{3, 0x39}});
  EXPECT_EQ(biosReadKey(), 0x3920);
  EXPECT_EQ(retraceCount(), 3u);
}

// Runs machine time up to the timer's next tick, so that counting starts on a tick. (The timer
// model keeps its own clock monotonic, so after the test clock goes back to 0 its first tick may
// lie at the time an earlier test reached.)
void startOnATick() {
  const uint64_t tick = pitNextTickTime();
  // UINT64_MAX is not a time that can be reached, so advancing to it would not end. This assertion
  // leaves only the helper; the calling test runs on after the failure is recorded.
  ASSERT_NE(tick, UINT64_MAX);
  machineAdvanceTo(tick);
}

// Starting exactly on a tick makes the count exact: 18.2 ticks a second gives 18 whole ones in the
// next second, whereas a start between ticks could see 19. The cast to 16 bits keeps the
// difference right if the counter word passes 65535.
TEST_F(Machine, BiosTimerHandlerCountsTicks) {
  startOnATick();
  const uint16_t before = biosDataWord(0x6C);
  machineAdvanceTo(machineNow() + 1000000000ull);  // one second at the power-on rate of 18.2 ticks
  EXPECT_EQ(static_cast<uint16_t>(biosDataWord(0x6C) - before), 18);
}

// --- Clock, retraces and pacing --------------------------------------------------------------

TEST_F(Machine, RetraceNumbersAndTimesAgree) {
  for (uint32_t hz : {70u, 60u, 7u, 1000u}) {
    hostSettings.hz = hz;
    for (uint64_t n : {0ull, 1ull, 69ull, 70ull, 12345ull}) {
      machineResetClock();
      machineAdvanceTo(retraceTime(n));
      EXPECT_EQ(retraceCount(), n) << hz;
      if (retraceTime(n) > 0) {
        machineResetClock();
        machineAdvanceTo(retraceTime(n) - 1);
        EXPECT_EQ(retraceCount(), n - 1) << hz;
      }
    }
  }
  hostSettings.hz = 70;
  EXPECT_EQ(retraceTime(70), 1000000000ull);
}

// Machine time is in nanoseconds. A yield costs 1 ms, so the sums run 1,000,000, then 6,000,000
// after 5 ms more, then 6,007,000 after 7 microseconds.
TEST_F(Machine, YieldAndWaitsMoveTimeBy) {
  machineYield();
  EXPECT_EQ(machineNow(), 1000000ull);
  machineWaitMs(5);
  EXPECT_EQ(machineNow(), 6000000ull);
  machineSpendMicroseconds(7);
  EXPECT_EQ(machineNow(), 6007000ull);
}

// The poll of waitRetrace: bit clear, then set.
void pollForRetrace() {
  // The first loop leaves a retrace that is already running. Without it, a call made during the
  // retrace would return at once and count the same one twice. Neither loop hangs, because reading
  // the port moves machine time on.
  while (inPort(0x3DA) & 0x08) {
  }
  while ((inPort(0x3DA) & 0x08) == 0) {
  }
}

TEST_F(Machine, PollingInputStatusReachesEachRetrace) {
  for (uint64_t n = 1; n <= 5; ++n) {
    pollForRetrace();
    EXPECT_EQ(retraceCount(), n);
    EXPECT_LT(machineNow(), retraceTime(n) + (retraceTime(n + 1) - retraceTime(n)) / 2) << "early in the period";
  }
}

// The machine starts inside retrace 0, so the bit is set at time 0. Half a period later it is
// clear; that read still returns the clear bit, but it moves time to the edge, and so the
// following read sees the bit set.
TEST_F(Machine, InputStatusBitThreeIsTheRetrace) {
  EXPECT_TRUE(inVerticalRetrace());
  machineAdvanceTo(retraceTime(1) / 2);
  EXPECT_FALSE(inVerticalRetrace());
  EXPECT_EQ(inPort(0x3DA) & 0x08, 0);
  EXPECT_EQ(machineNow(), retraceTime(1)) << "the read moved time to the next edge";
  EXPECT_EQ(inPort(0x3DA) & 0x08, 0x08);
}

// Sends the start address as a game does, with both register writes inside one disabled stretch.
// For 8000 = 0x1F40 the words are 0x1F0C and 0x400D. The wait for the retrace that a shown page
// brings falls due at the enable at the end.
void showPageAt(uint16_t offset) {
  disableInterrupts();
  outPortWord(0x3D4, static_cast<uint16_t>((offset & 0xFF00) | 0x0C));
  outPortWord(0x3D4, static_cast<uint16_t>((offset & 0xFF) << 8 | 0x0D));
  enableInterrupts();
}

// The machine times at which the timer's handler ran.
std::vector<uint64_t> ticksSeen;
void recordTickSeen() { ticksSeen.push_back(machineNow()); }

// Control byte 0x36 picks timer channel 0 with the divisor sent low byte first, then high byte.
// Both writes go to the same port, so swapping them would load a different divisor.
void setTickDivisor(uint16_t divisor) {
  outPort(0x43, 0x36);
  outPort(0x40, static_cast<uint8_t>(divisor & 0xFF));
  outPort(0x40, static_cast<uint8_t>(divisor >> 8));
}

TEST_F(Machine, AfterAPageTheMachineRunsOnToTheNextRetraceWithTicksOnTime) {
  setInterruptVector(8, recordTickSeen);
  setTickDivisor(1193181 / 560);  // about eight ticks a retrace
  // Called twice because a new divisor takes hold at the end of the cycle already running: the
  // first tick ends the old cycle, and from the second the spacing is the new one.
  startOnATick();
  startOnATick();
  // Time is set a little past retrace 3, so the next one is 4. Showing a page there must end
  // exactly at retraceTime(4), and showing another while standing on retrace 4 must go on to 5,
  // not return at once.
  machineAdvanceTo(retraceTime(3) + 1000);
  ticksSeen.clear();
  const uint64_t firstTick = pitNextTickTime();
  showPageAt(8000);
  EXPECT_EQ(machineNow(), retraceTime(4)) << "the page is the picture from retrace 4 on";
  EXPECT_EQ(vgaStartAddress(), 8000);
  ASSERT_GE(ticksSeen.size(), 7u);
  // Tick i is due i * 2130 timer clocks after the first, with 2130 = 1193181 / 560 and 1193181
  // clocks a second. A wait that jumped straight to the retrace and then ran the held ticks would
  // log them all at nearly the same time.
  for (size_t i = 0; i < ticksSeen.size(); ++i)
    EXPECT_NEAR(static_cast<double>(ticksSeen[i]),
                static_cast<double>(firstTick) + 1e9 * static_cast<double>(i * (1193181 / 560)) / 1193181, 2.0)
        << "tick " << i << " runs at its own time, not at the end of the wait";
  showPageAt(0);
  EXPECT_EQ(machineNow(), retraceTime(5));
  machineAdvanceTo(retraceTime(7) + 5);
  showPageAt(8000);
  EXPECT_EQ(machineNow(), retraceTime(8));
  // A screen that waits for the retrace itself after its page still gets one page a retrace.
  pollForRetrace();
  // The count stays at 8: the poll is satisfied by the retrace that the page has just waited for.
  // Waiting for another would halve the frame rate of code that shows a page and then polls.
  EXPECT_EQ(retraceCount(), 8u);
}

// A page shown with interrupts off leaves its wait owed. The second page pays the first one's
// wait, up to retrace 3, with ticks still held back; enabling interrupts pays the second one's
// wait, up to retrace 4, and lets the ticks run. So two pages still take two retraces.
TEST_F(Machine, APageShownWithInterruptsLeftOffOwesItsWaitUntilTheyAreOn) {
  setInterruptVector(8, recordTickSeen);
  setTickDivisor(1193181 / 560);
  machineAdvanceTo(retraceTime(2) + 1000);
  ticksSeen.clear();
  disableInterrupts();
  outPortWord(0x3D4, 0x200C);
  outPortWord(0x3D4, 0x400D);
  EXPECT_EQ(machineNow(), retraceTime(2) + 1000) << "nothing waits while interrupts are off";
  outPortWord(0x3D4, 0x000C);
  outPortWord(0x3D4, 0x000D);
  EXPECT_EQ(machineNow(), retraceTime(3)) << "the next page first waits for the retrace";
  EXPECT_TRUE(ticksSeen.empty()) << "with interrupts held off as the game left them";
  enableInterrupts();
  EXPECT_EQ(machineNow(), retraceTime(4));
  EXPECT_FALSE(ticksSeen.empty());
  EXPECT_EQ(vgaStartAddress(), 0);
}

std::vector<uint64_t> tickTimes;
void recordTickTime() { tickTimes.push_back(machineNow()); }

TEST_F(Machine, TimerTicksFireAtTheChannelZeroRateBetweenRetraces) {
  setInterruptVector(8, recordTickTime);
  // Channel 0 at divisor 11932: about 100 ticks a second.
  outPort(0x43, 0x36);
  outPort(0x40, 11932 & 0xFF);
  outPort(0x40, 11932 >> 8);
  startOnATick();
  startOnATick();  // the new rate holds from the end of the cycle that was running
  tickTimes.clear();
  const uint64_t start = machineNow();
  const uint64_t firstRetrace = retraceCount();
  machineAdvanceTo(start + 1000000000ull);
  // Integer division gives 99, not 100: a hundred cycles of 11932 clocks are 1193200, a little
  // more than the 1193181 clocks in one second.
  EXPECT_EQ(tickTimes.size(), 1193181u / 11932u);
  for (size_t i = 0; i < tickTimes.size(); ++i) {
    // The run starts on a tick, so the first one logged is a whole cycle later, hence i + 1. The
    // product is taken before the division to keep the fraction of a nanosecond from building up
    // over the ticks.
    const uint64_t want = start + (i + 1) * 11932ull * 1000000000ull / 1193181ull;
    EXPECT_NEAR(static_cast<double>(tickTimes[i]), static_cast<double>(want), 2.0) << i;
  }
  EXPECT_EQ(retraceCount() - firstRetrace, 70u) << "retraces went on between the ticks";
}

std::vector<uint64_t> keyRetraces;
void recordKeyRetrace() {
  (void)inPort(0x60);
  keyRetraces.push_back(retraceCount());
}

// Two bytes listed for retrace 2 arrive as two interrupts in the same retrace, so the log shows 2
// twice. An event at retrace 0 must be delivered too, although the machine already stands there.
TEST_F(Machine, KeyScriptEventsArriveAtTheirRetrace) {
  keyRetraces.clear();
  setInterruptVector(9, recordKeyRetrace);
  sessionSetKeyScript({{0, 0x1C}, {2, 0xE0}, {2, 0x48}, {5, 0x9C}});
  machineAdvanceTo(retraceTime(10));
  EXPECT_EQ(keyRetraces, (std::vector<uint64_t>{0, 2, 2, 5}));
}

// A byte that falls due while interrupts are off is kept, not lost. It is due at retrace 1, time
// runs on to 4, and the handler logs 4, the retrace in which interrupts came back on.
TEST_F(Machine, KeyScriptEventsWaitForInterruptsToBeEnabled) {
  keyRetraces.clear();
  setInterruptVector(9, recordKeyRetrace);
  sessionSetKeyScript({{1, 0x39}});
  disableInterrupts();
  machineAdvanceTo(retraceTime(4));
  EXPECT_TRUE(keyRetraces.empty());
  enableInterrupts();
  EXPECT_EQ(keyRetraces, std::vector<uint64_t>{4});
}

// Writes to stderr because gtest's death test matches its pattern against the child's stderr.
// hostExit then ends the child with code 0, which the test also checks.
void stopHandler() {
  std::fprintf(stderr, "stopped at %llu\n", static_cast<unsigned long long>(retraceCount()));
  hostExit(0);
}

TEST_F(Machine, StopAtCallsTheShutdownHandlerAtThatRetrace) {
  // The block runs in a child process, so the handler and the stop setting do not touch the other
  // tests. Exit code 3 marks a run that went on past the stop.
  EXPECT_EXIT(
      {
        hostSetShutdownHandler(stopHandler);
        hostSettings.stopAt = 12;
        machineAdvanceTo(retraceTime(100));
        std::exit(3);
      },
      testing::ExitedWithCode(0), "stopped at 12");
}

// --- Front-ends ------------------------------------------------------------------------------

struct Listener : MachineFrontEnd {
  // Both listeners write to the same log, so it shows the order across front-ends as well as
  // within each one.
  explicit Listener(std::vector<std::string>& log, const char* name) : log_(log), name_(name) {}
  void retraceStarted(uint64_t n) override {
    log_.push_back(name_ + " retrace " + std::to_string(n));
    // Leaves from inside its own callback, while the machine is still going through its
    // subscribers. The machine has to stand this without skipping the next one.
    if (leaveAt == n) machineUnsubscribe(this);
  }
  void pumpInput() override { log_.push_back(name_ + " pump"); }
  void videoModeSet(uint8_t mode) override { log_.push_back(name_ + " mode " + std::to_string(mode)); }
  void pageShown(uint16_t start) override { log_.push_back(name_ + " page " + std::to_string(start)); }
  std::vector<std::string>& log_;
  std::string name_;
  // The largest value equals no retrace reached in a test, so by default a listener stays
  // subscribed.
  uint64_t leaveAt = UINT64_MAX;
};

TEST_F(Machine, FrontEndsHearTheCoreInOrderOnceEachUntilTheyLeave) {
  std::vector<std::string> log;
  Listener a(log, "a"), b(log, "b");
  machineSubscribe(&a);
  machineSubscribe(&b);
  machineSubscribe(&a);  // once is enough
  a.leaveAt = 2;
  machineAdvanceTo(retraceTime(1) + 1);
  biosSetVideoMode(0x13);
  machineAdvanceTo(retraceTime(2) + 1);
  showPageAt(8000);
  machineUnsubscribe(&b);
  machineAdvanceTo(retraceTime(5));
  // At each retrace every listener hears the start before any pumps input. a leaves during retrace
  // 2, so its start is logged but no pump follows, and b misses nothing. The wait after page 8000
  // brings retrace 3 for b. After b leaves, the run on to retrace 5 adds no line.
  EXPECT_EQ(log, (std::vector<std::string>{"a retrace 0", "b retrace 0", "a pump", "b pump", "a retrace 1",
                                           "b retrace 1", "a pump", "b pump", "a mode 19",
                                           "b mode 19", "a retrace 2", "b retrace 2", "b pump", "b page 8000",
                                           "b retrace 3", "b pump"}));
}

// --- Capture ---------------------------------------------------------------------------------

TEST_F(Machine, CaptureAtAListedRetraceIsTheScanOut) {
  EnteredTempDir dir;
  // Dots spread over the screen with colours from 0 to 15, so a shifted line, a swapped plane or a
  // wrong colour changes the picture.
  for (int x = 0; x < 320; x += 3) setPlanarPixel(static_cast<uint16_t>(40 * (x % 200)), x, static_cast<uint8_t>(x % 16));
  // The list is given out of order on purpose: retrace 2 must still be captured, though 4 stands
  // before it. The picture does not change during the run, so one scan-out at the end serves as
  // the expectation for both files.
  sessionSetCapture(dir.path(), {4, 2});
  machineAdvanceTo(retraceTime(6));
  std::vector<uint32_t> expected(320 * 200);
  vgaScanOut(expected.data());
  for (int n = 0; n <= 6; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%06d.png", n);
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    const bool exists = readPngFile(dir.path() + name, rgb, w, h);
    EXPECT_EQ(exists, n == 2 || n == 4) << name;
    if (!exists) continue;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(rgb, expected) << name;
  }
}

TEST_F(Machine, CaptureWithoutAListIsEveryRetraceAndShowsThePageShownThen) {
  EnteredTempDir dir;
  // An empty list means every retrace. The pixel lies on the page at 8000, which is shown just
  // after retrace 1, so picture 1 is still black there and picture 2, taken at the retrace that
  // page waits for, has the white pixel.
  sessionSetCapture(dir.path(), {});
  setPlanarPixel(8000, 0, 15);
  machineAdvanceTo(retraceTime(1) + 1);
  showPageAt(8000);
  machineAdvanceTo(retraceTime(2) + 1);
  std::vector<uint32_t> rgb;
  int w, h;
  ASSERT_TRUE(readPngFile(dir.path() + "/000001.png", rgb, w, h));
  EXPECT_EQ(rgb[0], 0u) << "page 0 was shown at retrace 1";
  ASSERT_TRUE(readPngFile(dir.path() + "/000002.png", rgb, w, h));
  EXPECT_EQ(rgb[0], 0xFFFFFFu) << "page 1 from retrace 2";
}

// --- Key scripts -----------------------------------------------------------------------------

TEST(KeyScript, ReadsEveryKindOfGoodLine) {
  const std::string text =
      "# a comment\n"
      "\n"
      "10 +enter\n"
      "  14\t-enter   # trailing comment\r\n"
      "20 +grey-left\n"
      "21 -grey-enter\n"
      "5 +0x2a\n"
      "5 -0X2A\n"
      "30 +esc\n30 +space\n30 +left\n30 +right\n30 +up\n30 +down\n"
      "31 -grey-right\n31 -grey-up\n31 -grey-down\n";
  std::vector<KeyEvent> events;
  std::vector<std::string> errors;
  ASSERT_TRUE(parseKeyScript(text, events, errors)) << (errors.empty() ? "" : errors[0]);
  // Events come out ordered by retrace, although the lines for 5 stand after those for 21, and
  // lines with the same retrace keep their order. A release is the press code with bit 7 set, so
  // 0x1C becomes 0x9C. A grey key gives two events, 0xE0 and then its code, while plain left is
  // 0x4B alone.
  const std::vector<std::pair<uint64_t, uint8_t>> expected = {
      {5, 0x2A},  {5, 0xAA},  {10, 0x1C}, {14, 0x9C}, {20, 0xE0}, {20, 0x4B}, {21, 0xE0}, {21, 0x9C},
      {30, 0x01}, {30, 0x39}, {30, 0x4B}, {30, 0x4D}, {30, 0x48}, {30, 0x50}, {31, 0xE0}, {31, 0xCD},
      {31, 0xE0}, {31, 0xC8}, {31, 0xE0}, {31, 0xD0}};
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[i].retrace, expected[i].first) << i;
    EXPECT_EQ(events[i].scanCode, expected[i].second) << i;
  }
}

struct BadLine {
  const char* line;
};

std::ostream& operator<<(std::ostream& os, const BadLine& c) { return os << c.line; }

class KeyScriptBadLines : public testing::TestWithParam<BadLine> {};

TEST_P(KeyScriptBadLines, AreReportedWithTheirLineNumber) {
  // The bad line is the third, after a good line and a comment, so the number in the message must
  // count comment lines too. The good line that follows must not bring an error of its own.
  const std::string text = std::string("1 +enter\n# fine\n") + GetParam().line + "\n2 -enter\n";
  std::vector<KeyEvent> events;
  std::vector<std::string> errors;
  EXPECT_FALSE(parseKeyScript(text, events, errors));
  ASSERT_EQ(errors.size(), 1u) << GetParam().line;
  EXPECT_EQ(errors[0].rfind("line 3:", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find(GetParam().line), std::string::npos) << errors[0];
}

// Most cases break one part of a line: a missing retrace or key, no sign, an unknown name or
// trailing text. 0x123 does not fit in a byte, and the last number is larger than 64 bits can
// hold, so it must be refused and not wrapped to some small retrace.
INSTANTIATE_TEST_SUITE_P(Lines, KeyScriptBadLines,
                         testing::Values(BadLine{"12"}, BadLine{"+enter"}, BadLine{"x +enter"}, BadLine{"-3 +enter"},
                                         BadLine{"12 enter"}, BadLine{"12 +"}, BadLine{"12 +return"},
                                         BadLine{"12 +0x"}, BadLine{"12 +0x123"}, BadLine{"12 +0xZZ"},
                                         BadLine{"12 +enter extra"}, BadLine{"12 *enter"},
                                         BadLine{"99999999999999999999 +esc"}), PrintedCaseName());

TEST(KeyScript, ReportsEveryBadLine) {
  std::vector<KeyEvent> events;
  std::vector<std::string> errors;
  EXPECT_FALSE(parseKeyScript("bad\n1 +esc\nworse\n", events, errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("line 1:", 0), 0u);
  EXPECT_EQ(errors[1].rfind("line 3:", 0), 0u);
}

// The list of messages has an upper bound, so a wrong file given as a script does not flood the
// screen: 20 named lines and one line for the remaining 100000 - 20 = 99980.
TEST(KeyScript, NamesTheFirstTwentyBadLinesAndCountsTheRest) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "bad line " + std::string(200, 'x') + "\n";
  std::vector<KeyEvent> events;
  std::vector<std::string> errors;
  EXPECT_FALSE(parseKeyScript(text, events, errors));
  ASSERT_EQ(errors.size(), 21u);
  EXPECT_EQ(errors[19].rfind("line 20:", 0), 0u);
  EXPECT_EQ(errors[20], "and 99980 more line(s) that cannot be read");
  EXPECT_LT(errors[0].size(), 300u) << "a long line is shown cut short";
}

// --- Settings --------------------------------------------------------------------------------

std::map<std::string, std::string> fakeEnvironment;
// Takes the place of getenv, so the tests do not depend on the real environment. An empty value
// counts as unset and gives null. The pointer refers to the map's own string and is good only
// until fakeEnvironment is assigned again.
const char* fakeLookup(const char* name) {
  auto it = fakeEnvironment.find(name);
  return it == fakeEnvironment.end() || it->second.empty() ? nullptr : it->second.c_str();
}

// The same HostSettings is read three times. No video brings the virtual clock with it unless
// TCGAME_CLOCK says otherwise, which the third reading shows with "real". For stopAt, -1 means no
// stop, as 0 is a valid retrace to stop at.
TEST(Settings, DefaultsAndTheClockFollowingTheVideo) {
  HostSettings s;
  std::vector<std::string> errors;
  fakeEnvironment = {};
  ASSERT_TRUE(readHostSettings(fakeLookup, s, errors));
  EXPECT_FALSE(s.headless);
  EXPECT_FALSE(s.virtualClock);
  EXPECT_EQ(s.hz, 70u);
  EXPECT_EQ(s.stopAt, -1);
  EXPECT_TRUE(s.builtinData);
  EXPECT_EQ(s.scale, 3);
  fakeEnvironment = {{"TCGAME_VIDEO", "none"}};
  ASSERT_TRUE(readHostSettings(fakeLookup, s, errors));
  EXPECT_TRUE(s.headless);
  EXPECT_TRUE(s.virtualClock);
  fakeEnvironment = {{"TCGAME_VIDEO", "none"}, {"TCGAME_CLOCK", "real"}, {"TCGAME_HZ", "60"},
                     {"TCGAME_ADAPTER", "ega"}, {"TCGAME_STOP_AT", "0"}, {"TCGAME_BUILTIN", "off"},
                     {"TCGAME_SCALE", "5"}, {"TCGAME_FULLSCREEN", "1"}, {"TCGAME_CAPTURE_AT", "1, 20,3"},
                     {"TCGAME_AUDIO", "wav:out.wav"}, {"TCGAME_FILTER", "smooth"}, {"TCGAME_ASPECT", "square"},
                     {"TCGAME_VSYNC", "0"}};
  ASSERT_TRUE(readHostSettings(fakeLookup, s, errors)) << errors[0];
  EXPECT_EQ(s.filter, "smooth");
  EXPECT_EQ(s.aspect, "square");
  EXPECT_FALSE(s.vsync);
  EXPECT_FALSE(s.virtualClock);
  EXPECT_EQ(s.hz, 60u);
  EXPECT_TRUE(s.egaAdapter);
  EXPECT_EQ(s.stopAt, 0);
  EXPECT_FALSE(s.builtinData);
  EXPECT_EQ(s.scale, 5);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.audio, "wav:out.wav");
  std::vector<uint64_t> list;
  ASSERT_TRUE(parseRetraceList(s.captureAt, list));
  // The list keeps the order it was written in and allows a blank after a comma.
  EXPECT_EQ(list, (std::vector<uint64_t>{1, 20, 3}));
}

struct BadSetting {
  const char* name;
  const char* value;
};

std::ostream& operator<<(std::ostream& os, const BadSetting& c) { return os << c.name << "=" << c.value; }

class BadSettings : public testing::TestWithParam<BadSetting> {};

// Exactly one message is expected: one bad value must not cause further complaints about settings
// that were left at their defaults.
TEST_P(BadSettings, AreNamedInTheMessage) {
  fakeEnvironment = {{GetParam().name, GetParam().value}};
  HostSettings s;
  std::vector<std::string> errors;
  EXPECT_FALSE(readHostSettings(fakeLookup, s, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(GetParam().name), std::string::npos) << errors[0];
}

// Numbers must be whole and in range: "70hz" has text after the digits, and scales 0 and 100 lie
// outside the limits. "wav:" lacks its file name and "1,,2" has an empty element.
INSTANTIATE_TEST_SUITE_P(
    Variables, BadSettings,
    testing::Values(BadSetting{"TCGAME_VIDEO", "sdl"}, BadSetting{"TCGAME_CLOCK", "fast"},
                    BadSetting{"TCGAME_HZ", "0"}, BadSetting{"TCGAME_HZ", "70hz"}, BadSetting{"TCGAME_HZ", "-5"},
                    BadSetting{"TCGAME_ADAPTER", "cga"}, BadSetting{"TCGAME_AUDIO", "wav:"},
                    BadSetting{"TCGAME_AUDIO", "speaker"}, BadSetting{"TCGAME_STOP_AT", "soon"},
                    BadSetting{"TCGAME_CAPTURE_AT", "1,,2"}, BadSetting{"TCGAME_CAPTURE_AT", "x"},
                    BadSetting{"TCGAME_BUILTIN", "yes"}, BadSetting{"TCGAME_SCALE", "0"},
                    BadSetting{"TCGAME_SCALE", "100"}, BadSetting{"TCGAME_FULLSCREEN", "true"},
                    BadSetting{"TCGAME_FILTER", "blur"}, BadSetting{"TCGAME_ASPECT", "16:9"},
                    BadSetting{"TCGAME_VSYNC", "on"}), PrintedCaseName());

// --- Files -----------------------------------------------------------------------------------

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each test runs in a fresh current directory, with XDG_DATA_HOME pointing inside it. This way a
// write of "best" that goes to the user data directory cannot touch the real one of whoever runs
// the tests.
class Files : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    const char* old = std::getenv("XDG_DATA_HOME");
    savedXdg_ = old != nullptr ? old : "";
    // Kept apart from the saved text because an unset variable and an empty one both give "", and
    // TearDown has to restore the right one of the two.
    hadXdg_ = old != nullptr;
    setenv("XDG_DATA_HOME", (dir_.path() + "/xdg").c_str(), 1);
  }
  void TearDown() override {
    if (hadXdg_) setenv("XDG_DATA_HOME", savedXdg_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    Machine::TearDown();
  }
  EnteredTempDir dir_;
  std::string savedXdg_;
  bool hadXdg_ = false;
};

TEST_F(Files, AreFoundWithoutRegardToCase) {
  dir_.write("MapL3", "map");
  std::vector<uint8_t> contents;
  ASSERT_TRUE(hostReadDataFile("mapl3", contents));
  EXPECT_EQ(text(contents), "map");
  ASSERT_TRUE(hostReadDataFile("MAPL3", contents));
  EXPECT_FALSE(hostReadDataFile("mapl4", contents));
}

// The files behind "sub/cfg" and "./cfg" really exist, so those refusals come from the name and
// not from a missing file. Writing keeps to the same rule.
TEST_F(Files, NamesCannotLeaveTheDirectory) {
  mkdir((dir_.path() + "/sub").c_str(), 0755);
  dir_.write("sub/cfg", "abc");
  dir_.write("cfg", "xyz");
  std::vector<uint8_t> contents;
  for (const char* name : {"sub/cfg", "../cfg", "..", "/etc/passwd", "", "./cfg"})
    EXPECT_FALSE(hostReadDataFile(name, contents)) << name;
  EXPECT_FALSE(hostWriteDataFile("sub/best", bytesOf("1")));
  EXPECT_FALSE(hostWriteDataFile("../best", bytesOf("1")));
}

// The order of the search: the current directory first, then the built-in set if the setting
// allows it. The name is put in upper case to show that the built-in lookup ignores case as well.
TEST_F(Files, TheBuiltInSetAnswersWhenTheDirectoryHasNoFile) {
  uint32_t count = 0;
  const BuiltinFile* files = builtinFiles(&count);
  if (count == 0) GTEST_SKIP() << "this build has no built-in data set";
  std::string upper = files[0].name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<uint8_t> contents;
  hostSettings.builtinData = false;
  EXPECT_FALSE(hostReadDataFile(upper, contents));
  hostSettings.builtinData = true;
  ASSERT_TRUE(hostReadDataFile(upper, contents));
  EXPECT_EQ(contents, std::vector<uint8_t>(files[0].data, files[0].data + files[0].size));
  dir_.write(files[0].name, "local");
  ASSERT_TRUE(hostReadDataFile(files[0].name, contents));
  EXPECT_EQ(text(contents), "local") << "the current directory comes first";
}

TEST_F(Files, BestGoesBesideADataSetElseIntoTheUserDataDirectory) {
  ASSERT_TRUE(hostWriteDataFile("best", bytesOf("first")));
  EXPECT_EQ(readText(dir_.path() + "/xdg/tcgame/best"), "first");
  std::vector<uint8_t> contents;
  ASSERT_TRUE(hostReadDataFile("best", contents));
  EXPECT_EQ(text(contents), "first");

  dir_.write("BLOCKS.SPR", "bank");
  EXPECT_FALSE(hostReadDataFile("best", contents)) << "now read from the current directory";
  ASSERT_TRUE(hostWriteDataFile("best", bytesOf("second")));
  EXPECT_EQ(readText(dir_.path() + "/best"), "second");
  EXPECT_EQ(readText(dir_.path() + "/xdg/tcgame/best"), "first");
  ASSERT_TRUE(hostReadDataFile("best", contents));
  EXPECT_EQ(text(contents), "second");
}

// Writing "best" beside "BEST" must not create a second file: on a case-sensitive file system a
// later read without regard to case would then have two to choose from.
TEST_F(Files, BestReplacesAFileOfTheNameInAnotherCase) {
  dir_.write("blocks.spr", "bank");
  dir_.write("BEST", "old");
  ASSERT_TRUE(hostWriteDataFile("best", bytesOf("new")));
  EXPECT_EQ(readText(dir_.path() + "/BEST"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/best"));
}

TEST_F(Files, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  dir_.write("blocks.spr", "bank");
  dir_.write("best", "the old best times..");
  // A file size limit below the new contents makes the write fail, whoever runs the test.
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards. Eight bytes are
  // fewer than the 20 to be written, which makes the write stop partway.
  small.rlim_cur = 8;
  // Going over the limit raises SIGXFSZ, which by default kills the process. With the signal
  // ignored, the write fails with an error instead, and that is the path under test. The limit is
  // put back before the checks, as gtest may need to write output of its own.
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = hostWriteDataFile("best", std::vector<uint8_t>(20, 0xAB));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);
  EXPECT_EQ(readText(dir_.path() + "/best"), "the old best times..");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) entries += e.is_regular_file();
  // The two entries are blocks.spr and best.
  EXPECT_EQ(entries, 2) << "no temporary file is left behind";
}

// The user data directory lies under "xdg", which is a plain file here, so the directory cannot be
// made. The write must report this and leave the file in its way alone.
TEST_F(Files, AnUnusableDataDirectoryFailsTheWrite) {
  dir_.write("xdg", "a file where the directory should be");
  EXPECT_FALSE(hostWriteDataFile("best", bytesOf("x")));
  EXPECT_EQ(readText(dir_.path() + "/xdg"), "a file where the directory should be");
}

// A file the size of a disk, with no blocks behind it.
void makeSparseFile(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Extending the file this way leaves a hole that reads as zeros, so several gigabytes take up
  // almost no disk space.
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// Each file is read up to the most its loader uses; one too big for any data file is refused
// with a message (and a "best" of that kind is then left alone) instead of filling the memory.
TEST_F(Files, ReadsAreBoundedAndAHugeFileIsTreatedAsDamaged) {
  constexpr off_t kHuge = 3ll << 30;
  // size is the file's real length and bytesRead how much of it must be handed back. Files within
  // reason are cut to what their loader needs: 100 bytes of "cfg" give 3, and 70000 of "back.vzk"
  // give 65535. "mapl2" comes back whole.
  struct Case {
    const char* name;
    off_t size;
    bool usable;
    size_t bytesRead;
  };
  dir_.write("blocks.spr", "bank");
  // "cfg" appears twice: the second entry truncates the huge file of the first and so shows that
  // the refusal hangs on the size and not on the name. The huge "best" is not touched again, and
  // the write after the loop relies on it still being there.
  for (const Case& c : {Case{"cfg", kHuge, false, 0}, Case{"mapl1", kHuge, false, 0}, Case{"best", kHuge, false, 0},
                        Case{"back.vzk", 70000, true, 65535}, Case{"cfg", 100, true, 3}, Case{"mapl2", 90000, true, 90000},
                        Case{"vantr.fnt", 5000, true, 2048}}) {
    SCOPED_TRACE(c.name);
    makeSparseFile(dir_.path() + "/" + c.name, c.size);
    std::vector<uint8_t> contents;
    uint64_t size = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(hostReadDataFile(c.name, contents, &size), c.usable);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.usable) {
      EXPECT_EQ(contents.size(), c.bytesRead);
      EXPECT_EQ(size, static_cast<uint64_t>(c.size)) << "the whole size is known to the loader";
    } else if (std::string(c.name) != "best") {
      EXPECT_NE(err.find("too big to be a data file"), std::string::npos) << err;
    }
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(hostWriteDataFile("best", bytesOf("new times")));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("left as it is"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat((dir_.path() + "/best").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kHuge) << "the huge \"best\" that could not be read is not replaced";
}

TEST_F(Files, DescriptionSaysWhichSetRuns) {
  hostSettings.builtinData = false;
  EXPECT_EQ(hostDataSetDescription(), "the data files of the current directory");
  uint32_t count = 0;
  const BuiltinFile* files = builtinFiles(&count);
  // At least two built-in files are needed, because the mixed case further down puts one of them
  // in the directory and expects the rest to come from the built-in set.
  if (count < 2) GTEST_SKIP() << "this build has no built-in data set";
  hostSettings.builtinData = true;
  EXPECT_EQ(hostDataSetDescription(), "the free data set built into the program");
  dir_.write(files[0].name, "x");
  EXPECT_NE(hostDataSetDescription().find("current directory"), std::string::npos);
  EXPECT_NE(hostDataSetDescription().find("built into the program"), std::string::npos);
}

// --- The program ------------------------------------------------------------------------------

TEST(Program, ABadKeyScriptLineStopsTheRunBeforeItStarts) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  writeBytes(dir + "/keys", bytesOf("1 +enter\n2 +jump\n"));
  const ProgramResult r = runProgram(TCGAME_BINARY, {},
                                     {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"},
                                      {"TCGAME_KEYS", dir + "/keys"}, {"TCGAME_STOP_AT", "5"}},
                                     dir);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("TCGAME_KEYS"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty() || r.out.find("tcgame:") == 0) << "the game did not start: " << r.out;
}

TEST(Program, AnInvalidSettingIsNamed) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  const ProgramResult r =
      runProgram(TCGAME_BINARY, {}, {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_HZ", "fast"}}, dir);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("TCGAME_HZ"), std::string::npos) << r.err;
}

// The stop retrace itself still counts: with a stop at 30, picture 30 is written and 31 is not.
// The game's shutdown writes "best" at its full 20 bytes even in so short a run.
TEST(Program, StopAtEndsAHeadlessRunWithCapturesAndBest) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  const ProgramResult r = runProgram(TCGAME_BINARY, {},
                                     {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_STOP_AT", "30"},
                                      {"TCGAME_CAPTURE", dir + "/shots"}, {"TCGAME_CAPTURE_AT", "0,30,31"}},
                                     dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/shots/000000.png"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/shots/000030.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/shots/000031.png"));
  EXPECT_EQ(readBytes(dir + "/best").size(), 20u);
  EXPECT_NE(r.err.find("tcgame: using"), std::string::npos) << r.err;
}

// "best" is never lost or replaced behind the player's back: one that could not be read stays as
// it is, a read-only one too, a symbolic link is written through to its target (whose mode is
// kept), and temporary files a killed run left are removed, unless a live writer still holds one.
TEST(Program, BestIsKeptSafe) {
  // Twenty bytes, the full length of a "best" file, so a case that finds it changed cannot put
  // that down to a short file being filled up.
  const std::string old = "abcdefghijklmnopqrst";
  // setUp prepares the directory before the run and check looks at it afterwards. message is the
  // text stderr must hold; with "" the run must not mention "best" at all.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> setUp;
    std::function<void(const std::string&)> check;
    const char* message;  // on stderr, or "" for none
  };
  const auto bytesAt = [](const std::string& path) {
    const std::vector<uint8_t> b = readBytes(path);
    return std::string(b.begin(), b.end());
  };
  // Uses lstat so that a symbolic link is seen as a link and not as its target. A missing file
  // gives mode 0.
  const auto modeOf = [](const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
  };
  int heldLock = -1;
  const std::vector<Case> cases = {
      {"unreadable",
       [&](const std::string& dir) {
         writeBytes(dir + "/best", bytesOf(old));
         chmod((dir + "/best").c_str(), 0);
       },
       [&](const std::string& dir) {
         // The mode is checked first, as the next line has to change it before the contents can be
         // read.
         EXPECT_EQ(modeOf(dir + "/best") & 07777, 0u);
         chmod((dir + "/best").c_str(), 0600);
         EXPECT_EQ(bytesAt(dir + "/best"), old);
       },
       "could not be read"},
      {"read-only",
       [&](const std::string& dir) {
         writeBytes(dir + "/best", bytesOf(old));
         chmod((dir + "/best").c_str(), 0444);
       },
       [&](const std::string& dir) {
         EXPECT_EQ(modeOf(dir + "/best") & 07777, 0444u);
         EXPECT_EQ(bytesAt(dir + "/best"), old);
       },
       "read-only"},
      {"symbolic link",
       [&](const std::string& dir) {
         mkdir((dir + "/times").c_str(), 0755);
         // Two bytes only, fewer than a full file. The game treats the rest as zero, so after the
         // run the target must hold 0x34, 0x12 and eighteen zeros, still with mode 0640.
         writeBytes(dir + "/times/mine", {0x34, 0x12});
         chmod((dir + "/times/mine").c_str(), 0640);
         ASSERT_EQ(symlink("times/mine", (dir + "/best").c_str()), 0);
       },
       [&](const std::string& dir) {
         EXPECT_TRUE(S_ISLNK(modeOf(dir + "/best"))) << "the link stays a link";
         std::vector<uint8_t> expected(20, 0);
         expected[0] = 0x34;
         expected[1] = 0x12;
         EXPECT_EQ(readBytes(dir + "/times/mine"), expected) << "the times are written to the link's target";
         EXPECT_EQ(modeOf(dir + "/times/mine") & 07777, 0640u);
       },
       ""},
      {"stale temporary files",
       [&](const std::string& dir) {
         // Three names: two with a six-character ending like those of temporary files, one of them
         // locked, and a third whose ending has seven characters. Only the unlocked one with the
         // right form may be removed.
         writeBytes(dir + "/.best.Ab12Cd", {1});
         writeBytes(dir + "/.best.live00", {2});
         writeBytes(dir + "/.best.notours", {3});
         // The lock belongs to this open descriptor, so the game, which opens the file for itself,
         // finds it taken for as long as the test keeps heldLock open.
         heldLock = open((dir + "/.best.live00").c_str(), O_RDONLY);
         flock(heldLock, LOCK_EX);
       },
       [&](const std::string& dir) {
         EXPECT_FALSE(std::filesystem::exists(dir + "/.best.Ab12Cd")) << "left by a killed run";
         EXPECT_TRUE(std::filesystem::exists(dir + "/.best.live00")) << "held by a run still writing";
         EXPECT_TRUE(std::filesystem::exists(dir + "/.best.notours"));
         EXPECT_EQ(readBytes(dir + "/best").size(), 20u);
         close(heldLock);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dirFolder;
    const std::string& dir = dirFolder.path();
    writeStartupFixture(dir);
    c.setUp(dir);
    const std::map<std::string, std::string> env = {
        {"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_STOP_AT", "30"}};
    ProgramResult r;
    if (geteuid() == 0 && std::string(c.name) == "unreadable") {
      // Root reads every file: the run is made as the user nobody, who cannot.
      if (access("/usr/bin/setpriv", X_OK) != 0) {
        std::cout << "skipped: no setpriv to run as another user than root\n";
        continue;
      }
      // The directory was made by the user running the test, so user 65534 needs write permission
      // on it to create the files of the run.
      chmod(dir.c_str(), 0777);
      r = runProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", TCGAME_BINARY}, env, dir);
    } else {
      r = runProgram(TCGAME_BINARY, {}, env, dir);
    }
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (c.message[0] != '\0') {
      const size_t at = r.err.find(c.message);
      EXPECT_NE(at, std::string::npos) << r.err;
      // Looks for "best" from the end of the message's line onwards, so a second line about the
      // same file counts as a failure.
      EXPECT_EQ(r.err.find("best", r.err.find('\n', at)), std::string::npos) << "one line: " << r.err;
    } else {
      EXPECT_EQ(r.err.find("best"), std::string::npos) << r.err;
    }
    c.check(dir);
  }
}

// An output of the run that cannot be written whole (here on a full file system) is said in one
// line naming its setting, and the run ends with exit code 1; nothing is lost silently.
TEST(Program, AnOutputOnAFullFileSystemFailsTheRun) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  const std::string full = dir + "/full";
  mkdir(full.c_str(), 0755);
  // Mounting needs privileges that an ordinary user lacks, so the test is skipped without them.
  // The small size makes the file system quick to fill.
  if (mount("tcgame-test", full.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  {
    // Fill it to the last block.
    const int fd = open((full + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    std::vector<uint8_t> block(4096, 0);
    // Whole blocks first, until one no longer fits, then single bytes to use up what is left.
    // After that not even a very short output can be stored.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
  }
  mkdir((full + "/shots").c_str(), 0755);
  writeStartupFixture(dir);
  // The key events and the run length of 700 retraces give the recording, the trace, the sound and
  // the picture at 650 something to write.
  writeBytes(dir + "/keys", bytesOf("300 +enter\n305 -enter\n"));
  struct Case {
    const char* variable;
    std::string value;
  };
  for (const Case& c : {Case{"TCGAME_RECORD", full + "/record"}, Case{"TCGAME_TRACE", full + "/trace"},
                        Case{"TCGAME_AUDIO", "wav:" + full + "/sound.wav"}, Case{"TCGAME_CAPTURE", full + "/shots"}}) {
    SCOPED_TRACE(c.variable);
    std::map<std::string, std::string> env = {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"},
                                              {"TCGAME_STOP_AT", "700"}, {"TCGAME_KEYS", dir + "/keys"},
                                              {"TCGAME_CAPTURE_AT", "650"}};
    // Replaces the "none" for audio in the case of the WAV file and adds a new variable in the
    // others, so each run has one output that must fail.
    env[c.variable] = c.value;
    const ProgramResult r = runProgram(TCGAME_BINARY, {}, env, dir);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // The message about sound says WAV and does not name its variable, so that is the word
    // searched for. The search after the first hit makes sure it is said once.
    const std::string name = std::string(c.variable) == "TCGAME_AUDIO" ? "WAV" : c.variable;
    const size_t at = r.err.find(name);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(name, at + 1), std::string::npos) << "said once: " << r.err;
  }
  // The lazy form detaches the mount even if something still uses it. It must come before the
  // temporary directory is cleaned up at the end of the test, since a mount point cannot be
  // removed.
  umount2(full.c_str(), MNT_DETACH);
}

// SIGTERM ends a run like TCGAME_STOP_AT: through the game's shutdown, "best" written, code 0.
TEST(Program, SigtermEndsTheRunThroughTheShutdown) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  int out[2];
  // The child's standard output goes through this pipe, which lets the test wait for the game to
  // be up before it sends the signal.
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    // Codes 90 and 91 tell a failed chdir from a failed exec. _exit leaves without running the
    // exit handlers or flushing the buffers copied from the test process.
    if (chdir(dir.c_str()) != 0) _exit(90);
    setenv("TCGAME_VIDEO", "none", 1);
    setenv("TCGAME_AUDIO", "none", 1);
    // On the real clock and without a stop retrace the game keeps running until the signal comes;
    // on the virtual clock it could rush ahead.
    setenv("TCGAME_CLOCK", "real", 1);
    unsetenv("TCGAME_STOP_AT");
    execl(TCGAME_BINARY, "tcgame", static_cast<char*>(nullptr));
    _exit(91);
  }
  // The parent's copy of the write end has to go, or its reads would never see the end of the
  // output once the child has finished.
  close(out[1]);
  // The game's first line comes once the host's signal handlers are in place.
  std::string seen;
  char c;
  while (seen.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) seen += c;
  EXPECT_EQ(seen, "WAIT A MONENT ...\n");
  kill(child, SIGTERM);
  // Reads on until the child closes its output, so the child cannot block on a full pipe while it
  // shuts down.
  while (read(out[0], &c, 1) == 1) {
  }
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A process killed by SIGTERM itself would not count as having exited; this is what separates a
  // handled signal from the default action.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readBytes(dir + "/best").size(), 20u);
}

// Runs in the child of a death test, so the environment and the started host do not reach the
// other tests. Code 5 marks a failed start and cannot be mistaken for the 0 that hostExit gives at
// the end.
[[noreturn]] void startAndRecord(const std::string& file) {
  setenv("TCGAME_VIDEO", "none", 1);
  setenv("TCGAME_AUDIO", "none", 1);
  setenv("TCGAME_RECORD", file.c_str(), 1);
  char name[] = "tcgame";
  char* argv[] = {name, nullptr};
  if (!hostStart(1, argv)) std::exit(5);
  const uint8_t keys[] = {0, 1, 16, 64};
  for (uint8_t k : keys) hostRecordKeyBits(k);
  hostExit(0);
}

TEST(Program, RecordWritesOneBytePerCall) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  // A plain TEST has no fixture to do this, and the child inherits the machine state as it stands
  // at the fork.
  resetMachineForTest();
  EXPECT_EXIT(startAndRecord(dir + "/rec"), testing::ExitedWithCode(0), "");
  EXPECT_EQ(readBytes(dir + "/rec"), (std::vector<uint8_t>{0, 1, 16, 64}));
}

}  // namespace

// --- The window (SDL's dummy video driver: no display needed) ----------------------------------

#include <SDL.h>

namespace {

std::vector<uint8_t> delivered;
// Logs the raw bytes as the game would read them, so the tests compare the whole sequence with its
// prefixes and releases.
void recordScanCode() { delivered.push_back(inPort(0x60)); }

class WindowInput : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    // Must be set before the window opens, because SDL picks its video driver when video starts. A
    // skip here still runs TearDown, so windowClose is also called when the open failed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    if (!windowOpen(1, false, error)) GTEST_SKIP() << "no SDL video: " << error;
    setInterruptVector(9, recordScanCode);
    delivered.clear();
  }
  void TearDown() override {
    windowClose();
    Machine::TearDown();
  }
  // Puts a key event in SDL's queue, where it stays until the window pumps events. Nothing reaches
  // the game before that, so a test can line up several keys and pump once.
  static void key(SDL_Scancode code, bool down, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  // Two steps: the window turns queued SDL events into keyboard controller bytes, then an
  // interrupt point lets the handler take them. It returns everything logged since `delivered` was
  // last cleared, not just the bytes of this call.
  static std::vector<uint8_t> pump() {
    windowPumpEvents();
    machineInterruptPoint();
    return delivered;
  }
};

// Arrows carry the prefix on press and release: up gives E0 48, then E0 C8. Keypad 4 sends E0 4B,
// the same as the left arrow, and both Enter keys send a plain 1C.
TEST_F(WindowInput, KeysBecomeSetOneScanCodes) {
  key(SDL_SCANCODE_ESCAPE, true);
  key(SDL_SCANCODE_ESCAPE, false);
  key(SDL_SCANCODE_SPACE, true);
  key(SDL_SCANCODE_UP, true);
  key(SDL_SCANCODE_UP, false);
  key(SDL_SCANCODE_KP_4, true);
  key(SDL_SCANCODE_KP_ENTER, true);
  key(SDL_SCANCODE_RETURN, true);
  key(SDL_SCANCODE_A, true);
  // The keypad's twins of the game keys send what the game keys send.
  EXPECT_EQ(pump(), (std::vector<uint8_t>{0x01, 0x81, 0x39, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0x4B, 0x1C, 0x1C, 0x1E}));
}

// The release with Alt must be swallowed as well as the press; a lone 0x9C would tell the game of
// a key it never saw go down.
TEST_F(WindowInput, AltEnterIsTheHostsAndTheGameSeesNoEnter) {
  key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  key(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(pump(), std::vector<uint8_t>{0x1C});
}

// Once the focus is gone, SDL reports no releases to this window, and the game would see the keys
// held for ever. The window makes the releases itself: 0xB9 for space, and E0 CB with its prefix
// for left.
TEST_F(WindowInput, LosingTheFocusReleasesHeldKeys) {
  key(SDL_SCANCODE_LEFT, true);
  key(SDL_SCANCODE_SPACE, true);
  pump();
  delivered.clear();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  EXPECT_EQ(pump(), (std::vector<uint8_t>{0x39 | 0x80, 0xE0, 0x4B | 0x80}));
}

TEST_F(WindowInput, F12WritesTheShownPictureAsTheNextFreeScreenshot) {
  EnteredTempDir dir;
  // Takes number 1, so the screenshot has to go to 0002 and leave this file as it is.
  dir.write("tcgame-0001.png", "taken");
  setPlanarPixel(0, 5, 12);
  machineAdvanceTo(retraceTime(1));  // presented at the retrace
  key(SDL_SCANCODE_F12, true);
  key(SDL_SCANCODE_F12, false);
  EXPECT_TRUE(pump().empty()) << "F12 is the host's";
  std::vector<uint32_t> shot, shown(320 * 200);
  int w, h;
  ASSERT_TRUE(readPngFile(dir.path() + "/tcgame-0002.png", shot, w, h));
  vgaScanOut(shown.data());
  EXPECT_EQ(shot, shown);
  EXPECT_EQ(readText(dir.path() + "/tcgame-0001.png"), "taken");
}

TEST_F(WindowInput, ControllerButtonsAndStickPressTheSevenKeys) {
  // The dummy window never has the focus; SDL passes controller input only to a focused window
  // unless told otherwise.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(device)) << SDL_GetError();
  // Attaching the device only queues an event; the window starts to listen to the controller when
  // it handles that event here.
  pump();  // the controller is added
  // A handle of the test's own, needed to set the virtual buttons and axes.
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr);
  // Applies one change, makes SDL notice it and returns only the bytes that this change caused,
  // since the log is cleared before the pump. An empty result therefore means the change sent
  // nothing.
  auto step = [&](auto change) {
    change();
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    delivered.clear();
    return pump();
  };
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1); }), std::vector<uint8_t>{0x39});
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0); }), std::vector<uint8_t>{0xB9});
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1); }),
            std::vector<uint8_t>{0x1C});
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_BACK, 1); }),
            std::vector<uint8_t>{0x01});
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1); }),
            (std::vector<uint8_t>{0xE0, 0x4B}));
  // Several inputs can hold one key. The key goes down with the first and comes up with the last,
  // so the game does not get a second press or an early release when the player moves from d-pad
  // to stick.
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -30000); }),
            std::vector<uint8_t>{}) << "left is already held by the d-pad";
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0); }),
            std::vector<uint8_t>{}) << "the stick still holds left";
  // Press and release have different thresholds: -30000 presses and 0 releases, while -12000 lies
  // between them and keeps the state as it was. A stick trembling around a single limit would
  // otherwise send a stream of presses and releases.
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -12000); }),
            std::vector<uint8_t>{}) << "between the thresholds nothing changes";
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0); }),
            (std::vector<uint8_t>{0xE0, 0xCB}));
  // A positive Y axis means down, so full deflection sends the down arrow, E0 50.
  EXPECT_EQ(step([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 32767); }),
            (std::vector<uint8_t>{0xE0, 0x50}));
  // The handle is closed before the virtual device behind it is taken away.
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(device);
}

}  // namespace
