// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up and shutdown.
#include "flow/startup.h"

#include <cstring>

#include "dos/system.h"
#include "gfx/display.h"
#include "gfx/pictures.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "machine/bios.h"
#include "machine/console.h"
#include "world/stars.h"
#include "world/state.h"

namespace {

constexpr uint8_t kTextMode = 3;
// A refused command line ends with exit code 2, as command-line tools do, so that a script or a
// launcher does not take it for a clean run; the lines on standard output are the game's own.
constexpr int kRefusedCommandLine = 2;
constexpr uint8_t kDisplayCombinationSupported = 0x1A;
const char* const kBestFile = "best";

void checkCommandLine() {
  if (argumentCount() > 1) {
    consoleLine("Invalid number of parameters");
    exitProgram(kRefusedCommandLine);
  }
  if (argumentCount() == 1) {
    const std::string letter = argument(1);
    if (letter == "e") {
      egaMode = true;
    } else if (letter == "v") {
      egaMode = false;
    } else {
      consoleLine("Invalid parameter");
      consoleLine("");
      consoleLine("Supported: v - VGA / MCGA 16 / 256 colors");
      consoleLine("           e - EGA 16 colors");
      exitProgram(kRefusedCommandLine);
    }
  }
}

}  // namespace

void setUpTables() {
  std::memset(&playerShots[1], 0, sizeof playerShots[1]);
  playerShots[1].x = 10;
  playerShots[1].y = 0;
  playerShots[1].hitPoints = 1;
  playerShots[1].ticks = 10;
  playerShots[1].frame = 9;
  playerShots[1].width = 10;
  playerShots[1].height = 10;
  // The three shot records, numbered from 1, start out identical. For the world tables below only
  // the active flags are cleared, and the other fields keep their contents.
  playerShots[2] = playerShots[1];
  playerShots[3] = playerShots[1];
  std::memset(playerShotActive, 0, sizeof playerShotActive);
  initTemplates();
  std::memset(playerShotActive, 0, sizeof playerShotActive);
  std::memset(bonuses.active, 0, sizeof bonuses.active);
  std::memset(enemies.active, 0, sizeof enemies.active);
  std::memset(explosions.active, 0, sizeof explosions.active);
  std::memset(enemyShots.active, 0, sizeof enemyShots.active);
  std::memset(cellCooldown, 0, sizeof cellCooldown);
}

namespace {

// A missing sprite bank or font would leave the game drawing nothing; stop and name the file.
// The handlers are removed first, as at every stop after they are installed.
void stopForMissingFile(const char* name) {
  removeKeyboard();
  removeTimer();
  printErrorLine(std::string("tcgame: cannot read the data file \"") + name +
                "\" (missing or too short)");
  exitProgram(1);
}

}  // namespace

void startUp() {
  setOrderlyEnd(shutDownMachine);
  setVideoMode(kTextMode);
  egaMode = biosDisplayCombination() != kDisplayCombinationSupported;
  checkCommandLine();
  setUpTables();
  installKeyboard();
  keyBits = 0;
  installTimer();
  musicOn = 0;
  tuneSelect = 3;
  soundValue = 1;
  applySoundValue();
  consoleLine("WAIT A MONENT ...");
  drawPage = 0;
  shadowColour = 7;
  speakerOff();
  setMusicTimerRate();
  allocatePictureBuffer();
  if (!loadSpriteBank("blocks.spr", blocksBank)) stopForMissingFile("blocks.spr");
  if (!loadSpriteBank("ships.spr", shipsBank)) stopForMissingFile("ships.spr");
  if (!loadFont()) stopForMissingFile("vantr.fnt");
  allocateFileBuffer();
  fireDelay = 0;
  shotFrame = 9;
  readBestTimes();
  musicOn = 0;
  effectsOn = 1;
  for (int i = 1; i <= kStars; ++i) {
    starX[i] = static_cast<int16_t>(random(320));
    starY[i] = static_cast<uint8_t>(random(140));
  }
}

// "best": ten 16-bit times, little-endian; a missing or short file leaves the rest at 0.
void readBestTimes() {
  GameFile file = openForReading(kBestFile);
  uint8_t bytes[20] = {};
  readFile(file, bytes, sizeof bytes);
  closeFile(file);
  // Mission m takes bytes 2(m - 1) and 2(m - 1) + 1, low byte first: mission 1 with bytes 0x2C,
  // 0x01 reads as 300.
  for (int m = 1; m <= 10; ++m)
    bestTimes[m] = static_cast<uint16_t>(bytes[2 * (m - 1)] | bytes[2 * (m - 1) + 1] << 8);
}

// Writes the layout readBestTimes expects, so the two must change together. All ten times are
// written, including those still 0.
void writeBestTimes() {
  uint8_t bytes[20];
  for (int m = 1; m <= 10; ++m) {
    bytes[2 * (m - 1)] = static_cast<uint8_t>(bestTimes[m] & 0xFF);
    bytes[2 * (m - 1) + 1] = static_cast<uint8_t>(bestTimes[m] >> 8);
  }
  GameFile file = createFile(kBestFile);
  writeFile(file, bytes, sizeof bytes);
  closeFile(file);  // a "best" that is not written is reported by the host, once
}

// The handlers go first, then text mode returns, so console lines printed afterwards appear on a
// text screen. It does not end the program: each caller follows it with exitProgram.
void shutDownMachine() {
  removeKeyboard();
  removeTimer();
  setVideoMode(kTextMode);
  writeBestTimes();
}

void quitGame() {
  shutDownMachine();
  consoleLine("THANKS FOR PLAYING TCGAME");
  // Holds the farewell line for one second before the program ends.
  waitMilliseconds(1000);
  exitProgram(0);
}

// Returns while the key is still down, so a caller that needs a fresh press must wait for release
// first, as finalScreen does. Esc saves the best times and exits without quitGame's farewell line
// or delay.
void waitKeyOrQuit() {
  while (keyBits == 0) idle();
  if (escHeld()) {
    shutDownMachine();
    exitProgram(0);
  }
}
