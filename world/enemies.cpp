// SPDX-License-Identifier: GPL-2.0-or-later
// Enemies: each frame every live enemy moves, turns while a turn is in force, leaves the screen
// past its bounds, animates, may ram the visible ship, is tested against the player's shots
// (dying with four explosions and one bonus), reads its script, and is drawn with its shadow.
//
// Scripts are sound whatever the mission file holds:
// - A script reads only its own row: a byte past byte 40 of the row reads as 0, a hold, as does
//   byte 40 itself, so a script that runs or jumps off its row holds there.
// - A jump chain that reads no other op would never end. A row has 41 positions, so a chain of
//   more than 41 jumps in one frame must be such a loop; the reading then ends for the frame with
//   the timer at 0, so the enemy holds: it keeps its velocity and the chain is tried again next
//   frame.
// - A turn with rate 0 never steps (there is no multiple of 0 to wait for); the enemy keeps the
//   turn's start velocity for the turn's duration, as for a move.
#include "world/enemies.h"
#include "world/objects.h"

#include <cstdlib>

#include "gfx/sprites.h"
#include "world/enemy_shots.h"
#include "world/explosions.h"
#include "world/map.h"
#include "world/state.h"

namespace {

constexpr int kScriptLastByte = kCellRowBytes - 1;  // byte 40, always 0
constexpr int kMaxJumpsPerFrame = kCellRowBytes;
constexpr int kRamDistance = 15;
constexpr uint8_t kPatternShotKind = 2;
constexpr uint8_t kFirstBonusKind = 13;
constexpr int kBonusKinds = 4;

constexpr const char* kRamMessages[3] = {"TEN LIVES LEFT ", "FIVE LIVES LEFT ", "THREE LIVES LEFT "};

// Script op bytes.
constexpr int8_t kOpHold = 0;
constexpr int8_t kOpJump = -1;
constexpr int8_t kOpFire = -2;
constexpr int8_t kOpTurnCw = -3;
constexpr int8_t kOpTurnCcw = -4;

// Start offsets of the fire op's eight pattern shots from the enemy's corner, bits 0x01..0x80.
constexpr ShotOffsets kPatternOffsets = {{0, 0}, {16, 0}, {0, 16}, {16, 16},
                                         {7, 0}, {8, 16}, {0, 8},  {16, 8}};

// One rule of a turn: a change of vy, then of vx, each either always or only while the
// component's magnitude is below the turn's limit for it.
struct TurnRule {
  int8_t dvy;
  bool vyLimited;
  int8_t dvx;
  bool vxLimited;
};
// Rules 1..4 apply to the headings (vx < 0, vy < 0), (vx >= 0, vy <= 0), (vx <= 0, vy >= 0) and
// (vx > 0, vy > 0), in this order, each seeing the velocity the rules before it left.
constexpr TurnRule kClockwise[4] = {
    {-1, true, 1, false}, {1, false, 1, true}, {-1, false, -1, false}, {1, true, -1, false}};
constexpr TurnRule kCounterClockwise[4] = {
    {1, false, -1, true}, {-1, true, -1, false}, {1, true, 1, false}, {-1, false, 1, true}};

bool ruleApplies(int rule, int16_t vx, int16_t vy) {
  switch (rule) {
    case 0: return vx < 0 && vy < 0;
    case 1: return vx >= 0 && vy <= 0;
    case 2: return vx <= 0 && vy >= 0;
    default: return vx > 0 && vy > 0;
  }
}

// The record is packed, so its 16-bit fields are changed by value, never through a reference.
int16_t stepComponent(int16_t v, int8_t delta, bool limited, int limit) {
  return !limited || std::abs(v) < limit ? static_cast<int16_t>(v + delta) : v;
}

// The turn's bytes lie just behind scriptPos: start vx, start vy, rate, duration.
void steer(GameObject& e, const TurnRule (&rules)[4]) {
  const int rate = scriptByte(e.homeCell, e.scriptPos - 2);
  if (rate == 0 || e.ticks % std::abs(rate) != 0) return;
  const int limitX = std::abs(scriptByte(e.homeCell, e.scriptPos - 4));
  const int limitY = std::abs(scriptByte(e.homeCell, e.scriptPos - 3));
  for (int r = 0; r < 4; ++r) {
    if (!ruleApplies(r, e.vx, e.vy)) continue;
    e.vy = stepComponent(e.vy, rules[r].dvy, rules[r].vyLimited, limitY);
    e.vx = stepComponent(e.vx, rules[r].dvx, rules[r].vxLimited, limitX);
  }
}

void fire(const GameObject& e, uint8_t pattern, int8_t speed) {
  if (pattern == 0) {
    fireAimedShot(static_cast<int16_t>(e.x + 8), static_cast<int16_t>(e.y + 8));
    return;
  }
  fireDirectionShots(kPatternShotKind, pattern, speed, e.x, e.y, kPatternOffsets);
}

void startTurn(GameObject& e, uint8_t& flag) {
  const int p = e.scriptPos;
  flag = 1;
  e.vx = scriptByte(e.homeCell, p + 1);
  e.vy = scriptByte(e.homeCell, p + 2);
  e.scriptTimer = scriptByte(e.homeCell, p + 4);
  e.scriptPos = static_cast<uint8_t>(p + 5);
}

// Reads ops while the timer is 0; only a jump reads on at once.
void readScript(GameObject& e) {
  int jumps = 0;
  while (e.scriptTimer == 0) {
    const int p = e.scriptPos;
    e.scriptTimer = scriptByte(e.homeCell, p);
    e.turnCw = 0;
    e.turnCcw = 0;
    if (e.scriptTimer > 0) {
      e.vx = scriptByte(e.homeCell, p + 1);
      e.vy = scriptByte(e.homeCell, p + 2);
      e.scriptPos = static_cast<uint8_t>(p + 3);
    } else if (e.scriptTimer == kOpJump) {
      e.scriptPos = static_cast<uint8_t>(scriptByte(e.homeCell, p + 1));
      e.scriptTimer = 0;
      if (++jumps > kMaxJumpsPerFrame) return;  // an endless chain: hold for this frame
      continue;
    } else if (e.scriptTimer == kOpFire) {
      fire(e, static_cast<uint8_t>(scriptByte(e.homeCell, p + 1)), scriptByte(e.homeCell, p + 2));
      e.scriptTimer = scriptByte(e.homeCell, p + 3);
      e.scriptPos = static_cast<uint8_t>(p + 4);
    }
    // The timer as it stands now: a turn op, or a fire op whose delay byte names a turn, starts
    // the turn from the five bytes at scriptPos.
    if (e.scriptTimer == kOpTurnCw) startTurn(e, e.turnCw);
    if (e.scriptTimer == kOpTurnCcw) startTurn(e, e.turnCcw);
    return;
  }
}

void scriptStep(GameObject& e) {
  if (e.scriptTimer > 0) --e.scriptTimer;
  readScript(e);
}

void explodeAround(const GameObject& e) {
  spawnMovingExplosion(e.x, static_cast<int16_t>(e.y + 8), e.vx, e.vy);
  spawnMovingExplosion(static_cast<int16_t>(e.x + 8), e.y, e.vx, e.vy);
  spawnMovingExplosion(static_cast<int16_t>(e.x + 8), static_cast<int16_t>(e.y + 8), e.vx, e.vy);
}

void ram(int i) {
  GameObject& e = enemies[i];
  if (shipVisible == 0 || std::abs(e.x - player.x) >= kRamDistance ||
      std::abs(e.y - player.y) >= kRamDistance)
    return;
  enemyActive[i] = 0;
  spawnExplosion(player.x, player.y, 1);
  ++playTally.rams;
  loseShip(kRamMessages);
  explodeAround(e);
}

void kill(int i) {
  GameObject& e = enemies[i];
  explodeAround(e);
  enemyActive[i] = 0;
  const uint16_t bonusKind = random(kBonusKinds);
  if (findFreeSlot(bonuses) <= kBonusSlots) ++playTally.dropped[bonusKind];
  GameObject& b = makeObject(bonuses, static_cast<uint8_t>(kFirstBonusKind + bonusKind));
  b.vx = static_cast<int16_t>(-sign(e.vx));
  b.vy = static_cast<int16_t>(-sign(e.vy));
  b.y = e.y;
  b.x = e.x;
}

void testShots(int i) {
  GameObject& e = enemies[i];
  for (int s = 1; s <= kPlayerShotSlots; ++s) {
    if (!playerShotActive[s] || !boxesOverlap(playerShots[s], e)) continue;
    spawnMovingExplosion(e.x, e.y, e.vx, e.vy);
    playerShotActive[s] = 0;
    playerShots[s].y = 180;
    --e.hitPoints;
    if (e.hitPoints == 0) kill(i);
  }
}

void drawEnemy(const GameObject& e) {
  drawShadow(shipsBank, e.frame, e.x, e.y);
  shadowColour = 7;
  drawSprite(shipsBank, e.frame, e.x, e.y);
}

void updateEnemy(int i) {
  GameObject& e = enemies[i];
  e.x = static_cast<int16_t>(e.x + e.vx);
  e.y = static_cast<int16_t>(e.y + e.vy - player.vy);
  if (e.turnCw) steer(e, kClockwise);
  if (e.turnCcw) steer(e, kCounterClockwise);
  if (e.x < -20 || e.x > 320 || e.y < -100 || e.y > 250) enemyActive[i] = 0;
  animateObject(e);
  ram(i);
  testShots(i);
  ++e.ticks;
  scriptStep(e);
  drawEnemy(e);
}

}  // namespace

int8_t scriptByte(int16_t cell, int position) {
  if (cell < 1 || cell > kMapCells || position < 0 || position > kScriptLastByte) return kOpHold;
  return static_cast<int8_t>(cellRow[cell][position]);
}

void updateEnemies() {
  for (int i = 1; i <= kEnemySlots; ++i)
    if (enemyActive[i]) updateEnemy(i);
}
