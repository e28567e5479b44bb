// SPDX-License-Identifier: GPL-2.0-or-later
// The title sequence and the demo game.
#include "flow/title.h"

#include <string>

#include "dos/system.h"
#include "flow/interludes.h"
#include "flow/startup.h"
#include "flow/trace.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/pictures.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "machine/bios.h"
#include "machine/vga.h"
#include "machine/vga_bulk.h"
#include "world/bonuses.h"
#include "world/enemies.h"
#include "world/enemy_shots.h"
#include "world/explosions.h"
#include "world/map.h"
#include "world/player.h"
#include "world/spawning.h"
#include "world/stars.h"
#include "world/state.h"

// Register 7 is written FFh; the register keeps its low six bits (bright white).
const uint8_t egaTitlePalette[16] = {0x00, 0x00, 0x38, 0x3C, 0x38, 0x39, 0x03, 0xFF,
                                     0x3B, 0x01, 0x00, 0x00, 0x38, 0x04, 0x3E, 0x04};

namespace {

constexpr uint8_t kMode256 = 0x13;
constexpr uint8_t kModePlanar = 0x0D;
constexpr uint16_t kLinePixels = 320;
constexpr int kTitleLines = 200;
constexpr int kKeyWaitLimit = 3000;  // the wait ends once the counter has passed it: 3001 waits of 3 ms
constexpr uint16_t kTitleScroll = 57000;
constexpr uint8_t kMissions = 10;
// What a game starts with when "cfg" is missing or short.
constexpr uint8_t kDefaultMission = 1;
constexpr uint8_t kDefaultLastMission = 10;
constexpr uint8_t kDefaultCredits = 3;

void copyPictureLine(int pictureLine, int screenLine) {
  const uint8_t* source = pictureBuffer + kLinePixels * pictureLine;
  const uint16_t base = static_cast<uint16_t>(kLinePixels * screenLine);
  videoWriteRun(base, source, kLinePixels);
}

void fillScreenLine(int screenLine) {
  const uint16_t base = static_cast<uint16_t>(kLinePixels * screenLine);
  videoFillRun(base, 0, kLinePixels);
}

// One step of the reveal: the picture lines that are multiples of i, spread downwards; the line
// the gaps end at is blanked. The last step (i = 1) draws the whole picture and blanks line 0.
void revealStep(int i) {
  int skip = 0;
  for (int j = 201 - i; j >= 0; --j) {
    if (j % i == 0) {
      if (j < kTitleLines && j + skip < kTitleLines) copyPictureLine(j, j + skip);
    } else {
      ++skip;
    }
  }
  if (skip < kTitleLines) fillScreenLine(skip);
}

// The reveal is paced one step per vertical retrace, so that it is seen on any machine.
void showVgaTitle() {
  unpackTitlePicture();
  setVideoMode(kMode256);
  loadTitlePalette();
  for (int i = kTitleLines; i >= 1; --i) {
    revealStep(i);
    waitRetrace();
  }
}

void showEgaTitle() {
  setVideoMode(kModePlanar);
  drawPage = 0;
  for (uint8_t reg = 0; reg < 16; ++reg) setEgaPaletteRegister(reg, egaTitlePalette[reg]);
  loadPicture("intro.vzk");
  showPage(0);
}

// Waits about nine seconds for one of the seven watched keys; returns keyBits at that moment.
uint8_t waitForTitleKey() {
  int counter = 0;
  do {
    ++counter;
    waitMilliseconds(3);
  } while (keyBits == 0 && counter <= kKeyWaitLimit);
  return keyBits;
}

// A component of the palette that the title's fades read from fileBuffer. The palette sits
// where findTag found "CMAP"; a position outside the buffer reads as 0 instead of past its end.
uint8_t paletteComponent(int32_t position) {
  if (position < 0 || position >= kFileBufferSize) return 0;
  return fileBuffer[position];
}

void setFadedColours(int32_t palette, int first, int last) {
  for (int c = first; c <= last; ++c) {
    const int32_t p = palette + 3 * c;
    setDacColour(static_cast<uint8_t>(c), static_cast<uint8_t>(paletteComponent(p) * fadeLevel / 100),
                 static_cast<uint8_t>(paletteComponent(p + 1) * fadeLevel / 100),
                 static_cast<uint8_t>(paletteComponent(p + 2) * fadeLevel / 100));
  }
}

// Both fades are paced one step per vertical retrace on the VGA path, so that they are seen; on
// the EGA path the DAC writes do nothing and the steps run without waiting.
void fadeTitle() {
  const int32_t palette = findTag("CMAP") + 4;
  fadeLevel = 100;
  do {
    fadeLevel = static_cast<uint8_t>(fadeLevel - 10);
    setFadedColours(palette, 16, 254);
    if (!egaMode) waitRetrace();
  } while (fadeLevel != 0);
  fadeLevel = 100;
  do {
    --fadeLevel;
    setFadedColours(palette, 0, 15);
    if (!egaMode) waitRetrace();
  } while (fadeLevel != 0);
}

// The backdrop into page 1, then its lines 50..199 (display bytes 10000..15999) into page 0.
void prepareBackdrop() {
  showPage(kPageBytes);
  drawPage = kPageBytes;
  loadPicture("back.vzk");
  drawPage = 2000;
  copyPlayWindow(10000);
}

void warnOnce(bool& warned, const std::string& text) {
  if (warned) return;
  warned = true;
  consoleLine(text);
}

uint8_t intoMissionRange(uint8_t value) {
  if (value < 1) return 1;
  if (value > kMissions) return kMissions;
  return value;
}

// The demo's frame, as the mission's but without the pulse, time points, timers, messages,
// credits, Esc and Enter, ship icons and star motion. The byte read here is what the next frame's
// updatePlayer acts on; once the file is used up the last byte stays in force.
void demoFrame(GameFile& demo) {
  demoFrameBeforeKeys();
  uint8_t keys = 0;
  if (readFile(demo, &keys, 1) == 1) keyBits = keys;
  demoFrameAfterKeys();
}

}  // namespace

void demoFrameBeforeKeys() {
  drawPage = static_cast<uint16_t>(kPageBytes - drawPage);
  copyPlayWindow(scrollOffset);
  drawStars();
  updatePlayer();
  if (frameCount % 10 == 0) spawnFromMap();
}

void demoFrameAfterKeys() {
  updateEnemies();
  updateEnemyShots();
  updateExplosions();
  updateBonuses();
  msgText = "DEMO GAME";
  drawShadowText(msgText, (320 - 8 * 9) / 2, 60, 0, 7);
  showPage(drawPage);
}

namespace {

// About 240 ms of black-out, colour by colour (on the EGA path the colours stay).
void blackOut() {
  for (int c = 0; c < 24; ++c) {
    if (c >= 8 && c < 16) continue;
    setDacColour(static_cast<uint8_t>(c), 0, 0, 0);
    waitMilliseconds(15);
  }
}

}  // namespace

// "cfg": first mission, last mission, credits. Bytes the file does not supply (missing or short
// file) take the defaults 1, 10 and 3. There are only ten missions, so a first or last mission
// outside 1..10 is brought into that range, with a warning on the console. A last mission below
// the first stays: the final screen then follows the first mission won.
void readStartSettings() {
  static bool warnedShort = false;
  static bool warnedRange = false;
  uint8_t bytes[3] = {kDefaultMission, kDefaultLastMission, kDefaultCredits};
  GameFile file = openForReading("cfg");
  const uint32_t read = readFile(file, bytes, sizeof bytes);
  closeFile(file);
  if (read < sizeof bytes)
    warnOnce(warnedShort, "tcgame: \"cfg\" is missing or shorter than 3 bytes; the settings it lacks "
                          "start at mission 1, last mission 10, 3 credits");
  mission = intoMissionRange(bytes[0]);
  lastMission = bytes[1] > kMissions ? kMissions : bytes[1];
  credits = bytes[2];
  if (mission != bytes[0] || lastMission != bytes[1])
    warnOnce(warnedRange, "tcgame: \"cfg\" names a mission outside 1..10; using first mission " +
                              std::to_string(mission) + ", last mission " + std::to_string(lastMission));
}

void titleSequence() {
  for (;;) {
    currentScreen = Screen::kTitle;
    if (egaMode) {
      showEgaTitle();
    } else {
      showVgaTitle();
    }
    const uint8_t titleKey = waitForTitleKey();
    fadeTitle();
    if (!egaMode) setVideoMode(kModePlanar);
    blackPalette();
    prepareBackdrop();
    drawPage = 0;
    shadowColour = 7;
    scrollOffset = kTitleScroll;
    readStartSettings();
    totalTime = 0;
    fadeLevel = 100;
    if (titleKey > 63) quitGame();
    effectsOn = 1;
    if (titleKey != 0) return;
    runDemo();
  }
}

void runDemo() {
  loadMission(1);
  missionIntro(1);
  playDemo();
}

void playDemo() {
  currentScreen = Screen::kDemo;
  tuneSelect = 3;  // silence; effects still play as the sound setting allows
  removeKeyboard();
  while (biosKeyWaiting()) biosReadKey();
  GameFile demo = openForReading("demo");
  do {
    demoFrame(demo);
  } while (!biosKeyWaiting() && !escHeld());
  closeFile(demo);
  blackOut();
  installKeyboard();
  keyBits = 0;
  applySoundValue();
}
