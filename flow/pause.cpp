// SPDX-License-Identifier: GPL-2.0-or-later
// The pause screen. While it is open nothing of the world advances: only the map window and the
// stars are drawn behind the panel. The only lasting change is the sound setting.
#include "flow/pause.h"

#include <string>

#include "dos/system.h"
#include "flow/run_state.h"
#include "flow/trace.h"
#include "gfx/display.h"
#include "gfx/text.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "machine/vga.h"
#include "world/stars.h"
#include "world/state.h"

namespace {

constexpr uint8_t kCloseKeys = kKeySpace | kKeyEnter | kKeyEsc;
constexpr uint8_t kMaxSoundValue = 3;

// Graphics controller registers used by the box.
constexpr uint8_t kSetReset = 0;
constexpr uint8_t kEnableSetReset = 1;
constexpr uint8_t kBitMask = 8;

bool closeKeyHeld() { return (keyBits & kCloseKeys) != 0; }

// One byte of the box: the pixels of pixelMask take colour in all four planes. The read loads the
// latches, so the pixels outside the mask keep what the page held.
void setPixels(uint16_t offset, uint8_t pixelMask, uint8_t colour) {
  if (pixelMask == 0) return;
  setGraphicsRegister(kSetReset, colour);
  setGraphicsRegister(kBitMask, pixelMask);
  (void)videoRead(offset);
  videoWrite(offset, 0xFF);
}

void drawBoxLine(uint16_t lineOffset, uint8_t column, uint8_t width, uint8_t edgeColour, uint8_t lineColour) {
  const int last = column + width;
  for (int c = column; c <= last; ++c) {
    uint8_t edge = 0;
    if (c == column) edge |= 0x80;  // the box's leftmost pixel
    if (c == last) edge |= 0x01;    // its rightmost pixel
    const uint16_t offset = static_cast<uint16_t>(lineOffset + c);
    setPixels(offset, static_cast<uint8_t>(~edge), lineColour);
    setPixels(offset, edge, edgeColour);
  }
}

// One frame of the opening or closing panel: the shadow 8 lines below the panel.
void drawGrowingPanel(uint8_t a, uint8_t b) {
  drawPage = static_cast<uint16_t>(kPageBytes - drawPage);
  copyPlayWindow(scrollOffset);
  drawStars();
  const uint8_t width = static_cast<uint8_t>(2 * (20 - a));
  drawPanelBox(a, static_cast<int16_t>(78 - b), width, static_cast<int16_t>(78 + b), 0, 0);
  drawPanelBox(a, static_cast<int16_t>(70 - b), width, static_cast<int16_t>(70 + b), 7, 6);
}

void openPanel() {
  uint8_t a = 19;
  uint8_t b = 2;
  do {
    drawGrowingPanel(a, b);
    if (b < 30) b = static_cast<uint8_t>(b + 4);
    playEffect(static_cast<uint16_t>((20 - a) * 100));
    --a;
    showPage(drawPage);
  } while (a != 10);
}

void closePanel() {
  uint8_t a = 10;
  uint8_t b = 28;
  do {
    drawGrowingPanel(a, b);
    if (b > 0) b = static_cast<uint8_t>(b - 4);
    playEffect(static_cast<uint16_t>((20 - a) * 100));
    ++a;
    showPage(drawPage);
  } while (a != 19);
}

void drawPanelTexts() {
  drawShadowText("GAME PAUSED", 120, 32, 0, 14);
  drawShadowText("TIME REMAIN:  " + std::to_string(missionTime), 90, 45, 0, 7);
  drawShadowText("TOTAL TIME:   " + std::to_string(totalTime), 90, 55, 0, 7);
  drawShadowText("CREDITS:  " + std::to_string(credits), 90, 65, 0, 7);
  drawShadowText("SOUND VALUE:    " + std::to_string(soundValue), 90, 80, 0, 7);
  drawShadowText("CHANGE VALUE { & }", 88, 90, 0, 14);
}

// Left and Right change the setting by one step a press (both held cancel out); the new value
// shows on the next frame.
void changeSoundValue() {
  if ((keyBits & kKeyLeft) && soundValue > 0) --soundValue;
  if ((keyBits & kKeyRight) && soundValue < kMaxSoundValue) ++soundValue;
  if (keyBits != 0) {
    while (keyBits != 0 && !closeKeyHeld()) idle();
  }
}

void openPanelFrames() {
  do {
    runStateMoment(ResumePoint::kPauseFrame);
    drawPage = static_cast<uint16_t>(kPageBytes - drawPage);
    copyPlayWindow(scrollOffset);
    drawStars();
    drawPanelBox(11, 38, 20, 118, 0, 0);
    drawPanelBox(10, 30, 20, 110, 7, 6);
    drawPanelTexts();
    changeSoundValue();
    showPage(drawPage);
  } while (!closeKeyHeld());
}

void waitForNoKey() {
  while (keyBits != 0) idle();
}

}  // namespace

void drawPanelBox(uint8_t column, int16_t top, uint8_t width, int16_t bottom, uint8_t edgeColour,
                  uint8_t fillColour) {
  setGraphicsRegister(kEnableSetReset, 0x0F);
  for (int line = top; line <= bottom; ++line) {
    const uint8_t lineColour = (line == top || line == bottom) ? edgeColour : fillColour;
    const uint16_t lineOffset = static_cast<uint16_t>(drawPage + kLineBytes * line);
    drawBoxLine(lineOffset, column, width, edgeColour, lineColour);
  }
  setGraphicsRegister(kBitMask, 0xFF);
  setGraphicsRegister(kEnableSetReset, 0x00);
}

void pauseScreen() {
  currentScreen = Screen::kPause;
  tuneSelect = 3;
  effectsOn = 1;
  waitForNoKey();  // Enter released
  openPanel();
  resumePauseScreen();
}

void resumePauseScreen() {
  openPanelFrames();
  waitForNoKey();
  closePanel();
  tuneSelect = 2;
  applySoundValue();
}
