// SPDX-License-Identifier: GPL-2.0-or-later
// The spawning pass: which cells a pass covers and where it places them, the hangars with their
// cooldown, the guns' direction shots and aimed shots, and map data outside the templates.
#include <gtest/gtest.h>

#include <ostream>

#include "gfx/display.h"
#include "io/effects.h"
#include "machine/interrupts.h"
#include "tests/support/case_name.h"
#include "tests/support/world2_fixture.h"
#include "world/enemy_shots.h"
#include "world/map.h"
#include "world/spawning.h"
#include "world/state.h"

namespace {

class Spawning : public World2Test {};

// Puts the view at scrollOffset as the player step leaves it (mapY and mapTopGap).
void setView(uint16_t offset) {
  scrollOffset = offset;
  mapY = offset / 40 - 500;
  mapTopGap = offset <= 20000 ? static_cast<int16_t>((20000 - offset) / 40) : 0;
}

void makeHangar(int cell, int8_t kind = 5, uint8_t hitPoints = 3, uint8_t period = 0) {
  setCellRecord(cell, kind, hitPoints, {});
  mapSpawnPeriod[cell] = period;
}

void makeGun(int cell, uint8_t directions, uint8_t speed, uint8_t kind, uint8_t aimed) {
  mapTargetHp[cell] = 5;
  mapShotDirs[cell] = directions;
  mapShotSpeed[cell] = speed;
  mapShotKind[cell] = kind;
  mapAimed[cell] = aimed;
}

struct FirstCellCase {
  int32_t mapY;
  int firstCell;
};

std::ostream& operator<<(std::ostream& os, const FirstCellCase& c) { return os << "mapY " << c.mapY; }

class FirstCell : public testing::TestWithParam<FirstCellCase> {};

TEST_P(FirstCell, StartsAtTheRowAtTheTopOfTheView) {
  EXPECT_EQ(spawnFirstCell(GetParam().mapY), GetParam().firstCell);
}

INSTANTIATE_TEST_SUITE_P(Views, FirstCell,
                         testing::Values(FirstCellCase{-74, 1}, FirstCellCase{0, 1}, FirstCellCase{1, 1},
                                         FirstCellCase{31, 1}, FirstCellCase{32, 10},
                                         FirstCellCase{63, 10}, FirstCellCase{500, 150},
                                         FirstCellCase{928, 290}), PrintedCaseName());

struct CellYCase {
  int cell;
  int firstCell;
  int yOff;
  int16_t y;
};

std::ostream& operator<<(std::ostream& os, const CellYCase& c) { return os << "cell " << c.cell << " from " << c.firstCell << " offset " << c.yOff; }

class CellY : public testing::TestWithParam<CellYCase> {};

TEST_P(CellY, CountsRowsFromTheFirstCellTruncatingTowardsZero) {
  resetWorld2State();
  mapTopGap = 0;
  player.vy = -3;
  const CellYCase& c = GetParam();
  EXPECT_EQ(spawnCellY(c.cell, c.firstCell, c.yOff), c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CellY,
    testing::Values(
        // Inside the map: the last cell of the row above shares the first row's line.
        CellYCase{150, 150, 20, -23}, CellYCase{151, 150, 20, -23}, CellYCase{160, 150, 20, -23},
        CellYCase{161, 150, 20, 9}, CellYCase{210, 150, 20, 137},
        // Near the top (first cell 1): rows count from cell 2, so cell 11 takes row 0's line.
        CellYCase{1, 1, 0, -3}, CellYCase{10, 1, 0, -3}, CellYCase{11, 1, 0, -3},
        CellYCase{12, 1, 0, 29}, CellYCase{21, 1, 0, 29}, CellYCase{22, 1, 0, 61}), PrintedCaseName());

TEST_F(Spawning, AtTheTopLimitCellsSitBelowTheGapAndIgnoreTheLineOffset) {
  setView(17040);  // mapY -74, gap 74
  makeHangar(1);
  makeHangar(11);
  makeHangar(12);
  spawnFromMap();
  ASSERT_EQ(activeEnemies(), 3);
  // Y = 32 T + gap + player.vy = 32 T + 71; enemies stand 8 right of and below the cell corner.
  EXPECT_EQ(+enemies[1].homeCell, 1);
  EXPECT_EQ(+enemies[1].y, 71 + 8);
  EXPECT_EQ(+enemies[2].homeCell, 11);
  EXPECT_EQ(+enemies[2].y, 71 + 8);
  EXPECT_EQ(+enemies[3].homeCell, 12);
  EXPECT_EQ(+enemies[3].y, 103 + 8);
  EXPECT_EQ(+enemies[3].x, 32 + 8);
}

TEST_F(Spawning, InsideTheMapTheLineOffsetIsTakenOff) {
  setView(40000 + 40 * 20);  // mapY 520: first cell 160, 8 lines into row 16
  makeHangar(171);           // the row below the top row
  spawnFromMap();
  ASSERT_EQ(activeEnemies(), 1);
  EXPECT_EQ(+enemies[1].x, 8);
  EXPECT_EQ(+enemies[1].y, 32 * 1 - 8 + 0 - 3 + 8);
}

TEST_F(Spawning, ReleasesAnEnemyWithItsCellsValues) {
  setCellRecord(165, 19, 7, {3, 0, 2});
  spawnFromMap();
  ASSERT_EQ(activeEnemies(), 1);
  const GameObject& e = enemies[1];
  // Cell 165: column 4, row 16 = first cell 150 + 1 row.
  EXPECT_EQ(+e.x, 4 * 32 + 8);
  EXPECT_EQ(+e.y, 32 - 20 - 3 + 8);
  EXPECT_EQ(e.hitPoints, 7);
  EXPECT_EQ(+e.homeCell, 165);
  EXPECT_EQ(+e.scriptTimer, 0);
  EXPECT_EQ(e.scriptPos, 2);
  EXPECT_EQ(+e.ticks, 10);
  EXPECT_EQ(e.frame, 85);  // kind 19
  EXPECT_EQ(+e.vx, 0);
  EXPECT_EQ(+e.vy, 0);
  EXPECT_EQ(cellCooldown[165], 10);
  // A flash on the hangar that stands on the map.
  ASSERT_EQ(activeExplosions(), 1);
  EXPECT_EQ(+explosions[1].x, 4 * 32);
  EXPECT_EQ(+explosions[1].y, 32 - 20 - 3);
  EXPECT_EQ(+explosions[1].vx, 0);
  EXPECT_EQ(+explosions[1].vy, 0);
}

TEST_F(Spawning, AHangarReleasesOneEnemyEveryTenPasses) {
  makeHangar(170);
  std::vector<int> releasedOn;
  for (int pass = 1; pass <= 31; ++pass) {
    spawnFromMap();
    if (activeEnemies() > 0) releasedOn.push_back(pass);
    enemyActive[1] = 0;
  }
  EXPECT_EQ(releasedOn, (std::vector<int>{1, 11, 21, 31}));
}

TEST_F(Spawning, CooldownFallsOnlyInPassesThatCoverTheCell) {
  cellCooldown[10] = 4;   // far above the view
  cellCooldown[155] = 4;  // in view, inactive
  spawnFromMap();
  EXPECT_EQ(cellCooldown[10], 4);
  EXPECT_EQ(cellCooldown[155], 3);
}

TEST_F(Spawning, APassCoversSixtyOneCellsFromTheFirst) {
  makeHangar(149);
  makeHangar(150);
  makeHangar(210);
  makeHangar(211);
  spawnFromMap();
  EXPECT_EQ(activeEnemies(), 2);
  EXPECT_EQ(+enemies[1].homeCell, 150);
  EXPECT_EQ(+enemies[2].homeCell, 210);
}

TEST_F(Spawning, AtTheBottomOfTheMapCellsPast320AreSkipped) {
  setView(57120);  // mapY 928, first cell 290
  makeHangar(320);
  spawnFromMap();
  ASSERT_EQ(activeEnemies(), 1);
  EXPECT_EQ(+enemies[1].homeCell, 320);
  EXPECT_EQ(+enemies[1].x, 9 * 32 + 8);
  EXPECT_EQ(+enemies[1].y, 64 - 0 - 3 + 8);  // T = (319 - 290) / 10 = 2; mapY mod 32 = 0
}

struct PeriodCase {
  uint8_t period;
  uint8_t tickBefore;
  bool acts;
};

std::ostream& operator<<(std::ostream& os, const PeriodCase& c) { return os << "period " << int{c.period} << " tick " << int{c.tickBefore}; }

class Period : public testing::TestWithParam<PeriodCase> {};

TEST_P(Period, ACellActsWhenTheTickIsAMultipleOfPeriodPlusOne) {
  resetWorld2State();
  const PeriodCase& c = GetParam();
  makeHangar(170, 5, 1, c.period);
  spawnTick = c.tickBefore;
  spawnFromMap();
  EXPECT_EQ(activeEnemies(), c.acts ? 1 : 0);
  EXPECT_EQ(spawnTick, static_cast<uint8_t>(c.tickBefore + 1));
}

INSTANTIATE_TEST_SUITE_P(Ticks, Period,
                         testing::Values(PeriodCase{0, 0, true}, PeriodCase{0, 77, true},
                                         PeriodCase{255, 254, false}, PeriodCase{255, 255, true},
                                         PeriodCase{1, 0, false}, PeriodCase{1, 1, true},
                                         PeriodCase{2, 2, true}, PeriodCase{2, 3, false}), PrintedCaseName());

TEST_F(Spawning, AFullEnemyTableStillCoolsTheCellAndFlashes) {
  for (int i = 1; i <= kEnemySlots; ++i) placeEnemy(i, 5, 0, 0);
  makeHangar(170);
  spawnFromMap();
  EXPECT_EQ(activeEnemies(), kEnemySlots);
  EXPECT_EQ(+enemies[kEnemySlots + 1].homeCell, 170);  // written into the spare slot
  EXPECT_EQ(cellCooldown[170], 10);
  EXPECT_EQ(activeExplosions(), 1);
}

struct ShotExpectation {
  int16_t x, y, vx, vy;
};

TEST_F(Spawning, AGunFiresItsEightDirectionsInBitOrderThenTheAimedShot) {
  makeGun(165, 0xFF, 2, 3, 1);  // column 4, one row below the top: X 128, Y 32 - 20 - 3 = 9
  player.x = 128 + 14 + 100;    // 100 right of and 10 below the aimed shot's start: flies level
  player.y = 9 + 14 + 10;
  const uint16_t draw = nextRandoms({3})[0];
  spawnFromMap();
  ASSERT_EQ(activeEnemyShots(), 9);
  const int16_t X = 128, Y = 9;
  const ShotExpectation expected[8] = {
      {X, Y, -2, -2},          {X + 25, Y, 2, -2},      {X, Y + 25, -2, 2},
      {X + 25, Y + 25, 2, 2},  {X + 11, Y, 0, -2},      {X + 11, Y + 25, 0, 2},
      {X, Y + 14, -2, 0},      {X + 25, Y + 14, 2, 0}};
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE(b);
    const GameObject& s = enemyShots[b + 1];
    EXPECT_EQ(+s.x, expected[b].x);
    EXPECT_EQ(+s.y, expected[b].y);
    EXPECT_EQ(+s.vx, expected[b].vx);
    EXPECT_EQ(+s.vy, expected[b].vy);
    EXPECT_EQ(s.frame, 21);  // kind 3
  }
  const GameObject& aimed = enemyShots[9];
  EXPECT_EQ(aimed.frame, 16);
  EXPECT_EQ(+aimed.x, X + 14);
  EXPECT_EQ(+aimed.y, Y + 14);
  EXPECT_EQ(+aimed.vy, 0);
  EXPECT_EQ(+aimed.vx, draw + 1);
}

TEST_F(Spawning, WithFewFreeShotSlotsTheLastShotsVanish) {
  for (int i = 1; i <= kEnemyShotSlots - 5; ++i) placeEnemyShot(i, 2, 0, 0);
  makeGun(165, 0xFF, 2, 3, 1);
  spawnFromMap();
  EXPECT_EQ(activeEnemyShots(), kEnemyShotSlots);
  // Bits 0..4 took slots 46..50; bit 4 (up) is the last that shows.
  EXPECT_EQ(+enemyShots[50].vx, 0);
  EXPECT_EQ(+enemyShots[50].vy, -2);
  EXPECT_EQ(+enemyShots[50].x, 128 + 11);
  EXPECT_EQ(enemyShots[kEnemyShotSlots + 1].frame, 16);  // the aimed shot went to the spare slot
}

TEST_F(Spawning, AGunSoundsItsToneWhenItFires) {
  soundValue = 1;
  effectsOn = 1;
  makeGun(165, 0x10, 1, 2, 0);
  InterruptProbe probe;
  probe.arm();
  spawnFromMap();
  EXPECT_GE(probe.runs(), 1);  // the tone's playEffect lets interrupts in
  EXPECT_EQ(activeEnemyShots(), 1);
}

TEST_F(Spawning, AShotDownGunIsSilentButItsHangarStillReleases) {
  soundValue = 1;
  effectsOn = 1;
  makeGun(165, 0xFF, 2, 3, 1);
  mapTargetHp[165] = 0;
  makeHangar(165);
  InterruptProbe probe;
  probe.arm();
  spawnFromMap();
  EXPECT_EQ(probe.runs(), 0);
  EXPECT_EQ(activeEnemyShots(), 0);
  EXPECT_EQ(activeEnemies(), 1);
  EXPECT_FALSE(interruptsEnabled());
}

TEST_F(Spawning, ANegativeTargetByteNeverFires) {
  makeGun(165, 0xFF, 2, 3, 1);
  mapTargetHp[165] = -56;  // byte 200
  spawnFromMap();
  EXPECT_EQ(activeEnemyShots(), 0);
}

TEST_F(Spawning, AnAimingCellAloneIsActive) {
  makeGun(165, 0, 0, 0, 1);
  spawnFromMap();
  ASSERT_EQ(activeEnemyShots(), 1);
  EXPECT_EQ(enemyShots[1].frame, 16);
}

TEST_F(Spawning, EnemyKindsOutsideTheTemplatesReleaseNothing) {
  for (int8_t kind : {int8_t{23}, int8_t{100}, int8_t{127}}) {
    SCOPED_TRACE(kind);
    resetWorld2State();
    makeHangar(170, kind);
    spawnFromMap();
    EXPECT_EQ(activeEnemies(), 0);
    EXPECT_EQ(+enemies[kEnemySlots + 1].homeCell, 0);
    EXPECT_EQ(cellCooldown[170], 0);
    EXPECT_EQ(activeExplosions(), 0);
  }
}

TEST_F(Spawning, KindsUpToFourAndNegativeKindsAreNoHangar) {
  for (int8_t kind : {int8_t{0}, int8_t{4}, int8_t{-1}, int8_t{-128}}) {
    SCOPED_TRACE(kind);
    resetWorld2State();
    makeHangar(170, kind);
    spawnFromMap();
    EXPECT_EQ(activeEnemies(), 0);
  }
}

TEST_F(Spawning, AShotKindOutsideTheTemplatesFiresNoDirectionShots) {
  makeGun(165, 0xFF, 2, 200, 1);
  spawnFromMap();
  ASSERT_EQ(activeEnemyShots(), 1);  // the aimed shot still leaves
  EXPECT_EQ(enemyShots[1].frame, 16);
}

// Aimed shots, from the shot's start point (sx, sy) = (100, 100).
struct AimCase {
  const char* name;
  int16_t dx, dy;         // player corner minus the start point
  int vx, vy;             // expected, where no random draw decides
  bool randomVy, randomVx;
};

class AimedShot : public testing::TestWithParam<AimCase> {};

TEST_P(AimedShot, FliesTowardsThePlayer) {
  resetWorld2State();
  const AimCase& c = GetParam();
  player.x = static_cast<int16_t>(100 + c.dx);
  player.y = static_cast<int16_t>(100 + c.dy);
  // Draws happen in order: random(2) for the column case, then random(3) for the line case.
  const std::vector<uint16_t> draws = nextRandoms({2, 3});
  fireAimedShot(100, 100);
  ASSERT_EQ(enemyShotActive[1], 1);
  const GameObject& s = enemyShots[1];
  EXPECT_EQ(+s.x, 100);
  EXPECT_EQ(+s.y, 100);
  EXPECT_EQ(s.frame, 16);
  const int sdx = c.dx < 0 ? -1 : 1;
  const int sdy = c.dy < 0 ? -1 : 1;
  int vx = c.vx, vy = c.vy;
  if (c.randomVy) vy = sdy * (draws[0] + 1);
  if (c.randomVx) {  // the line case comes last and wins: the shot flies level
    vy = 0;
    vx = sdx * (draws[c.randomVy ? 1 : 0] + 1);
  }
  EXPECT_EQ(+s.vx, vx);
  EXPECT_EQ(+s.vy, vy);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, AimedShot,
    testing::Values(AimCase{"StraightAbove", 0, -40, 0, 0, true, false},
                    AimCase{"RightAndSlightlyBelow", 100, 10, 0, 0, false, true},
                    AimCase{"RatioLimitedToThree", 100, 20, 3, 1, false, false},
                    AimCase{"NearlyBelow", 10, 50, 0, 0, true, false},
                    AimCase{"CloseOnBothAxesFliesLevel", 5, 5, 0, 0, true, true},
                    AimCase{"UpLeftRatioTwo", -60, -30, -2, -1, false, false},
                    AimCase{"DownRightRatioThreeAlongY", 25, 75, 1, 3, false, false},
                    AimCase{"DiagonalOneToOne", -40, 40, -1, 1, false, false}),
    [](const testing::TestParamInfo<AimCase>& info) { return info.param.name; });

}  // namespace
