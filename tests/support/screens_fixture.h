// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the screens' tests: a planar page to draw on, pixel access to display memory, a
// temporary current directory with small data files, and counts of shown pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

// The test machine (headless, virtual time, BIOS vectors, mode 0Dh, built-in data off), drawPage 0.
void resetScreensMachine();

// The colour of pixel (x, line) of the page at display offset base, read straight from the planes.
uint8_t pagePixel(uint16_t base, int x, int line);
// Fills lines first..last of the page at base with one colour, straight into the planes.
void fillLines(uint16_t base, int first, int last, uint8_t colour);

// Watches the display from the timer interrupt: the interval timer is set to tick eight times a
// retrace and interrupt 8 runs the watch. Shown pages are counted exactly, per screen, by the
// game's own count (flow/trace.h); whenever the count has moved since the last tick the watch
// keeps a copy of the page the display now starts at, with its place in the count. A test's
// script may set keyBits (with the game's keyboard handler not installed, nothing else writes it)
// from what has been seen so far.
struct ShownPage {
  uint16_t start;
  int screen;   // Screen of flow/trace.h when the copy was taken
  int number;   // that screen's pages shown so far, this one included (1 = its first)
  std::vector<uint8_t> planes;  // 4 x 8000 bytes of the page
  uint8_t colour(int x, int line) const;
};

class ScreenWatch {
 public:
  using Script = void (*)(ScreenWatch& watch);
  explicit ScreenWatch(Script script = nullptr);
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // The copies kept; snapshot() adds one of what is shown now (say, after the screen returned).
  const std::vector<ShownPage>& pages() const { return pages_; }
  void snapshot();
  // The copy of a screen's page number n, or nullptr when no tick fell while it was shown.
  const ShownPage* page(int screen, int number) const;
  const ShownPage* last(int screen) const;
  // Pages of the screen shown since the watch started (exact).
  int pagesOf(int screen) const;
  int ticks() const { return ticks_; }
  // Called by the timer interrupt.
  void tick();
  // Free state for scripts.
  int mark = 0;
  int markTick = 0;

 private:
  Script script_;
  std::vector<ShownPage> pages_;
  uint32_t base_[8];
  uint32_t seen_ = 0;
  int ticks_ = 0;
  void (*savedVector_)();
};

// A ScreenWatch script for pauseScreen entered with Enter held: Enter is released at once, Space
// is pressed once the panel has been shown open for a few frames and released again, so the
// pause opens (9 frames), stays open a little and closes (9 frames).
void openAndClosePause(ScreenWatch& w);

// Writes the screens' data set into dir (the current directory) and loads the sprite banks, the
// font and the work buffers from it, as start-up does.
void loadScreensData(const EnteredTempDir& dir, uint8_t firstMission = 1, uint8_t lastMission = 10,
                     uint8_t credits = 3);
// A reset machine with the screens' data loaded, the VGA path, no key held and sound setting 1
// (effects on, music off), as the screens' tests start.
void startScreensMachine(const EnteredTempDir& dir);
