// SPDX-License-Identifier: GPL-2.0-or-later
// Bonuses: each frame every live bonus drifts with its velocity and the scroll, leaves the screen
// past its bounds, animates, is picked up when it touches the ship (visible or not), and is drawn
// with its shadow. A pick-up holds the timer and keyboard interrupts off while its effect runs;
// the first tone or colour set lets them in again, and the end of the effect always does.
#include "world/bonuses.h"

#include "gfx/palette.h"
#include "gfx/sprites.h"
#include "io/effects.h"
#include "machine/interrupts.h"
#include "world/explosions.h"
#include "world/objects.h"
#include "world/player.h"
#include "world/state.h"

namespace {

constexpr uint8_t kExtraShip = 65;
constexpr uint8_t kInvisibility = 69;
constexpr uint8_t kBomb = 73;
constexpr uint8_t kSuperGun = 77;
constexpr int16_t kMostShips = 20;
constexpr uint8_t kMessageFrames = 50;
constexpr uint16_t kInvisibleFrames = 300;
constexpr uint16_t kSuperGunFrames = 200;
constexpr uint8_t kSuperGunPower = 3;
constexpr int kPraiseTexts = 5;

void extraShip() {
  if (ships < kMostShips) ++ships;
  toneSweep(900, 3000);
  setMessage("YOU PICK UP EXTRA SHIP", kMessageFrames);
}

void invisibility() {
  toneSweep(200, 1500);
  shipVisible = 0;
  invisTimer = kInvisibleFrames;
  setMessage("YOU STAND INVISIBLE", kMessageFrames);
}

void bomb() {
  for (int j = 1; j <= kEnemySlots; ++j) {
    if (!enemyActive[j]) continue;
    const GameObject& e = enemies[j];
    spawnMovingExplosion(e.x, e.y, e.vx, e.vy);
    enemyActive[j] = 0;
  }
  setDacColour(0, 63, 63, 63);  // the background flashes white for the length of the sweep
  toneSweep(1, 5000);
  setDacColour(0, 0, 0, 0);
  for (int j = 1; j <= kEnemyShotSlots; ++j) enemyShotActive[j] = 0;
  setMessage(praiseTexts[random(kPraiseTexts)], kMessageFrames);
}

void superGun() {
  shotPower = kSuperGunPower;
  setMessage("SUPER GUN LEFT", kMessageFrames);
  superGunTimer = kSuperGunFrames;
  toneSweep(5000, 8000);
}

void pickUp(uint8_t kind) {
  void (*effect)() = nullptr;
  int tally = 0;
  switch (kind) {
    case kExtraShip: effect = extraShip; tally = 0; break;
    case kInvisibility: effect = invisibility; tally = 1; break;
    case kBomb: effect = bomb; tally = 2; break;
    case kSuperGun: effect = superGun; tally = 3; break;
    default: return;  // an unknown bonus is only removed
  }
  ++playTally.taken[tally];
  disableInterrupts();
  effect();
  enableInterrupts();
}

void drawBonus(const GameObject& b) {
  drawShadow(shipsBank, b.frame, b.x, b.y);
  drawSprite(shipsBank, b.frame, b.x, b.y);
  shadowColour = 7;
}

void updateBonus(int i) {
  GameObject& b = bonuses[i];
  b.x = static_cast<int16_t>(b.x + b.vx);
  b.y = static_cast<int16_t>(b.y + b.vy - player.vy);
  ++b.ticks;
  if (b.x < -20 || b.x > 325 || b.y < -100 || b.y > 250) bonusActive[i] = 0;
  animateObject(b);
  if (boxesOverlap(b, player)) {
    bonusActive[i] = 0;
    pickUp(b.firstFrame);
  }
  drawBonus(b);
}

}  // namespace

void toneSweep(uint16_t first, uint16_t last) {
  for (uint32_t f = first; f <= last; ++f) playEffect(static_cast<uint16_t>(f));
}

void updateBonuses() {
  for (int i = 1; i <= kBonusSlots; ++i)
    if (bonusActive[i]) updateBonus(i);
}
