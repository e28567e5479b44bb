// SPDX-License-Identifier: GPL-2.0-or-later
// The program's set-up before a mission, run in this process.
#include "kit/in_process.h"

#include "flow/interludes.h"
#include "flow/main_loop.h"
#include "flow/startup.h"
#include "gfx/display.h"
#include "gfx/pictures.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "host/host.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "world/map.h"
#include "world/stars.h"
#include "world/state.h"

namespace tcdata {

std::string setUpGameInProcess() {
  hostSettings.headless = true;
  hostSettings.virtualClock = true;
  hostSettings.builtinData = false;
  // The machine as the program finds it: time 0, interrupts on, the clock's wait after each
  // page shown, so that every frame takes the retraces it takes in the program.
  hostResetMachine();
  egaMode = false;
  setVideoMode(0x0D);
  setUpTables();
  // The music timer and the sound setting as the program's start-up leaves them.
  installTimer();
  setMusicTimerRate();
  soundValue = 1;
  tuneSelect = 3;
  applySoundValue();
  // The start-up values of everything that lives across missions.
  randomSeed = 0;
  spawnTick = 0;
  keyBits = 0;
  lastKeys = 0;
  fireDelay = 0;
  shotFrame = 9;
  drawPage = 0;
  shadowColour = 7;
  superGunTimer = 0;
  invisTimer = 0;
  fadeLevel = 100;
  msgActive = 0;
  msgTimer = 0;
  totalTime = 0;
  playTally = {};
  if (pictureBuffer == nullptr) allocatePictureBuffer();
  if (fileBuffer == nullptr) allocateFileBuffer();
  if (!loadSpriteBank("blocks.spr", blocksBank)) return "blocks.spr";
  if (!loadSpriteBank("ships.spr", shipsBank)) return "ships.spr";
  if (!loadFont()) return "vantr.fnt";
  for (int i = 1; i <= kStars; ++i) {
    starX[i] = static_cast<int16_t>(random(320));
    starY[i] = static_cast<uint8_t>(random(140));
  }
  return "";
}

void startMissionInProcess(uint8_t n) {
  mission = n;
  loadMission(n);
  missionIntro(n);
  tuneSelect = 2;
  applySoundValue();
  startPlay();
}

}  // namespace tcdata
