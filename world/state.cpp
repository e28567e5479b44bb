// SPDX-License-Identifier: GPL-2.0-or-later
// Game state, object tables, templates, the free-slot search, sign and the random generator.
#include "world/state.h"

#include <cstring>

// Holds the state the world shares, with the functions that prepare or change it. initTemplates
// fills templates from a constant table; creators copy a template whole into a slot, so it must
// run before the first object is made. random and setMessage keep their results in globals.
GameObject playerShots[kPlayerShotSlots + 1];
uint8_t playerShotActive[kPlayerShotSlots + 1];
ObjectTable<kEnemySlots> enemies;
ObjectTable<kEnemyShotSlots> enemyShots;
ObjectTable<kBonusSlots> bonuses;
ObjectTable<kExplosionSlots> explosions;
// References, not copies: a write through either name changes the flag that findFreeSlot reads.
uint8_t (&enemyActive)[kEnemySlots + 2] = enemies.active;
uint8_t (&enemyShotActive)[kEnemyShotSlots + 2] = enemyShots.active;
uint8_t (&bonusActive)[kBonusSlots + 2] = bonuses.active;
uint8_t (&explosionActive)[kExplosionSlots + 2] = explosions.active;

GameObject player;
GameObject templates[kTemplateKinds];
uint32_t templateWrites;

uint8_t mission;
uint8_t lastMission;
uint8_t credits;
int16_t ships;
int16_t targetsLeft;
uint16_t missionTime;
uint32_t totalTime;
uint16_t bestTimes[11];
uint8_t lastKeys;
int16_t shotFrame;
uint8_t fireDelay;
uint8_t shotPower;
uint16_t superGunTimer;
uint16_t invisTimer;
uint8_t shipVisible;
uint8_t fadeLevel;
// updateViewPosition derives mapY and mapTopGap from scrollOffset: 20000 gives 0 and 0, 19000
// gives -25 and 25.
int32_t mapY;
int16_t mapTopGap;
// Indexed by map cell 1..320, so its size must stay kMapCells + 1.
uint8_t cellCooldown[321];
uint8_t spawnTick;

std::string msgText;
uint8_t msgTimer;
uint8_t msgActive;
PlayTally playTally;

uint32_t randomSeed;

namespace {

struct KindValues {
  uint8_t animDelay, firstFrame, lastFrame, frame, width, height, scriptPos;
};

// The kinds' own values; every other field is 0 and ticks is 10.
constexpr KindValues kKinds[kTemplateKinds] = {
    {5, 30, 33, 30, 0, 0, 0},     // 0 explosion
    {100, 16, 16, 16, 4, 4, 0},   // 1 enemy shot aimed at the player
    {5, 17, 20, 17, 4, 4, 0},     // 2 enemy shot, fixed direction
    {100, 21, 21, 21, 4, 4, 0},   // 3
    {100, 22, 22, 22, 4, 2, 0},   // 4
    {5, 12, 15, 12, 15, 15, 2},   // 5 enemies
    {5, 23, 26, 23, 15, 15, 2},   // 6
    {5, 27, 30, 27, 15, 15, 2},   // 7
    {5, 35, 38, 35, 15, 15, 2},   // 8
    {5, 41, 44, 41, 15, 15, 2},   // 9
    {5, 45, 48, 45, 15, 15, 2},   // 10
    {5, 49, 52, 49, 15, 15, 2},   // 11
    {5, 57, 60, 57, 15, 15, 2},   // 12
    {5, 65, 68, 65, 10, 10, 2},   // 13 bonuses
    {5, 69, 72, 69, 10, 10, 2},   // 14
    {5, 73, 76, 73, 10, 10, 2},   // 15
    {5, 77, 80, 77, 10, 10, 2},   // 16
    {5, 81, 81, 81, 16, 16, 2},   // 17 enemies
    {5, 82, 84, 82, 16, 16, 2},   // 18
    {5, 86, 91, 85, 16, 16, 2},   // 19 starts one sprite below its cycle
    {5, 92, 95, 92, 16, 16, 2},   // 20
    {5, 96, 99, 96, 16, 16, 2},   // 21
    {5, 100, 103, 100, 8, 8, 2},  // 22
};

}  // namespace

void initTemplates() {
  ++templateWrites;
  for (int k = 0; k < kTemplateKinds; ++k) {
    GameObject& t = templates[k];
    std::memset(&t, 0, sizeof t);
    // Explosions rely on this start: their first step counts 11, for a tone of (20 - 11) * 30 =
    // 270, and at 20 the frame passes 33 and the slot is freed.
    t.ticks = 10;
    t.animDelay = kKinds[k].animDelay;
    t.firstFrame = kKinds[k].firstFrame;
    t.lastFrame = kKinds[k].lastFrame;
    t.frame = kKinds[k].frame;
    t.width = kKinds[k].width;
    t.height = kKinds[k].height;
    t.scriptPos = kKinds[k].scriptPos;
  }
}

int8_t sign(int16_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The seed advances even when n is 0, so such a call still shifts later results. From seed 1 it
// becomes 134775814, whose upper half is 2056, so random(100) gives 56.
uint16_t random(uint16_t n) {
  randomSeed = randomSeed * 134775813u + 1u;
  if (n == 0) return 0;
  return static_cast<uint16_t>((randomSeed >> 16) % n);
}

// Replaces the current message and its remaining time at once; nothing is queued.
void setMessage(const std::string& text, uint8_t frames) {
  msgText = text.substr(0, kMessageLength);
  msgTimer = frames;
  msgActive = 1;
}
