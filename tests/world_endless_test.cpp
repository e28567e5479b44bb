// SPDX-License-Identifier: GPL-2.0-or-later
// The endless build: rams and hits still free the object, explode on the ship and show the
// message for the ships that stand, but the ship count never falls, over a whole busy mission too.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "gfx/display.h"
#include "io/keyboard.h"
#include "tests/support/case_name.h"
#include "tests/support/world2_fixture.h"
#include "world/bonuses.h"
#include "world/enemies.h"
#include "world/enemy_shots.h"
#include "world/explosions.h"
#include "world/map.h"
#include "world/player.h"
#include "world/spawning.h"
#include "world/state.h"

namespace {

class Endless : public World2Test {
 protected:
  void SetUp() override {
    World2Test::SetUp();
    player.vy = 0;
  }
};

TEST(EndlessBuild, IsTheEndlessVariant) { EXPECT_TRUE(kEndless); }

struct LossCase {
  bool ram;
  int16_t ships;
  const char* message;  // nullptr: none
};

std::ostream& operator<<(std::ostream& os, const LossCase& c) { return os << (c.ram ? "ram" : "hit") << " at " << c.ships << " ships"; }

class LostShip : public testing::TestWithParam<LossCase> {};

TEST_P(LostShip, FreesAndExplodesButKeepsTheShipCount) {
  resetWorld2State();
  player.vy = 0;
  const LossCase& c = GetParam();
  ships = c.ships;
  if (c.ram) {
    placeEnemy(1, 5, 150, 75);
    updateEnemies();
    EXPECT_EQ(enemyActive[1], 0);
    EXPECT_EQ(activeExplosions(), 4);
  } else {
    placeEnemyShot(1, 1, 150, 75);
    updateEnemyShots();
    EXPECT_EQ(enemyShotActive[1], 0);
    EXPECT_EQ(activeExplosions(), 1);
  }
  EXPECT_EQ(+explosions[1].x, 150);
  EXPECT_EQ(+explosions[1].y, 75);
  EXPECT_EQ(ships, c.ships);
  if (c.message) {
    EXPECT_EQ(msgText, c.message);
    EXPECT_EQ(msgTimer, 50);
    EXPECT_EQ(msgActive, 1);
  } else {
    EXPECT_EQ(msgActive, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    RamsAndHits, LostShip,
    testing::Values(LossCase{true, 10, "TEN LIVES LEFT "}, LossCase{true, 5, "FIVE LIVES LEFT "},
                    LossCase{true, 3, "THREE LIVES LEFT "}, LossCase{true, 11, nullptr},
                    LossCase{true, 1, nullptr}, LossCase{false, 10, "YOU HAVE ONLY TEN SHIPS "},
                    LossCase{false, 5, "YOU HAVE ONLY FIVE SHIPS"},
                    LossCase{false, 3, "YOU HAVE ONLY THREE SHIPS "}, LossCase{false, 6, nullptr},
                    LossCase{false, 20, nullptr}), PrintedCaseName());

TEST_F(Endless, AnExtraShipStillCounts) {
  ships = 7;
  placeBonus(1, 13, 150, 75);
  updateBonuses();
  EXPECT_EQ(ships, 8);
}

// A whole mission's worth of frames over a map full of aiming guns and hangars whose enemies dive
// at the ship: the ship is hit again and again, and ships stays where it stood.
TEST_F(Endless, ABusyMissionNeverLowersTheShips) {
  for (int cell = 1; cell <= kMapCells; ++cell) {
    mapTargetHp[cell] = 100;
    mapAimed[cell] = 1;
    mapSpawnPeriod[cell] = cell % 3;
    if (cell % 10 == 5) setCellRecord(cell, static_cast<int8_t>(5 + cell % 18), 2, {100, 0, 2});
  }
  keyBits = 0;
  player.vy = -3;
  scrollOffset = 56000;
  ships = 10;
  int losses = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    drawPage = static_cast<uint16_t>(kPageBytes - drawPage);
    msgActive = 0;
    updatePlayer();
    if (player.ticks % 10 == 0) spawnFromMap();  // frameCount
    updateEnemies();
    updateEnemyShots();
    updateExplosions();
    updateBonuses();
    if (msgActive && (msgText == "TEN LIVES LEFT " || msgText == "YOU HAVE ONLY TEN SHIPS ")) ++losses;
    ASSERT_EQ(ships, 10) << "frame " << frame;
  }
  EXPECT_GT(losses, 10);
}

}  // namespace
