// SPDX-License-Identifier: GPL-2.0-or-later
// Palettes and fades: the DAC and EGA palette writes, palettes from "CMAP" chunks (16 and 256
// colours), the black palette, and the fades with their retrace counts and end states.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/pictures.h"
#include "machine/clock.h"
#include "machine/interrupts.h"
#include "machine/ports.h"
#include "tests/support/case_name.h"
#include "tests/support/gfx_fixture.h"
#include "tests/support/program_run.h"

namespace {

// A chunk file: some bytes, then "CMAP", its length and the colour bytes, then some more.
std::vector<uint8_t> cmapFile(const std::vector<uint8_t>& colours) {
  std::vector<uint8_t> file = bytesOf("FORMxxxxILBMBMHD");
  file.insert(file.end(), 20, 0x5A);
  const std::vector<uint8_t> tag = bytesOf("CMAP");
  file.insert(file.end(), tag.begin(), tag.end());
  const uint32_t n = static_cast<uint32_t>(colours.size());
  for (int s = 24; s >= 0; s -= 8) file.push_back(static_cast<uint8_t>(n >> s));
  file.insert(file.end(), colours.begin(), colours.end());
  file.insert(file.end(), {0xFC, 0xFD, 0xFE, 0xFF});
  return file;
}

// A spread of 6-bit values, with 63, 1, 0 and 32 among them.
void setTarget() {
  for (int i = 0; i < 48; ++i) targetPalette[i] = static_cast<uint8_t>((i * 29 + (i > 40 ? 63 : 0)) % 64);
  targetPalette[0] = 63;
  targetPalette[1] = 1;
  targetPalette[2] = 0;
  targetPalette[3] = 32;
}

// The DAC entry that shows colour k in mode 0Dh.
int dacEntry(int colour) { return colour < 8 ? colour : colour + 8; }

void expectDacShows(const uint8_t* palette, const char* what) {
  for (int k = 0; k < 16; ++k)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(vga.dac[dacEntry(k)][c], palette[3 * k + c]) << what << ": colour " << k << " component " << c;
}

class Palette : public testing::Test {
 protected:
  void SetUp() override {
    resetGfxMachine();
    std::memset(currentPalette, 0, sizeof currentPalette);
    std::memset(vga.dac, 0x2A, sizeof vga.dac);
  }
  EnteredTempDir dir_;
};

// The machine must show the vertical retrace on its input status register, or a fade would wait
// for ever; this fails at once instead.
bool machineShowsRetrace() {
  for (int i = 0; i < 1000; ++i) {
    if (inPort(0x3DA) & 0x08) return true;
    machineSpendMicroseconds(100);
  }
  return false;
}

struct DacCase {
  uint8_t value;
  uint8_t shown;
};

std::ostream& operator<<(std::ostream& os, const DacCase& c) { return os << "value " << int{c.value}; }

class DacValues : public Palette, public testing::WithParamInterface<DacCase> {};

TEST_P(DacValues, DacKeepsTheLowSixBits) {
  setDacColour(200, GetParam().value, GetParam().value, 7);
  EXPECT_EQ(vga.dac[200][0], GetParam().shown);
  EXPECT_EQ(vga.dac[200][1], GetParam().shown);
  EXPECT_EQ(vga.dac[200][2], 7);
  EXPECT_TRUE(interruptsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Components, DacValues,
                         testing::Values(DacCase{255, 63}, DacCase{63, 63}, DacCase{128, 0}, DacCase{3, 3},
                                         DacCase{0, 0}), PrintedCaseName());

TEST_F(Palette, EgaPathWritesNoDacEntry) {
  egaMode = true;
  setDacColour(3, 255, 255, 255);
  blackPalette();
  EXPECT_EQ(vga.dac[3][0], 0x2A);
  EXPECT_EQ(vga.dac[0][0], 0x2A);
}

TEST_F(Palette, EgaPaletteRegisterTakesSixBits) {
  setEgaPaletteRegister(5, 0xFF);
  setEgaPaletteRegister(15, 0x14);
  EXPECT_EQ(vga.attribute[5], 0x3F);
  EXPECT_EQ(vga.attribute[15], 0x14);
  EXPECT_TRUE(interruptsEnabled());
}

TEST_F(Palette, LoadPaletteConvertsExactly48Bytes) {
  std::vector<uint8_t> colours(60);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i * 5 + 1);
  colours[0] = 255;
  colours[1] = 128;
  colours[2] = 3;
  for (bool ega : {false, true}) {
    egaMode = ega;
    std::memset(targetPalette, 0x77, sizeof targetPalette);
    const std::vector<uint8_t> file = cmapFile(colours);
    dir_.write("mapl1", file);
    loadPalette("mapl1");
    EXPECT_EQ(targetPalette[0], 63);
    EXPECT_EQ(targetPalette[1], 32);
    EXPECT_EQ(targetPalette[2], 0);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(targetPalette[i], colours[i] >> 2) << i;
    EXPECT_EQ(std::vector<uint8_t>(fileBuffer, fileBuffer + fileBufferLength), file) << "fileBuffer keeps the file";
    EXPECT_EQ(vga.dac[0][0], 0x2A) << "loading does not show the palette";
  }
}

// A chunk cut short by the file's end: the missing components read as 0.
TEST_F(Palette, LoadPaletteFromAShortChunkReadsZerosPastTheFile) {
  std::vector<uint8_t> file = cmapFile(std::vector<uint8_t>(48, 200));
  file.erase(file.end() - 44, file.end());  // 8 colour bytes left
  dir_.write("cut", file);
  loadPalette("cut");
  for (int i = 0; i < 48; ++i) EXPECT_EQ(targetPalette[i], i < 8 ? 50 : 0) << i;
}

TEST_F(Palette, TitlePaletteConverts768BytesInPlaceAndSetsTheDac) {
  std::vector<uint8_t> colours(772);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i * 3 + 2);
  const std::vector<uint8_t> file = cmapFile(colours);
  dir_.write("intro.dac", file);
  loadTitlePalette();
  const int32_t p = findTag("CMAP") + 4;
  ASSERT_GT(p, 4);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(fileBuffer[p + i], colours[i] >> 2) << i;
  for (int i = 768; i < 772; ++i) EXPECT_EQ(fileBuffer[p + i], colours[i]) << "byte " << i << " is not converted";
  for (int e = 0; e < 256; ++e)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(vga.dac[e][c], colours[3 * e + c] >> 2) << e << "/" << c;
}

TEST_F(Palette, MissingColourMapStopsWithOneLineNamingTheFileAndCodeOne) {
  dir_.write("mapl4", bytesOf("FORMxxxxILBMBODY...."));
  const std::string out = dir_.path() + "/stdout.txt";
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::abort();
        loadPalette("mapl4");
      },
      testing::ExitedWithCode(1), "^tcgame: the file \"mapl4\" has no \"CMAP\" chunk\n$");
  EXPECT_TRUE(readLines(out).empty()) << "nothing on standard output";
}

TEST_F(Palette, BlackPaletteClearsTheShownEntriesOnly) {
  std::memset(currentPalette, 33, sizeof currentPalette);
  blackPalette();
  for (int e = 0; e < 256; ++e)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(vga.dac[e][c], (e < 8 || (e >= 16 && e < 24)) ? 0 : 0x2A) << e;
  for (uint8_t v : currentPalette) EXPECT_EQ(v, 0);
}

TEST_F(Palette, FadeInTakes120RetracesAndEndsOnTheTarget) {
  ASSERT_TRUE(machineShowsRetrace()) << "the input status register never shows the vertical retrace";
  setTarget();
  blackPalette();
  const uint64_t start = retraceCount();
  fadeIn();
  EXPECT_EQ(retraceCount() - start, 120u);
  EXPECT_EQ(std::vector<uint8_t>(currentPalette, currentPalette + 48),
            std::vector<uint8_t>(targetPalette, targetPalette + 48));
  expectDacShows(targetPalette, "last write of the fade");
}

TEST_F(Palette, FadeOutTakes64RetracesAndEndsBlack) {
  ASSERT_TRUE(machineShowsRetrace()) << "the input status register never shows the vertical retrace";
  setTarget();
  std::memcpy(currentPalette, targetPalette, 48);
  const uint64_t start = retraceCount();
  fadeOut();
  EXPECT_EQ(retraceCount() - start, 64u);
  const uint8_t black[48] = {};
  for (uint8_t v : currentPalette) EXPECT_EQ(v, 0);
  expectDacShows(black, "last write of the fade");
}

TEST_F(Palette, EgaFadesReturnAtOnce) {
  egaMode = true;
  setTarget();
  const uint64_t start = machineNow();
  fadeIn();
  fadeOut();
  blackPalette();
  EXPECT_EQ(machineNow(), start) << "no retrace waited for";
  for (uint8_t v : currentPalette) EXPECT_EQ(v, 0);
  EXPECT_EQ(vga.dac[1][0], 0x2A);
}

class FadeOutStep : public Palette, public testing::WithParamInterface<uint16_t> {};

// 81 calls of length 70 bring every component from its target to 0, whatever the counter held;
// each call shows the state the previous call left.
TEST_P(FadeOutStep, EightyOneStepsOfLength70EndBlack) {
  setTarget();
  std::memcpy(currentPalette, targetPalette, 48);
  fadeStepCounter = GetParam();
  fadeOutStep(70);
  expectDacShows(targetPalette, "first step");
  for (int i = 1; i < 81; ++i) fadeOutStep(70);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(currentPalette[i], 0) << i;
  EXPECT_EQ(fadeStepCounter, static_cast<uint16_t>(GetParam() + 81));
}

INSTANTIATE_TEST_SUITE_P(Counters, FadeOutStep, testing::Values(0, 1, 69, 70, 1000, 65500, 65535),
                         [](const testing::TestParamInfo<uint16_t>& info) { return "At" + std::to_string(info.param); });

// Palettes the fades were not made for still fade without a division by zero: a lit component
// whose target is 0, or a step length below a target, falls every step; a target of 0 is never
// reached by rising.
TEST_F(Palette, FadesOfUnexpectedPalettesStaySound) {
  ASSERT_TRUE(machineShowsRetrace()) << "the input status register never shows the vertical retrace";
  std::memset(targetPalette, 0, sizeof targetPalette);
  targetPalette[4] = 63;
  std::memset(currentPalette, 40, sizeof currentPalette);
  fadeOut();
  for (uint8_t v : currentPalette) EXPECT_EQ(v, 0);
  std::memset(currentPalette, 20, sizeof currentPalette);
  fadeStepCounter = 3;
  for (int i = 0; i < 20; ++i) fadeOutStep(10);
  for (uint8_t v : currentPalette) EXPECT_EQ(v, 0);
  std::memset(currentPalette, 5, sizeof currentPalette);
  fadeIn();
  EXPECT_EQ(currentPalette[0], 5) << "target 0: left alone";
}

}  // namespace
