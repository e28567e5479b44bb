// SPDX-License-Identifier: GPL-2.0-or-later
// In-process fixture for the world's spawning, enemies, enemy shots and bonuses.
#include "tests/support/world2_fixture.h"

#include <cstring>

#include "gfx/display.h"
#include "gfx/sprites.h"
#include "io/effects.h"
#include "machine/interrupts.h"
#include "machine/vga.h"
#include "tests/support/program_run.h"
#include "world/map.h"

namespace {

// Prepares game state for tests of spawning, enemies, their shots and bonuses, and watches when
// interrupts are let in. resetWorld2State clears the tables, map and player and installs a ships
// bank built in memory; the place functions then copy templates into chosen slots and switch them
// on. InterruptProbe hooks interrupt 8 with a handler that raises it again, so each enabling of
// interrupts shows up as a run. The state is global, and World2Test resets it before each test.
constexpr int kFixtureSprites = 110;
constexpr int kFixtureSpriteRows = 4;

// shipsBank.data points into this vector, so it is filled once and must not change size
// afterwards.
std::vector<uint8_t> shipsFile;

// A ships bank held in memory: sprite k is 8 pixels by 4 rows in colour (k % 15) + 1.
void loadFixtureShipsBank() {
  if (shipsFile.empty()) shipsFile = fixtureSpriteBank(kFixtureSprites, kFixtureSpriteRows);
  auto word = [](size_t at) { return static_cast<uint16_t>(shipsFile[at] | (shipsFile[at + 1] << 8)); };
  shipsBank.count = word(0);
  shipsBank.size = word(2);
  for (int k = 0; k < shipsBank.count; ++k) shipsBank.offsets[k] = word(4 + 2 * k);
  // The pixels start after two words and the offset table: 4 + 2 * 110 = 224 bytes in.
  shipsBank.data = shipsFile.data() + 4 + 2 * shipsBank.count;
}

template <int N>
void clearTable(ObjectTable<N>& table) {
  std::memset(&table, 0, sizeof table);
}

// The template is copied first and then the position and velocity; the other way round it would
// overwrite them. The reference returned is to the live slot, so a test can go on to change other
// fields. Neither slot nor kind is range checked.
template <int N>
GameObject& place(ObjectTable<N>& table, int slot, uint8_t kind, int16_t x, int16_t y, int16_t vx,
                  int16_t vy) {
  table.active[slot] = 1;
  table.slot[slot] = templates[kind];
  GameObject& o = table.slot[slot];
  o.x = x;
  o.y = y;
  o.vx = vx;
  o.vy = vy;
  return o;
}

// Counts slots 1 to N and leaves out slot 0.
template <int N>
int countActive(const ObjectTable<N>& table) {
  int n = 0;
  for (int i = 1; i <= N; ++i) n += table.active[i] != 0;
  return n;
}

// Kept outside the class because the interrupt vector takes a plain function. Two probes alive at
// once would therefore share one action and one count.
std::function<void()> probeAction;
int probeRuns = 0;

void probeHandler() {
  // Counts before the action runs, so an action that reads the count sees its own run included.
  ++probeRuns;
  if (probeAction) probeAction();
  raiseInterrupt(8);  // runs with interrupts held off, so this waits for the next enable
}

}  // namespace

void resetWorld2State() {
  randomSeed = 0;
  // The place functions copy from these templates, so they must be filled before a test places an
  // object.
  initTemplates();
  std::memset(playerShots, 0, sizeof playerShots);
  std::memset(playerShotActive, 0, sizeof playerShotActive);
  clearTable(enemies);
  clearTable(enemyShots);
  clearTable(bonuses);
  clearTable(explosions);
  std::memset(mapTile, 0, sizeof mapTile);
  std::memset(mapShotDirs, 0, sizeof mapShotDirs);
  std::memset(mapTargetHp, 0, sizeof mapTargetHp);
  std::memset(mapSpawnPeriod, 0, sizeof mapSpawnPeriod);
  std::memset(mapShotSpeed, 0, sizeof mapShotSpeed);
  std::memset(mapAimed, 0, sizeof mapAimed);
  std::memset(mapShotKind, 0, sizeof mapShotKind);
  std::memset(mapTargetLink, 0, sizeof mapTargetLink);
  std::memset(cellRow, 0, sizeof cellRow);
  std::memset(cellCooldown, 0, sizeof cellCooldown);
  spawnTick = 0;

  std::memset(&player, 0, sizeof player);
  player.x = 150;
  player.y = 75;
  player.vx = 0;
  player.vy = -3;
  player.width = 16;
  player.height = 16;
  player.ticks = 20;  // frameCount
  scrollOffset = 40000;  // map line 500 at the top of the play area
  // Depends on scrollOffset being set just above: 40000 / 40 - 500 = 500.
  mapY = scrollOffset / 40 - 500;
  mapTopGap = 0;

  ships = 20;
  credits = 0;
  shipVisible = 1;
  shotPower = 1;
  superGunTimer = 0;
  invisTimer = 0;
  msgText.clear();
  msgTimer = 0;
  msgActive = 0;

  soundValue = 0;
  effectsOn = 0;
  egaMode = false;
  vgaSetMode(0x0D);
  drawPage = 0;
  shadowColour = 7;
  loadFixtureShipsBank();
  // The handler is removed before interrupts are enabled, so an interrupt 8 still pending cannot
  // reach a handler left by an earlier test.
  setInterruptVector(8, nullptr);
  enableInterrupts();
}

void World2Test::SetUp() { resetWorld2State(); }

void World2Test::TearDown() {
  setInterruptVector(8, nullptr);
  enableInterrupts();
}

GameObject& placeEnemy(int slot, uint8_t kind, int16_t x, int16_t y, int16_t vx, int16_t vy) {
  return place(enemies, slot, kind, x, y, vx, vy);
}
GameObject& placeEnemyShot(int slot, uint8_t kind, int16_t x, int16_t y, int16_t vx, int16_t vy) {
  return place(enemyShots, slot, kind, x, y, vx, vy);
}
GameObject& placeBonus(int slot, uint8_t kind, int16_t x, int16_t y, int16_t vx, int16_t vy) {
  return place(bonuses, slot, kind, x, y, vx, vy);
}

// Fills the shot by hand instead of from a template. The active flags of player shots are in an
// array of their own, so both have to be written.
GameObject& placePlayerShot(int slot, int16_t x, int16_t y) {
  GameObject& s = playerShots[slot];
  std::memset(&s, 0, sizeof s);
  s.x = x;
  s.y = y;
  s.hitPoints = 1;
  s.ticks = 10;
  s.frame = 9;
  s.width = 10;
  s.height = 10;
  playerShotActive[slot] = 1;
  return s;
}

// The record is zeroed first, so a short script is followed by zeros. A negative kind is stored as
// its byte: -1 becomes 0xFF.
void setCellRecord(int cell, int8_t kind, uint8_t hitPoints, const std::vector<int>& script) {
  std::memset(cellRow[cell], 0, kCellRowBytes);
  cellRow[cell][0] = static_cast<uint8_t>(kind);
  cellRow[cell][1] = hitPoints;
  // Stops short of the record's last byte, which stays 0; a longer script is cut off without
  // notice.
  for (size_t k = 0; k < script.size() && k + 2 < kCellRowBytes - 1; ++k)
    cellRow[cell][k + 2] = static_cast<uint8_t>(script[k]);
}

int activeEnemies() { return countActive(enemies); }
int activeEnemyShots() { return countActive(enemyShots); }
int activeBonuses() { return countActive(bonuses); }
int activeExplosions() { return countActive(explosions); }

// Steps a copy of the seed, so the game's own sequence is not disturbed. From seed 0 the first
// step gives 1, whose high word is 0; the second gives 134775814, whose high word 2056 makes 56
// for a range of 100. A range of 0 yields 0 but still uses up a step.
std::vector<uint16_t> nextRandoms(const std::vector<uint16_t>& ranges) {
  uint32_t seed = randomSeed;
  std::vector<uint16_t> out;
  for (uint16_t n : ranges) {
    seed = seed * 134775813u + 1u;
    out.push_back(n == 0 ? 0 : static_cast<uint16_t>((seed >> 16) % n));
  }
  return out;
}

// With drawPage at 0, x 9 and y 1 read byte 41, bit 6. The offset is not wrapped, so the point
// must lie within display memory.
uint8_t pixelAt(int x, int y) {
  const int offset = drawPage + y * 40 + x / 8;
  const int bit = 7 - x % 8;
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((vga.planes[p][offset] >> bit) & 1) << p);
  return colour;
}

void fillPage(uint8_t colour) {
  // Each plane is filled with ones or zeros according to its bit of the colour, over kPageBytes
  // from drawPage.
  for (int p = 0; p < 4; ++p)
    std::memset(&vga.planes[p][drawPage], (colour >> p) & 1 ? 0xFF : 0x00, kPageBytes);
}

// The action and count are in place before the vector is set, so the handler cannot run with those
// of an earlier probe. Nothing runs until arm makes the interrupt pending.
InterruptProbe::InterruptProbe(std::function<void()> onRun) {
  probeAction = std::move(onRun);
  probeRuns = 0;
  setInterruptVector(8, probeHandler);
}

InterruptProbe::~InterruptProbe() {
  // An armed probe always leaves another interrupt 8 pending, so interrupts are held off while the
  // handler and its action are taken away.
  disableInterrupts();
  setInterruptVector(8, nullptr);
  probeAction = nullptr;
  enableInterrupts();  // the pending interrupt 8 now goes to the default handler
}

// Disabling comes first so that the interrupt waits instead of being taken at once. Interrupts
// stay off on return; the code under test is expected to enable them.
void InterruptProbe::arm() {
  disableInterrupts();
  raiseInterrupt(8);
}

int InterruptProbe::runs() const { return probeRuns; }
