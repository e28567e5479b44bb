// SPDX-License-Identifier: GPL-2.0-or-later
// The screens between missions. Each is a small loop of its own over the frame loop's page flip;
// each sets the tune and the effects for itself and applies the sound setting when it ends.
#include "flow/interludes.h"

#include <cstring>
#include <string>

#include "dos/system.h"
#include "flow/run_state.h"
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
#include "machine/console.h"
#include "world/enemies.h"
#include "world/enemy_shots.h"
#include "world/explosions.h"
#include "world/player.h"
#include "world/spawning.h"
#include "world/stars.h"
#include "world/state.h"

const char* const missionWords[11] = {"", "ONE", "TWO", "THREE", "FOUR", "FIVE",
                                      "SIX", "SEVEN", "EIGHT", "NINE", "TEN"};

// The roll names the roles of the team that built this game, not people. Big text draws only
// letters, digits and '[', and a line holds at most 20 characters.
const char* const creditNames[4] = {"THE LEAD ENGINEER", "THE WORLD ENGINEERS", "THE MACHINE ENGINEER",
                                    "THE DATA DESIGNERS"};

namespace {

constexpr uint16_t kShipSprite = 0;
constexpr uint16_t kFlameSprite = 39;  // 39 on page 0, 40 on page 8000
constexpr uint16_t kIntroScroll = 56000;
constexpr uint16_t kFinalPicture = 16000;
constexpr uint8_t kSilence = 3;
constexpr uint8_t kGameTune = 2;
constexpr uint8_t kFinalTune = 1;

bool hasBestTime(uint8_t n) { return n >= 1 && n <= 10; }

// Step 1 of the page flip: draw into the page that is not shown, starting from the map window.
void flipAndCopy(uint16_t source) {
  drawPage = static_cast<uint16_t>(kPageBytes - drawPage);
  copyPlayWindow(source);
}

void drawShipWithFlame(int16_t x, int16_t y) {
  drawSprite(shipsBank, kShipSprite, x, y);
  drawSprite(shipsBank, static_cast<uint16_t>(kFlameSprite + sign(static_cast<int16_t>(drawPage))), x,
             static_cast<int16_t>(y + 16));
}

void clearWorldTables() {
  std::memset(enemies.active, 0, sizeof enemies.active);
  std::memset(enemyShots.active, 0, sizeof enemyShots.active);
  std::memset(bonuses.active, 0, sizeof bonuses.active);
  std::memset(explosions.active, 0, sizeof explosions.active);
}

void waitForNoKey() {
  while (keyBits != 0) idle();
}

void waitForKey() {
  while (keyBits == 0) idle();
}

// The game-over frames: the view stands (mapY follows scrollOffset), the frames count on, and the
// enemies, their shots and the explosions go on behind the screen.
void gameOverWorldStep() {
  mapY = scrollOffset / 40 - 500;
  ++frameCount;
}

void gameOverWorldUpdate(uint16_t spawnPeriod) {
  if (frameCount % spawnPeriod == 0) spawnFromMap();
  updateEnemyShots();
  updateEnemies();
  updateExplosions();
}

void drawResults() {
  shadowColour = 0;
  drawBigText("MISSION COMPLETE", 0);
  drawShadowText("YOU TIME ", 128, 40, 0, 7);
  shadowColour = 0;
  drawCentredNumber(missionTime, 55);
  drawShadowText("BEST TIME ", 122, 90, 0, 7);
  // A mission outside 1..10 has no best time: the label stands alone.
  if (hasBestTime(mission)) drawCentredNumber(bestTimes[mission], 105);
  drawShadowText("PRESS ENTER", 116, 140, 0, 7);
}

void flyOut() {
  for (int i = 40; i <= 120; ++i) {
    ++frameCount;
    flipAndCopy(scrollOffset);
    drawStars();
    ++player.y;
    if (effectsOn) playEffect(static_cast<uint16_t>(i + 60));
    drawShipWithFlame(player.x, player.y);
    showPage(drawPage);
    if (scrollOffset > 18000) {
      scrollOffset = static_cast<uint16_t>(scrollOffset - 400);
    } else {
      player.y = static_cast<int16_t>(player.y - 10);
    }
    if (!egaMode) fadeOutStep(70);
  }
}

void drawFinalTotals() {
  drawBigText("YOU COMPLETE GAME", 1);
  drawBigText("TOTAL TIME", 30);
  drawCentredNumber(totalTime, 63);
}

void drawRollLines(int16_t r) {
  drawShadowText("thundercomets", 107, static_cast<int16_t>(r - 40), 0, 7);
  drawBigText("ORVANIK", static_cast<int16_t>(r - 30));
  drawBigText("GAME PROGRAMMED BY", r);
  drawBigText(creditNames[0], static_cast<int16_t>(r + 30));
  drawBigText(creditNames[1], static_cast<int16_t>(r + 60));
  drawBigText(creditNames[2], static_cast<int16_t>(r + 90));
  drawBigText("GAME DESIGN BY", static_cast<int16_t>(r + 130));
  drawBigText(creditNames[3], static_cast<int16_t>(r + 160));
}

// The roll climbs one line a frame from 219 to -301 unless a key cuts it short.
void creditsRoll() {
  int16_t r = 220;
  do {
    flipAndCopy(kFinalPicture);
    --r;
    drawRollLines(r);
    showPage(drawPage);
    waitRetrace();
  } while (keyBits == 0 && r >= -300);
}

}  // namespace

std::string missionTitle(uint8_t n) {
  return std::string("MISSION ") + (hasBestTime(n) ? missionWords[n] : std::to_string(n));
}

void drawCentredNumber(uint32_t value, int16_t y) {
  const int16_t x = static_cast<int16_t>((320 - 16 * decimalDigits(value)) / 2);
  drawNumber(value, static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 3), false);
  drawNumber(value, x, y, true);
}

void missionIntro(uint8_t n) {
  currentScreen = Screen::kIntro;
  const std::string title = missionTitle(n);
  const int16_t titleX = static_cast<int16_t>((320 - 8 * static_cast<int>(title.size())) / 2);
  tuneSelect = kSilence;
  blackPalette();
  effectsOn = 1;
  scrollOffset = kIntroScroll;
  shadowColour = 0;
  // The mission's colours come up over the first view of the map.
  drawPage = 0;
  copyPlayWindow(scrollOffset);
  drawStars();
  showPage(0);
  fadeIn();
  // Fly-in: 44 frames, the ship's top from 250 to 78, the tone from 290 down to 118 Hz.
  int16_t y = 250;
  do {
    flipAndCopy(scrollOffset);
    drawStars();
    drawSilhouette(shipsBank, kShipSprite, 153, static_cast<int16_t>(y + 3));
    drawSprite(shipsBank, kShipSprite, 150, y);
    playEffect(static_cast<uint16_t>(y + 40));
    drawSprite(shipsBank, static_cast<uint16_t>(kFlameSprite + sign(static_cast<int16_t>(drawPage))), 150,
               static_cast<int16_t>(y + 16));
    drawShadowText(title, titleX, 60, 0, 7);
    showPage(drawPage);
    y = static_cast<int16_t>(y - 4);
  } while (y > 75);
  shadowColour = 7;
  setMessage(title, 50);
  clearWorldTables();
  ships = 20;
  missionTime = 0;
  tuneSelect = kGameTune;
  applySoundValue();
}

void gameOverScreen() {
  currentScreen = Screen::kGameOver;
  tuneSelect = kSilence;
  effectsOn = 1;
  player.vx = 0;
  player.vy = 0;
  spawnExplosion(static_cast<int16_t>(player.x + 8), static_cast<int16_t>(player.y + 8), 0);
  // The ship leaves the play area so that nothing hits it and it is not drawn.
  const int16_t px = player.x;
  const int16_t py = player.y;
  player.x = 500;
  player.y = 500;
  for (int i = 0; i < 30; ++i) {
    flipAndCopy(scrollOffset);
    drawStars();
    gameOverWorldStep();
    const int16_t dx = static_cast<int16_t>(random(15));
    const int16_t dy = static_cast<int16_t>(random(15));
    spawnExplosion(static_cast<int16_t>(px + dx), static_cast<int16_t>(py + dy), 1);
    gameOverWorldUpdate(10);
    showPage(drawPage);
  }
  waitForNoKey();
  do {
    flipAndCopy(scrollOffset);
    drawStars();
    shadowColour = 0;
    gameOverWorldStep();
    gameOverWorldUpdate(20);
    shadowColour = 0;
    drawBigText("GAME OVER", 60);
    showPage(drawPage);
  } while (keyBits == 0);
  fadeOut();
  applySoundValue();
}

void missionCompleteScreen() {
  currentScreen = Screen::kComplete;
  tuneSelect = kSilence;
  shipVisible = 1;
  // Unsigned comparison: a best time of 0 (no record yet) is never replaced. A mission played
  // through a loaded state or rewound time records none.
  if (missionTimeTouched) {
    printErrorLine("tcgame: no best time for mission " + std::to_string(mission) +
                   ": a state was loaded or time rewound in it");
  } else if (hasBestTime(mission) && bestTimes[mission] > missionTime) {
    bestTimes[mission] = missionTime;
  }
  do {
    effectsOn = 1;
    flipAndCopy(scrollOffset);
    drawStars();
    updatePlayer();
    updateExplosions();
    drawResults();
    showPage(drawPage);
    waitRetrace();
  } while ((keyBits & kKeyEnter) == 0);
  flyOut();
  clearPlayArea(0);
  showPage(0);
  ++mission;
  applySoundValue();
}

void finalScreen() {
  currentScreen = Screen::kFinal;
  loadPalette("Final.vzk");
  blackPalette();
  noteIndex = 1;
  drawPage = kFinalPicture;
  loadPicture("final.vzk");
  drawPage = 0;
  copyPlayWindow(kFinalPicture);
  showPage(0);
  fadeIn();
  // Music and effects on, whatever the player had chosen.
  soundValue = 3;
  applySoundValue();
  shadowColour = 0;
  tuneSelect = kFinalTune;
  drawFinalTotals();  // straight into the shown page 0
  waitKeyOrQuit();    // Esc ends the program here
  waitForNoKey();
  creditsRoll();
  // One more flip without a copy: that page still holds the roll frame drawn two frames before.
  drawPage = static_cast<uint16_t>(kPageBytes - drawPage);
  if (keyBits == 0) drawBigText("THE END", 3);
  showPage(drawPage);
  waitForKey();
  tuneSelect = kSilence;
  fadeOut();
}
