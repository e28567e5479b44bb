// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the screens' tests.
#include "tests/support/screens_fixture.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "flow/trace.h"
#include "gfx/display.h"
#include "gfx/pictures.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "host/host.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "machine/bios.h"
#include "machine/interrupts.h"
#include "machine/ports.h"
#include "machine/vga.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/screens_data.h"

// Sets up the machine and data for the screens' tests, reads and fills display memory directly,
// and records the pages a screen shows while it runs. Interrupt 8 reaches the living ScreenWatch
// through activeWatch; a tick compares the game's page counts with the last total, copies the page
// if they moved, then runs the script, which can answer by changing keyBits. Tests look the copies
// up by screen and page number.
void resetScreensMachine() {
  resetMachineForTest();
  drawPage = 0;
}

// A line is 40 bytes of 8 pixels, the leftmost in bit 7: pixel (10, 2) is bit 5 of byte 81. The
// 16-bit offset wraps at 64 KB.
uint8_t pagePixel(uint16_t base, int x, int line) {
  const uint16_t offset = static_cast<uint16_t>(base + 40 * line + x / 8);
  const int bit = 7 - x % 8;
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((vga.planes[p][offset] >> bit) & 1) << p);
  return colour;
}

// The last line is included, and first greater than last fills nothing.
void fillLines(uint16_t base, int first, int last, uint8_t colour) {
  for (int line = first; line <= last; ++line)
    for (int c = 0; c < 40; ++c)
      for (int p = 0; p < 4; ++p)
        vga.planes[p][static_cast<uint16_t>(base + 40 * line + c)] = ((colour >> p) & 1) ? 0xFF : 0x00;
}


namespace {

// An interrupt handler takes no argument, so it finds its watch here. There is one slot, so only
// one watch may live at a time.
ScreenWatch* activeWatch = nullptr;

void watchHandler() {
  if (activeWatch != nullptr) activeWatch->tick();
}

// Channel 0 of the interval timer at about eight ticks a retrace.
void setTimerDivisor(uint16_t divisor) {
  // Selects channel 0, low byte then high byte, square wave; the two writes to port 40h must
  // follow in that order.
  outPort(0x43, 0x36);
  outPort(0x40, static_cast<uint8_t>(divisor & 0xFF));
  outPort(0x40, static_cast<uint8_t>(divisor >> 8));
}

}  // namespace

// The copy holds the four planes one after another, 8000 bytes each, so plane 1 of the top left
// pixel is byte 8000.
uint8_t ShownPage::colour(int x, int line) const {
  const int offset = 40 * line + x / 8;
  const int bit = 7 - x % 8;
  uint8_t c = 0;
  for (int p = 0; p < 4; ++p) c |= static_cast<uint8_t>(((planes[p * 8000 + offset] >> bit) & 1) << p);
  return c;
}

ScreenWatch::ScreenWatch(Script script) : script_(script) {
  // The counts at the start become the baseline, so pagesOf starts from 0 even if earlier tests
  // showed pages. This and activeWatch are set before the vector, so the first tick finds them
  // ready.
  std::memcpy(base_, shownPages, sizeof base_);
  for (uint32_t n : shownPages) seen_ += n;
  activeWatch = this;
  savedVector_ = getInterruptVector(8);
  setInterruptVector(8, watchHandler);
  // The timer's input clock divided by eight ticks a retrace: at 70 Hz, 1193181 / 560 gives 2130.
  setTimerDivisor(static_cast<uint16_t>(1193181 / (hostSettings.hz * 8)));
}

ScreenWatch::~ScreenWatch() {
  // The old handler returns before activeWatch is cleared, undoing the constructor's steps.
  setInterruptVector(8, savedVector_);
  setTimerDivisor(0);  // 65536: the rate the machine starts with
  activeWatch = nullptr;
}

int ScreenWatch::pagesOf(int screen) const { return static_cast<int>(shownPages[screen] - base_[screen]); }

// Copies 200 lines of 40 bytes from each plane, wrapping at 64 KB. Calling it by hand may add a
// second copy with the same number; page() then finds the first and last() the newest.
void ScreenWatch::snapshot() {
  ShownPage page;
  page.start = vgaStartAddress();
  page.screen = static_cast<int>(currentScreen);
  page.number = pagesOf(page.screen);
  page.planes.resize(4 * 8000);
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 8000; ++i) page.planes[p * 8000 + i] = vga.planes[p][static_cast<uint16_t>(page.start + i)];
  pages_.push_back(std::move(page));
}

// The pointer refers into pages_, so a later snapshot may invalidate it; the same holds for
// last().
const ShownPage* ScreenWatch::page(int screen, int number) const {
  for (const ShownPage& p : pages_)
    if (p.screen == screen && p.number == number) return &p;
  return nullptr;
}

const ShownPage* ScreenWatch::last(int screen) const {
  const ShownPage* found = nullptr;
  for (const ShownPage& p : pages_)
    if (p.screen == screen) found = &p;
  return found;
}

void ScreenWatch::tick() {
  ++ticks_;
  uint32_t total = 0;
  for (uint32_t n : shownPages) total += n;
  // Several pages shown between two ticks give one copy, of the latest. In another display mode
  // seen_ is left alone, so the change is picked up once mode 0Dh is back.
  if (total != seen_ && vga.mode == 0x0D) {
    seen_ = total;
    snapshot();
  }
  if (script_ != nullptr) script_(*this);
}

// Takes at most one step a tick, with mark as the state from 0 to 3; the watch must start with
// mark 0.
void openAndClosePause(ScreenWatch& w) {
  constexpr int kPause = static_cast<int>(Screen::kPause);
  if (w.mark == 0 && w.ticks() >= 3) {
    keyBits = 0;  // Enter released
    w.mark = 1;
  } else if (w.mark == 1 && w.pagesOf(kPause) >= 14) {
    keyBits = kKeySpace;
    w.mark = 2;
    // The press is held for 16 ticks, about two retraces, so that a frame can see it.
    w.markTick = w.ticks();
  } else if (w.mark == 2 && w.ticks() >= w.markTick + 16) {
    keyBits = 0;
    w.mark = 3;
  }
}

void loadScreensData(const EnteredTempDir& dir, uint8_t firstMission, uint8_t lastMission, uint8_t credits) {
  writeScreensDataSet(dir.path(), firstMission, lastMission, credits);
  // The buffers are allocated only when absent, so repeated calls in one process reuse them.
  if (pictureBuffer == nullptr) allocatePictureBuffer();
  if (fileBuffer == nullptr) allocateFileBuffer();
  loadFont();
  // The fixture font's glyphs are boxes: the first row of glyph 0 is full.
  if (!loadSpriteBank("blocks.spr", blocksBank) || !loadSpriteBank("ships.spr", shipsBank) || font.glyphs[0] != 0xFF)
    throw std::runtime_error("the screens' fixture data did not load");
}

// The reset comes first, as the data and settings belong to the fresh machine; dir must still be
// the current directory, since the banks are loaded by bare file name.
void startScreensMachine(const EnteredTempDir& dir) {
  resetScreensMachine();
  loadScreensData(dir);
  egaMode = false;
  keyBits = 0;
  soundValue = 1;
  applySoundValue();
}
