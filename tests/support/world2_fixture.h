// SPDX-License-Identifier: GPL-2.0-or-later
// In-process fixture for the world's spawning, enemies, enemy shots and bonuses: a clean game
// state with the templates, empty tables and map, the player at its start values in mid-map, a
// small ships bank so that drawing is real, and helpers to place objects, write scripts, read
// pixels and watch the interrupt flag. GameObject is packed and gtest's checks bind references
// to their arguments, so the tests pass its 16-bit fields as values (unary +).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "world/state.h"

class World2Test : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Resets every piece of state the world's objects read or write (see the fixture above).
void resetWorld2State();

// Makes an object of template kind in slot of a table, at (x, y) with velocity (vx, vy).
GameObject& placeEnemy(int slot, uint8_t kind, int16_t x, int16_t y, int16_t vx = 0, int16_t vy = 0);
GameObject& placeEnemyShot(int slot, uint8_t kind, int16_t x, int16_t y, int16_t vx = 0, int16_t vy = 0);
GameObject& placeBonus(int slot, uint8_t kind, int16_t x, int16_t y, int16_t vx = 0, int16_t vy = 0);
GameObject& placePlayerShot(int slot, int16_t x, int16_t y);

// Writes a cell's record: enemy kind (byte 0), hit points (byte 1) and the script from byte 2.
void setCellRecord(int cell, int8_t kind, uint8_t hitPoints, const std::vector<int>& script);

// Active usable slots of each table.
int activeEnemies();
int activeEnemyShots();
int activeBonuses();
int activeExplosions();

// What random would give next, and after that, computed from the seed by the generator's rule.
std::vector<uint16_t> nextRandoms(const std::vector<uint16_t>& ranges);

// Play-area pixel colour (0..15) of the page at drawPage 0, and filling the page with a colour.
uint8_t pixelAt(int x, int y);
void fillPage(uint8_t colour);

// Runs probe each time interrupt 8 is let in: the probe re-arms itself, so it runs at every
// enable of interrupts while it is armed. Counts the runs.
class InterruptProbe {
 public:
  explicit InterruptProbe(std::function<void()> onRun = {});
  ~InterruptProbe();
  // Holds interrupts off and makes interrupt 8 pending, so the next enable runs the probe.
  void arm();
  int runs() const;
};
