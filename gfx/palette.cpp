// SPDX-License-Identifier: GPL-2.0-or-later
// Palettes and fades. Mission and final palettes come from the "CMAP" chunk of a file (16 colours,
// 8-bit components made 6-bit); the title palette from "intro.dac" (256 colours). The fades move
// currentPalette one component step at a time and write it to the DAC entries that mode 0Dh shows
// (0..7 and 16..23). On the EGA path the DAC is never written and the fades do nothing.
#include "gfx/palette.h"

#include <cstring>

#include "gfx/display.h"
#include "gfx/pictures.h"
#include "machine/bios.h"
#include "machine/console.h"
#include "machine/interrupts.h"
#include "machine/ports.h"

uint8_t targetPalette[48];
uint8_t currentPalette[48];
uint16_t fadeStepCounter;

namespace {

constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr int kComponents = 48;
constexpr int kTitleColours = 256;
constexpr uint8_t kFadeInSteps = 120;
constexpr uint8_t kFadeOutSteps = 64;

// Colours 0..7 show DAC entries 0..7, colours 8..15 entries 16..23.
uint8_t dacEntryOfColour(int colour) { return static_cast<uint8_t>(colour < 8 ? colour : colour + 8); }

void writeCurrentPalette() {
  for (int colour = 0; colour < 16; ++colour)
    setDacColour(dacEntryOfColour(colour), currentPalette[3 * colour], currentPalette[3 * colour + 1],
                 currentPalette[3 * colour + 2]);
}

// One step towards black: every lit component falls by one every `length div target` steps.
// A target of 0 (or above length) would give no whole step count; such a component falls every
// step, so that the fade still ends in black.
void darkenStep(uint16_t length, uint16_t phase) {
  for (int i = 0; i < kComponents; ++i) {
    if (currentPalette[i] == 0) continue;
    uint16_t every = targetPalette[i] == 0 ? 1 : static_cast<uint16_t>(length / targetPalette[i]);
    if (every == 0) every = 1;
    if (phase % every == 0) --currentPalette[i];
  }
}

// One step up from black: a component below its target rises by one every `120 div target`
// steps. A component with target 0 cannot be reached by rising, so it is left alone.
void brightenStep(uint8_t phase) {
  for (int i = 0; i < kComponents; ++i) {
    if (currentPalette[i] == targetPalette[i] || targetPalette[i] == 0) continue;
    const uint8_t every = static_cast<uint8_t>(kFadeInSteps / targetPalette[i]);
    if (every != 0 && phase % every == 0) ++currentPalette[i];
  }
}

}  // namespace

void setEgaPaletteRegister(uint8_t reg, uint8_t value) {
  disableInterrupts();
  biosSetPaletteRegister(reg, value);
  enableInterrupts();
}

void setDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  if (egaMode) return;
  disableInterrupts();
  outPort(kDacWriteIndex, index);
  outPort(kDacData, red);
  outPort(kDacData, green);
  outPort(kDacData, blue);
  enableInterrupts();
}

void loadPalette(const std::string& fileName) {
  readFileBuffer(fileName);
  const int32_t tag = findTag("CMAP");
  if (tag == -1) stopForMissingChunk(fileName, "CMAP", false);
  for (int i = 0; i < kComponents; ++i) targetPalette[i] = static_cast<uint8_t>(fileByte(tag + 4 + i) >> 2);
}

// The converted palette stays in fileBuffer for the title's fades. Without a "CMAP" the search
// gives -1 and the 768 bytes from position 3 are taken, as the file format leaves it; a line on
// standard error names the file.
void loadTitlePalette() {
  readFileBuffer("intro.dac");
  const int32_t tag = findTag("CMAP");
  if (tag == -1) printErrorLine("tcgame: the file \"intro.dac\" has no \"CMAP\" chunk");
  const int32_t p = tag + 4;
  for (int32_t k = 0; k < 3 * kTitleColours; ++k)
    if (p + k >= 0 && p + k < fileBufferLength) fileBuffer[p + k] = static_cast<uint8_t>(fileBuffer[p + k] >> 2);
  for (int e = 0; e < kTitleColours; ++e)
    setDacColour(static_cast<uint8_t>(e), fileByte(p + 3 * e), fileByte(p + 3 * e + 1), fileByte(p + 3 * e + 2));
}

void blackPalette() {
  if (egaMode) return;
  std::memset(currentPalette, 0, sizeof currentPalette);
  writeCurrentPalette();
}

void fadeIn() {
  if (egaMode) return;
  uint8_t phase = 0;
  for (int step = 0; step < kFadeInSteps; ++step) {
    waitRetrace();
    writeCurrentPalette();
    brightenStep(phase);
    ++phase;
  }
}

void fadeOut() {
  if (egaMode) return;
  uint8_t phase = 0;
  for (int step = 0; step < kFadeOutSteps; ++step) {
    waitRetrace();
    writeCurrentPalette();
    darkenStep(kFadeOutSteps, phase);
    ++phase;
  }
}

void fadeOutStep(uint16_t length) {
  writeCurrentPalette();
  darkenStep(length, fadeStepCounter);
  ++fadeStepCounter;
}
