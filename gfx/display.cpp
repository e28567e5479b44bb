// SPDX-License-Identifier: GPL-2.0-or-later
// Display memory, modes and pages over the VGA model: page flips by the CRTC start address,
// latch copies of the play window and set/reset clears.
#include "gfx/display.h"

#include "machine/bios.h"
#include "machine/interrupts.h"
#include "machine/ports.h"
#include "machine/vga.h"
#include "machine/vga_bulk.h"

uint16_t drawPage;
uint16_t scrollOffset;
bool egaMode;

namespace {

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kInputStatusOffset = 6;
constexpr uint8_t kVerticalRetraceBit = 0x08;

uint16_t crtcPort() { return biosDataWord(0x63); }

void fillArea(uint16_t offset, uint16_t bytes) {
  setGraphicsRegister(0, 0x00);     // set/reset value: colour 0
  setGraphicsRegister(1, 0x0F);     // set/reset for all four planes
  videoFillRun(offset, 0, bytes);
  setGraphicsRegister(1, 0x00);
}

}  // namespace

void setGraphicsRegister(uint8_t index, uint8_t value) {
  outPortWord(kGraphicsIndex, static_cast<uint16_t>(value << 8 | index));
}

void setMapMask(uint8_t planes) { outPortWord(kSequencerIndex, static_cast<uint16_t>(planes << 8 | 0x02)); }

void setVideoMode(uint8_t mode) { biosSetVideoMode(mode); }

// Interrupts are off for the two CRTC writes only. Once they are on again the machine runs on to
// the next retrace, the first from which this page is the picture (machine/clock.h).
void showPage(uint16_t offset) {
  const uint16_t port = crtcPort();
  disableInterrupts();
  outPortWord(port, static_cast<uint16_t>((offset & 0xFF00) | 0x0C));
  outPortWord(port, static_cast<uint16_t>((offset & 0x00FF) << 8 | 0x0D));
  enableInterrupts();
}

void copyPlayWindow(uint16_t source) {
  setMapMask(0x0F);
  setGraphicsRegister(5, 0x01);  // write mode 1: each write stores the four latches
  // 6000 single-byte reads and writes in ascending order, done in one piece.
  videoCopyThroughLatches(source, drawPage, kPlayWindowBytes);
  setGraphicsRegister(5, 0x00);
}

void clearPlayArea(uint16_t offset) { fillArea(offset, kPlayWindowBytes); }

void clearMapArea() { fillArea(kOffscreenOffset, 48000); }

void waitRetrace() {
  const uint16_t status = static_cast<uint16_t>(crtcPort() + kInputStatusOffset);
  while (inPort(status) & kVerticalRetraceBit) {
  }
  while ((inPort(status) & kVerticalRetraceBit) == 0) {
  }
}
