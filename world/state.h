// SPDX-License-Identifier: GPL-2.0-or-later
// Game state and object records: the packed GameObject, the object tables with their active flags
// and spare slots, the 23 kind templates, findFreeSlot, sign, the one random generator and the
// game-state variables shared by the world. Tables are one-based: slot 0 exists but is never used.
#pragma once
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct GameObject {
  int16_t x;
  int16_t y;
  uint8_t animDelay;
  int16_t scriptTimer;
  int16_t homeCell;
  uint8_t hitPoints;
  uint8_t turnCw;
  uint8_t turnCcw;
  uint8_t scriptPos;
  int16_t vx;
  int16_t vy;
  uint16_t ticks;
  uint8_t firstFrame;
  uint8_t lastFrame;
  uint8_t frame;
  uint8_t width;
  uint8_t height;
};
#pragma pack(pop)
static_assert(sizeof(GameObject) == 24, "GameObject is a packed 17-field record");

// Usable slots of each table; tables with a spare slot hold one more (index count + 1).
constexpr int kPlayerShotSlots = 3;
constexpr int kEnemySlots = 10;
constexpr int kEnemyShotSlots = 50;
constexpr int kBonusSlots = 5;
constexpr int kExplosionSlots = 10;
constexpr int kTemplateKinds = 23;

// An object table: slots 1..N usable, N + 1 the spare slot that nothing visits.
template <int N>
struct ObjectTable {
  static constexpr int kUsable = N;
  GameObject slot[N + 2];
  uint8_t active[N + 2];
  GameObject& operator[](int i) { return slot[i]; }
};

extern GameObject playerShots[kPlayerShotSlots + 1];
extern uint8_t playerShotActive[kPlayerShotSlots + 1];
extern ObjectTable<kEnemySlots> enemies;
extern ObjectTable<kEnemyShotSlots> enemyShots;
extern ObjectTable<kBonusSlots> bonuses;
extern ObjectTable<kExplosionSlots> explosions;
// The active-flag arrays under their own names (views of the tables' flags).
extern uint8_t (&enemyActive)[kEnemySlots + 2];
extern uint8_t (&enemyShotActive)[kEnemyShotSlots + 2];
extern uint8_t (&bonusActive)[kBonusSlots + 2];
extern uint8_t (&explosionActive)[kExplosionSlots + 2];

extern GameObject player;
extern GameObject templates[kTemplateKinds];
// Counts the writes to templates (only initTemplates writes them), so that a state taken over the
// last one copies them only when they changed.
extern uint32_t templateWrites;

void initTemplates();

// First free usable slot 1..N, or N + 1 (the spare) when all are busy. Never writes.
template <int N>
uint8_t findFreeSlot(const ObjectTable<N>& table) {
  for (int i = 1; i <= N; ++i)
    if (table.active[i] == 0) return static_cast<uint8_t>(i);
  return static_cast<uint8_t>(N + 1);
}

int8_t sign(int16_t v);

// The one pseudo-random generator: seed := seed * 134775813 + 1 (mod 2^32), result
// (seed div 65536) mod n, 0 when n is 0. Never reseeded.
extern uint32_t randomSeed;
uint16_t random(uint16_t n);

// Game state.
extern uint8_t mission;
extern uint8_t lastMission;
extern uint8_t credits;
extern int16_t ships;
extern int16_t targetsLeft;
// The frame counter is the player's ticks. GameObject is packed, so ticks lies at an odd offset:
// a uint16_t& bound to it would be misaligned, so the name stands for the member itself.
#define frameCount (player.ticks)
extern uint16_t missionTime;
extern uint32_t totalTime;
extern uint16_t bestTimes[11];  // 1..10
extern uint8_t lastKeys;
extern int16_t shotFrame;
extern uint8_t fireDelay;
extern uint8_t shotPower;
extern uint16_t superGunTimer;
extern uint16_t invisTimer;
extern uint8_t shipVisible;
extern uint8_t fadeLevel;  // hundredths, 0..100
extern int32_t mapY;
extern int16_t mapTopGap;
extern uint8_t cellCooldown[321];
extern uint8_t spawnTick;

// The message line: text of up to 30 characters, frames left, shown flag.
constexpr int kMessageLength = 30;
extern std::string msgText;
extern uint8_t msgTimer;
extern uint8_t msgActive;
void setMessage(const std::string& text, uint8_t frames);

// What happened in play, counted for the data kit's playtest and the trace; the game never reads
// it. Bonus kinds are 0..3: extra ship, invisibility, bomb, super gun.
struct PlayTally {
  uint32_t shotHits;           // ships hit by enemy shots
  uint32_t rams;               // ships rammed by enemies
  uint32_t dropped[4];         // bonuses dropped into a usable slot, by kind
  uint32_t taken[4];           // bonuses picked up, by kind
};
extern PlayTally playTally;

// Endless build: a lost ship never lowers the ship count.
#ifdef TCGAME_ENDLESS
constexpr bool kEndless = true;
#else
constexpr bool kEndless = false;
#endif
