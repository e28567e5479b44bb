// SPDX-License-Identifier: GPL-2.0-or-later
// The main body and the frame loop of a mission.
#include "flow/main_loop.h"

#include "dos/system.h"
#include "flow/interludes.h"
#include "flow/pause.h"
#include "flow/run_state.h"
#include "flow/startup.h"
#include "flow/title.h"
#include "flow/trace.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "world/bonuses.h"
#include "world/enemies.h"
#include "world/enemy_shots.h"
#include "world/explosions.h"
#include "world/map.h"
#include "world/player.h"
#include "world/spawning.h"
#include "world/stars.h"
#include "world/state.h"

namespace {

constexpr uint16_t kShipIcon = 34;
constexpr uint8_t kPulseMission = 9;
constexpr uint8_t kPulseColour = 3;

// Colour kPulseColour is shown at fadeLevel percent of its target, and the level changes only
// after it has been used. In each 100 frames it falls by 2 a frame during frames 0 to 49 and
// climbs by 2 during 51 to 99. From 100 it reaches 50 after 25 frames, then holds there until the
// climb.
void pulseColour() {
  const uint8_t* c = &targetPalette[3 * kPulseColour];
  setDacColour(kPulseColour, static_cast<uint8_t>(c[0] * fadeLevel / 100),
               static_cast<uint8_t>(c[1] * fadeLevel / 100), static_cast<uint8_t>(c[2] * fadeLevel / 100));
  const int p = frameCount % 100;
  if (p < 50 && fadeLevel > 50) fadeLevel = static_cast<uint8_t>(fadeLevel - 2);
  if (p > 50 && fadeLevel < 100) fadeLevel = static_cast<uint8_t>(fadeLevel + 2);
}

void countTime() {
  if (frameCount % 10 == 0) {
    ++missionTime;
    ++totalTime;
  }
}

// The test before the decrement keeps a timer at 0 from wrapping or firing again, so each bonus is
// undone once, on the frame its timer reaches 0.
void countBonusTimers() {
  if (invisTimer > 0 && --invisTimer == 0) shipVisible = 1;
  if (superGunTimer > 0 && --superGunTimer == 0) shotPower = 1;
}

void setFrameMessages() {
  if (invisTimer == 100) setMessage("INVISIBLE ENDED", 100);
  if (missionTime == 100) setMessage("100 TIME POINTS REMAIN", 80);
  if (missionTime == 500) setMessage("500 TIME POINTS REMAIN", 80);
  if (missionTime == 1000) setMessage("1000 TIME POINTS REMAIN", 80);
  // Renewed on every frame with one ship left, so the line stays up until the count changes.
  if (ships == 1) setMessage("ONE SHIP LEFT ", 1);
  // Runs before playMission tests its loop, so a credit buys 20 new ships in the same frame and
  // the mission goes on. With the last credit the message says 0 and play still continues.
  if (ships < 1 && credits > 0) {
    --credits;
    ships = 20;
    setMessage("YOU HAVE ONLY " + std::to_string(credits) + " CREDITS", 100);
  }
}

void drawMessageLine() {
  if (!msgActive) return;
  drawShadowText(msgText, static_cast<int16_t>((320 - 8 * static_cast<int>(msgText.size())) / 2), 60, 0, 7);
  // Counted down after drawing, so a message with timer 1 is still seen for one frame.
  if (--msgTimer == 0) msgActive = 0;
}

void drawShipsLeft() {
  for (int i = 0; i < ships; ++i) drawSilhouette(shipsBank, kShipIcon, static_cast<int16_t>(8 * i), 140);
}

void moveStars() {
  const int8_t direction = sign(player.vy);
  // Stars shift against the ship's vertical direction, odd ones two lines and even ones one, which
  // gives two depths. The byte wraps, so 0 minus 1 becomes 255.
  for (int i = 1; i <= kStars; ++i)
    starY[i] = static_cast<uint8_t>(starY[i] - direction * (i % 2 == 1 ? 2 : 1));
}

}  // namespace

bool firstFrameOfMission;

// The part of a frame after the pause screen, which a state taken in the pause screen resumes at.
void endPlayFrame() {
  drawShipsLeft();
  moveStars();
  showPage(drawPage);
}

void playFrame() {
  runStateMoment(ResumePoint::kPlayFrame);
  drawPage = static_cast<uint16_t>(kPageBytes - drawPage);
  copyPlayWindow(scrollOffset);
  drawStars();
  // The recording (TCGAME_RECORD) replays as a "demo": a demo frame reads its byte after its
  // player step, so byte k must be what frame k + 1 acts on. The first frame's keys are left out.
  if (!firstFrameOfMission) recordKeyBits(keyBits);
  firstFrameOfMission = false;
  updatePlayer();
  if (mission == kPulseMission) pulseColour();
  if (frameCount % 10 == 0) spawnFromMap();
  updateEnemies();
  updateEnemyShots();
  updateExplosions();
  updateBonuses();
  countTime();
  countBonusTimers();
  setFrameMessages();
  drawMessageLine();
  if (escHeld()) {
    musicOn = 0;
    fadeOut();
    quitGame();
  }
  if (keyBits & kKeyEnter) {
    pauseScreen();
    currentScreen = Screen::kPlay;
  }
  endPlayFrame();
}

void startPlay() {
  currentScreen = Screen::kPlay;
  firstFrameOfMission = true;
}

namespace {

bool missionGoesOn() { return (ships > 0 || credits != 0) && targetsLeft != 0; }

void playFrames() {
  do {
    playFrame();
  } while (missionGoesOn());
}

// The rest of the frame and of the mission from a moment a state was taken at.
void resumeMission(ResumePoint at) {
  if (at == ResumePoint::kPauseFrame) {
    resumePauseScreen();
    currentScreen = Screen::kPlay;
    endPlayFrame();
    if (!missionGoesOn()) return;
  }
  playFrames();
}

// The missions from the title on, or from a resumed moment of one; returns to the title.
void playMissions(ResumePoint resume) {
  for (;;) {
    if (resume == ResumePoint::kNone) {
      missionTimeTouched = false;
      loadMission(mission);
      missionIntro(mission);
      tuneSelect = 2;
      applySoundValue();
      playMission();
    } else {
      resumeMission(resume);
      resume = ResumePoint::kNone;
    }
    if (ships <= 0) {
      gameOverScreen();
      return;
    }
    missionCompleteScreen();
    if (mission > lastMission) {
      finalScreen();
      return;
    }
  }
}

}  // namespace

void playMission() {
  startPlay();
  playFrames();
}

// A loaded state unwinds to here (RunStateLoaded) from the moment that loaded it, and play goes
// on from the top of the frame the state was taken at.
void mainProgram() {
  startUp();
  ResumePoint resume = runStateAtStart();
  for (;;) {
    try {
      if (resume == ResumePoint::kNone) titleSequence();
      const ResumePoint at = resume;
      resume = ResumePoint::kNone;
      playMissions(at);
    } catch (const RunStateLoaded& loaded) {
      resume = loaded.at;
    }
  }
}
