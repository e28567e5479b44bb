// SPDX-License-Identifier: GPL-2.0-or-later
// Enemies: movement and bounds, animation, the ram, hits by the player's shots and the kill with
// its bonus, the script reader with every op, turning, firing, sound handling of broken scripts,
// and the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <utility>
#include <vector>

#include "gfx/sprites.h"
#include "tests/support/case_name.h"
#include "tests/support/world2_fixture.h"
#include "world/enemies.h"
#include "world/map.h"
#include "world/state.h"

namespace {

// Runs updateEnemies over hand-placed enemies, one slot in most tests, and checks the world state
// after each frame. A frame moves the enemy first, then tests bounds, ram and player shots at the
// new position, steps the script and draws; clearing the active flag on the way does not skip the
// later steps. The script tests write a row of bytes for a home cell, tie an enemy to it and
// follow scriptPos, scriptTimer and velocity. A velocity read from the script therefore shows in
// the position one frame later. Fixtures that do not derive from World2Test must reset the world
// before placing anything.
constexpr int kHome = 150;

class Enemies : public World2Test {
 protected:
  void SetUp() override {
    World2Test::SetUp();
    player.vy = 0;  // no scroll unless a test wants one
  }
  // An enemy of kind 5 in slot 1, far from the ship, running the script from byte 2 of its row.
  GameObject& scripted(const std::vector<int>& script, int16_t x = 40, int16_t y = 20) {
    // The 3 lands in byte 1 of the row and the script starts at byte 2, so every scriptPos
    // expected below is the list index plus 2: the first entry is byte 2, the fourth is byte 5.
    setCellRecord(kHome, 5, 3, script);
    GameObject& e = placeEnemy(1, 5, x, y);
    // The home cell selects the row the script is read from, so without it the enemy would not run
    // this script.
    e.homeCell = kHome;
    e.hitPoints = 3;
    return e;
  }
  std::pair<int16_t, int16_t> velocity() const {
    return {static_cast<int16_t>(enemies[1].vx), static_cast<int16_t>(enemies[1].vy)};
  }
};

using Velocities = std::vector<std::pair<int16_t, int16_t>>;

TEST_F(Enemies, MoveWithTheirVelocityOverTheScrollingMap) {
  player.vy = -3;
  placeEnemy(1, 5, 100, 50, 2, -1);
  updateEnemies();
  EXPECT_EQ(+enemies[1].x, 102);
  EXPECT_EQ(+enemies[1].y, 52);  // -1 over the map, +3 from the scroll
}

struct BoundsCase {
  int16_t x, y;
  bool stays;
};

std::ostream& operator<<(std::ostream& os, const BoundsCase& c) { return os << "at " << c.x << "," << c.y; }

class EnemyBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(EnemyBounds, LeaveThePlayArea) {
  resetWorld2State();
  player.vy = 0;
  placeEnemy(1, 5, GetParam().x, GetParam().y);
  updateEnemies();
  EXPECT_EQ(enemyActive[1], GetParam().stays ? 1 : 0);
}

// Limits are inclusive: x from -20 to 320 and y from -100 to 250 stay, and one pixel further frees
// the slot. The right edge differs from the bonuses' 325.
INSTANTIATE_TEST_SUITE_P(Edges, EnemyBounds,
                         testing::Values(BoundsCase{-20, 10, true}, BoundsCase{-21, 10, false},
                                         BoundsCase{320, 10, true}, BoundsCase{321, 10, false},
                                         BoundsCase{10, -100, true}, BoundsCase{10, -101, false},
                                         BoundsCase{10, 250, true}, BoundsCase{10, 251, false}), PrintedCaseName());

TEST_F(Enemies, OneLeavingTheAreaStillRamsInThatFrame) {
  player.x = 310;
  placeEnemy(1, 5, 320, 75, 1, 0);  // moves to 321: out, but 11 from the ship
  updateEnemies();
  EXPECT_EQ(enemyActive[1], 0);
  // The slot is cleared by the bounds test in any case, so the lost ship is what proves the ram.
  EXPECT_EQ(ships, 19);
}

TEST_F(Enemies, KindNineteenShowsSprite85OnceThenCycles) {
  placeEnemy(1, 19, 40, 20);
  std::vector<int> shown;
  for (int f = 0; f < 40; ++f) {
    updateEnemies();
    shown.push_back(enemies[1].frame);
  }
  // ticks 10, +2 a frame; the animation test sees 11, 13, 15, ...: a step every 5 frames.
  std::vector<int> expected;
  int frame = 85;
  for (int f = 1; f <= 40; ++f) {
    const int seen = 10 + 2 * f - 1;
    // After 91 the cycle returns to 86, not 85. The first step comes at 15, in frame 3, and the
    // next at 25, in frame 8.
    if (seen % 5 == 0) frame = frame + 1 > 91 ? 86 : frame + 1;
    expected.push_back(frame);
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 85), 2);  // frames 1 and 2 only
  EXPECT_EQ(+enemies[1].ticks, 10 + 80);
}

struct RamCase {
  int16_t shipsBefore;
  const char* message;  // nullptr: none
};

std::ostream& operator<<(std::ostream& os, const RamCase& c) { return os << c.shipsBefore << " ships"; }

class RamMessages : public testing::TestWithParam<RamCase> {};

TEST_P(RamMessages, ARamCostsAShipAndNamesTheShipsLeft) {
  resetWorld2State();
  player.vy = 0;
  ships = GetParam().shipsBefore;
  placeEnemy(1, 5, 150, 75, 2, 1);
  updateEnemies();
  // The message is chosen by the count after the loss: 11 ships become 10 and give the TEN text,
  // while 10 become 9 and give none.
  EXPECT_EQ(ships, GetParam().shipsBefore - 1);
  EXPECT_EQ(enemyActive[1], 0);
  if (GetParam().message) {
    EXPECT_EQ(msgText, GetParam().message);
    EXPECT_EQ(msgActive, 1);
    EXPECT_EQ(msgTimer, 50);
  } else {
    EXPECT_EQ(msgActive, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ships, RamMessages,
                         testing::Values(RamCase{11, "TEN LIVES LEFT "}, RamCase{6, "FIVE LIVES LEFT "},
                                         RamCase{4, "THREE LIVES LEFT "}, RamCase{10, nullptr},
                                         RamCase{20, nullptr}, RamCase{2, nullptr}), PrintedCaseName());

TEST_F(Enemies, ARamExplodesOnTheShipAndThreeTimesOnTheEnemy) {
  // Gives the ship a velocity different from the enemy's, so the checks can tell whose motion each
  // explosion takes over.
  player.vx = 3;
  placeEnemy(1, 5, 160, 80, 2, 1);  // moves to (162, 81): 12 and 6 from the ship
  updateEnemies();
  ASSERT_EQ(activeExplosions(), 4);
  EXPECT_EQ(+explosions[1].x, 150);
  EXPECT_EQ(+explosions[1].y, 75);
  EXPECT_EQ(+explosions[1].vx, 3);  // moves with the ship
  // The three enemy explosions sit 8 pixels below, right, and right and below of its moved corner
  // (162, 81), and drift with the enemy.
  const std::pair<int, int> at[3] = {{162, 89}, {170, 81}, {170, 89}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(+explosions[k + 2].x, at[k].first);
    EXPECT_EQ(+explosions[k + 2].y, at[k].second);
    EXPECT_EQ(+explosions[k + 2].vx, 2);
    EXPECT_EQ(+explosions[k + 2].vy, 1);
  }
  EXPECT_EQ(activeBonuses(), 0);  // a ram drops nothing
}

struct RamDistanceCase {
  int16_t dx, dy;
  bool rams;
};

std::ostream& operator<<(std::ostream& os, const RamDistanceCase& c) { return os << "off " << c.dx << "," << c.dy; }

class RamDistance : public testing::TestWithParam<RamDistanceCase> {};

TEST_P(RamDistance, CornerToCornerWithinFourteen) {
  resetWorld2State();
  player.vy = 0;
  placeEnemy(1, 22, static_cast<int16_t>(150 + GetParam().dx), static_cast<int16_t>(75 + GetParam().dy));
  updateEnemies();
  EXPECT_EQ(ships, GetParam().rams ? 19 : 20);
}

// Both axis distances must be at most 14, in either direction. The last case is close enough in y
// but 15 off in x, so one near axis is not enough.
INSTANTIATE_TEST_SUITE_P(Distances, RamDistance,
                         testing::Values(RamDistanceCase{0, 0, true}, RamDistanceCase{14, 14, true},
                                         RamDistanceCase{-14, -14, true}, RamDistanceCase{15, 0, false},
                                         RamDistanceCase{0, -15, false}, RamDistanceCase{-15, 3, false}), PrintedCaseName());

// Visibility gates only the ram. The shot test runs regardless, so the enemy drops from 2 hit
// points to 1 and the shot is spent.
TEST_F(Enemies, AnInvisibleShipIsNotRammedButItsShotsStillHit) {
  shipVisible = 0;
  placeEnemy(1, 5, 150, 75).hitPoints = 2;
  placePlayerShot(1, 150, 75);
  updateEnemies();
  EXPECT_EQ(ships, 20);
  EXPECT_EQ(enemyActive[1], 1);
  EXPECT_EQ(enemies[1].hitPoints, 1);
  EXPECT_EQ(playerShotActive[1], 0);
}

struct OverlapCase {
  int16_t shotX, shotY;
  bool hits;
};

std::ostream& operator<<(std::ostream& os, const OverlapCase& c) { return os << "shot at " << c.shotX << "," << c.shotY; }

class ShotOverlap : public testing::TestWithParam<OverlapCase> {};

// The enemy (15 x 15) at (100, 50), a player shot (10 x 10).
TEST_P(ShotOverlap, BoxesAnchoredAtTheirCorners) {
  resetWorld2State();
  player.vy = 0;
  placeEnemy(1, 5, 100, 50).hitPoints = 5;
  placePlayerShot(1, GetParam().shotX, GetParam().shotY);
  updateEnemies();
  EXPECT_EQ(playerShotActive[1], GetParam().hits ? 0 : 1);
  EXPECT_EQ(enemies[1].hitPoints, GetParam().hits ? 4 : 5);
}

// The enemy covers x 100 to 114 and y 50 to 64. A shot at x 91 ends at 100 and hits, one at 90
// ends at 99 and misses; on the far side 114 hits and 115 misses.
INSTANTIATE_TEST_SUITE_P(
    Edges, ShotOverlap,
    testing::Values(OverlapCase{100, 50, true}, OverlapCase{114, 64, true}, OverlapCase{115, 50, false},
                    OverlapCase{100, 65, false}, OverlapCase{91, 41, true}, OverlapCase{90, 50, false},
                    OverlapCase{100, 40, false}, OverlapCase{91, 64, true}), PrintedCaseName());

TEST_F(Enemies, AHitSpendsTheShotAndExplodesOnTheEnemy) {
  placeEnemy(1, 5, 100, 50, 1, -2).hitPoints = 3;
  GameObject& shot = placePlayerShot(2, 103, 50);
  shotPower = 3;
  updateEnemies();
  EXPECT_EQ(enemies[1].hitPoints, 2);  // one point, whatever the shot's power
  EXPECT_EQ(playerShotActive[2], 0);
  EXPECT_EQ(+shot.y, 180);
  ASSERT_EQ(activeExplosions(), 1);
  // The explosion takes the enemy's moved corner (101, 48) and its velocity, not the place of the
  // shot at (103, 50).
  EXPECT_EQ(+explosions[1].x, 101);
  EXPECT_EQ(+explosions[1].y, 48);
  EXPECT_EQ(+explosions[1].vx, 1);
  EXPECT_EQ(+explosions[1].vy, -2);
}

TEST_F(Enemies, TwoShotsKillingInOneFrameDropOneBonus) {
  placeEnemy(1, 5, 100, 50, 2, 3).hitPoints = 1;
  placePlayerShot(1, 102, 53);  // the enemy moves to (102, 53) first
  placePlayerShot(3, 104, 55);
  // Must be taken before the update: the kill draws one of the four bonus kinds, templates 13 to
  // 16, and this is the index it will get.
  const uint16_t bonusDraw = nextRandoms({4})[0];
  updateEnemies();
  EXPECT_EQ(playerShotActive[1], 0);
  EXPECT_EQ(playerShotActive[3], 0);
  EXPECT_EQ(enemyActive[1], 0);
  EXPECT_EQ(activeExplosions(), 5);  // one per shot and three for the kill
  ASSERT_EQ(activeBonuses(), 1);
  const GameObject& b = bonuses[1];
  EXPECT_EQ(b.firstFrame, templates[13 + bonusDraw].firstFrame);
  EXPECT_EQ(+b.x, 102);
  EXPECT_EQ(+b.y, 53);
  EXPECT_EQ(+b.vx, -1);  // opposite to the enemy's heading
  EXPECT_EQ(+b.vy, -1);
  EXPECT_EQ(+b.ticks, 10);
  // The first shot brings 1 to 0 and kills; the second takes the unsigned byte from 0 to 255. Only
  // reaching zero counts as a kill, so there is no second bonus.
  EXPECT_EQ(enemies[1].hitPoints, 255);  // the second shot still counted
}

struct DropCase {
  int16_t vx, vy, bonusVx, bonusVy;
};

std::ostream& operator<<(std::ostream& os, const DropCase& c) { return os << "heading " << c.vx << "," << c.vy; }

class BonusDrift : public testing::TestWithParam<DropCase> {};

TEST_P(BonusDrift, OppositeToTheEnemysHeading) {
  resetWorld2State();
  player.vy = 0;
  placeEnemy(1, 5, 100, 50, GetParam().vx, GetParam().vy).hitPoints = 1;
  // The enemy moves before the shots are tested, so the shot is put where the enemy will be, not
  // where it starts.
  placePlayerShot(1, static_cast<int16_t>(100 + GetParam().vx), static_cast<int16_t>(50 + GetParam().vy));
  updateEnemies();
  ASSERT_EQ(activeBonuses(), 1);
  EXPECT_EQ(+bonuses[1].vx, GetParam().bonusVx);
  EXPECT_EQ(+bonuses[1].vy, GetParam().bonusVy);
}

// Only the sign of the heading counts: (3, 2) gives (-1, -1), 5 up gives 1 down, and an axis at
// rest stays at rest.
INSTANTIATE_TEST_SUITE_P(Headings, BonusDrift,
                         testing::Values(DropCase{3, 2, -1, -1}, DropCase{-2, 0, 1, 0}, DropCase{0, -5, 0, 1},
                                         DropCase{0, 0, 0, 0}), PrintedCaseName());

TEST_F(Enemies, ZeroHitPointsTake256Hits) {
  GameObject& e = scripted({});
  // A hit subtracts before it tests for zero. The first hit wraps 0 to 255, the 255th leaves 1 and
  // the 256th reaches 0 and kills.
  e.hitPoints = 0;
  for (int hit = 1; hit <= 255; ++hit) {
    placePlayerShot(1, 40, 20);
    updateEnemies();
    ASSERT_EQ(enemyActive[1], 1) << "hit " << hit;
    // Each hit starts an explosion in the first free slot; freeing it keeps the explosion table
    // from filling up over the loop.
    explosionActive[1] = 0;
  }
  EXPECT_EQ(e.hitPoints, 1);
  placePlayerShot(1, 40, 20);
  updateEnemies();
  EXPECT_EQ(enemyActive[1], 0);
  EXPECT_EQ(activeBonuses(), 1);
}

TEST_F(Enemies, AnEnemyRammingAndShotInOneFrameStillRunsItsShotTests) {
  placeEnemy(1, 5, 150, 75).hitPoints = 1;
  placePlayerShot(1, 150, 75);
  updateEnemies();
  EXPECT_EQ(ships, 19);
  EXPECT_EQ(playerShotActive[1], 0);
  // A ram drops nothing, so the bonus shows that the shot's kill was carried out on an enemy the
  // ram had already freed.
  EXPECT_EQ(activeBonuses(), 1);
}

// --- Scripts ---

// Velocity after each frame: what the frame's script step leaves for the next frame.
Velocities runFrames(int frames) {
  Velocities seen;
  for (int f = 0; f < frames; ++f) {
    updateEnemies();
    seen.emplace_back(static_cast<int16_t>(enemies[1].vx), static_cast<int16_t>(enemies[1].vy));
  }
  return seen;
}

TEST_F(Enemies, MoveMoveHold) {
  // A move is three bytes: duration, vx, vy. Byte 2 moves (0, 2) for three frames, byte 5 stands
  // still for one, and the 0 at byte 8 is a hold.
  GameObject& e = scripted({3, 0, 2, 1, 0, 0, 0});
  std::vector<int16_t> ys;
  for (int f = 0; f < 8; ++f) {
    updateEnemies();
    ys.push_back(e.y);
  }
  // Frame 1 reads the move; (0, 2) carries it in frames 2..4, then (0, 0) in frame 5 and on.
  EXPECT_EQ(ys, (std::vector<int16_t>{20, 22, 24, 26, 26, 26, 26, 26}));
  // A hold does not advance the position, so it stays on byte 8 however many frames follow.
  EXPECT_EQ(e.scriptPos, 8);
  EXPECT_EQ(+e.scriptTimer, 0);
}

TEST_F(Enemies, MoveVelocitiesAreSignedBytes) {
  scripted({5, -3, -128});
  updateEnemies();
  EXPECT_EQ(velocity(), std::make_pair(int16_t{-3}, int16_t{-128}));
  EXPECT_EQ(+enemies[1].scriptTimer, 5);
  EXPECT_EQ(enemies[1].scriptPos, 5);
}

TEST_F(Enemies, AJumpReadsItsTargetInTheSameFrame) {
  // 2: move 2 (1, 0); 5: jump to 2.
  GameObject& e = scripted({2, 1, 0, -1, 2});
  runFrames(3);  // frame 1 reads the move; frame 3 reads the jump and the move again
  EXPECT_EQ(e.scriptPos, 5);
  // The timer is back at its full 2, so the jump cost no frame of its own. The x of 42 comes from
  // two moves, as frame 1 only reads.
  EXPECT_EQ(+e.scriptTimer, 2);
  EXPECT_EQ(+e.x, 42);
}

// A jump is followed within the same frame, so one that leads back to itself would never end. The
// reader has to give up, leaving timer 0 and the velocity as it was.
TEST_F(Enemies, AJumpChainWithNoOtherOpHolds) {
  GameObject& e = scripted({4, 2, 0, -1, 5});  // a move, then a jump to itself
  runFrames(5);                                // the move runs out in frame 5
  EXPECT_EQ(e.scriptPos, 5);
  EXPECT_EQ(+e.scriptTimer, 0);
  runFrames(3);
  EXPECT_EQ(velocity(), std::make_pair(int16_t{2}, int16_t{0}));  // holds its velocity
  EXPECT_EQ(+e.scriptTimer, 0);
  // Eight frames ran and the first only read the move, which leaves seven steps of 2: x 54.
  EXPECT_EQ(+e.x, 40 + 2 * 7);
}

TEST_F(Enemies, AJumpChainThroughSeveralJumpsHolds) {
  GameObject& e = scripted({-1, 6, 0, 0, -1, 2});  // 2 -> 6 -> 2 -> ...
  // Returning from this call is already part of the test, since the two jumps lead to each other
  // without an op that takes time.
  updateEnemies();
  EXPECT_EQ(+e.scriptTimer, 0);
  EXPECT_EQ(enemyActive[1], 1);
}

TEST_F(Enemies, AJumpPastTheRowHolds) {
  GameObject& e = scripted({1, 1, 1, -1, 200});
  runFrames(3);
  // The target reads back as 200, not -56, so jump targets are unsigned although velocities are
  // signed. The row ends at byte 40 and anything past it reads as 0, a hold.
  EXPECT_EQ(e.scriptPos, 200);
  EXPECT_EQ(+e.scriptTimer, 0);
  EXPECT_EQ(velocity(), std::make_pair(int16_t{1}, int16_t{1}));
}

TEST_F(Enemies, AScriptRunningOffItsRowReadsNothingOfTheNextCell) {
  setCellRecord(kHome + 1, 5, 9, {7, 7, 7, 7});  // the next cell's row must stay unread
  GameObject& e = scripted({});
  cellRow[kHome][39] = 1;  // a move at the last script byte: vx from byte 40, vy from past it
  e.scriptPos = 39;
  updateEnemies();
  // The vy comes from position 41, one past the row, and must read as 0 rather than spill into the
  // neighbour's bytes. The move still advances by three, from 39 to 42.
  EXPECT_EQ(velocity(), std::make_pair(int16_t{0}, int16_t{0}));
  EXPECT_EQ(e.scriptPos, 42);
  runFrames(2);
  EXPECT_EQ(e.scriptPos, 42);  // holds past the end
  EXPECT_EQ(velocity(), std::make_pair(int16_t{0}, int16_t{0}));
}

TEST_F(Enemies, ScriptByteStaysInsideItsRow) {
  setCellRecord(kHome, 5, 9, {});
  cellRow[kHome][40] = 0;
  // This byte directly follows byte 40 of the row before it, so a reader without the bound would
  // return 33 for position 41 instead of 0.
  cellRow[kHome + 1][0] = 33;
  EXPECT_EQ(scriptByte(kHome, 1), 9);
  EXPECT_EQ(scriptByte(kHome, 41), 0);
  EXPECT_EQ(scriptByte(kHome, -1), 0);
  // Cells run from 1 to 320; the numbers on either side give 0 too, which the script reader takes
  // as a hold.
  EXPECT_EQ(scriptByte(0, 2), 0);
  EXPECT_EQ(scriptByte(321, 2), 0);
  EXPECT_EQ(scriptByte(kHome + 1, 0), 33);
}

TEST_F(Enemies, AStopOpEndsTheReadingForGood) {
  GameObject& e = scripted({1, 1, -1, -5, 9, 9, 9});
  runFrames(6);
  // The op itself becomes the timer and is not counted down. A negative timer keeps the script
  // from being read, so the position stays on byte 5 and the last velocity goes on.
  EXPECT_EQ(+e.scriptTimer, -5);
  EXPECT_EQ(e.scriptPos, 5);
  EXPECT_EQ(velocity(), std::make_pair(int16_t{1}, int16_t{-1}));
}

TEST_F(Enemies, ANegativeFireDelayStopsTheReading) {
  // A fire op is four bytes: -2, pattern, speed, delay. The delay goes into the timer, so -7 acts
  // just like a stop op.
  GameObject& e = scripted({-2, 0x10, 1, -7, 3, 5, 5});
  runFrames(4);
  EXPECT_EQ(+e.scriptTimer, -7);
  EXPECT_EQ(activeEnemyShots(), 1);  // fired once, never again
}

struct PatternShot {
  int16_t x, y, vx, vy;
};

TEST_F(Enemies, FirePatternFFAtSpeedTwoSendsEightShots) {
  GameObject& e = scripted({-2, 0xFF, 2, 4});
  updateEnemies();
  ASSERT_EQ(activeEnemyShots(), 8);
  // Each set bit of the pattern sends one shot, and the shots fill the slots in this order. Corner
  // shots start 0 or 16 pixels from the enemy's corner and move on both axes; the side shots start
  // near the middle of an edge and move on one.
  const PatternShot expected[8] = {{40, 20, -2, -2}, {56, 20, 2, -2}, {40, 36, -2, 2}, {56, 36, 2, 2},
                                   {47, 20, 0, -2},  {48, 36, 0, 2},  {40, 28, -2, 0}, {56, 28, 2, 0}};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(+enemyShots[k + 1].x, expected[k].x);
    EXPECT_EQ(+enemyShots[k + 1].y, expected[k].y);
    EXPECT_EQ(+enemyShots[k + 1].vx, expected[k].vx);
    EXPECT_EQ(+enemyShots[k + 1].vy, expected[k].vy);
    EXPECT_EQ(enemyShots[k + 1].frame, 17);  // the animated shot
  }
  EXPECT_EQ(+e.scriptTimer, 4);
  EXPECT_EQ(e.scriptPos, 6);
}

TEST_F(Enemies, FireSpeedIsASignedByte) {
  scripted({-2, 0x80, -3, 4});
  updateEnemies();
  ASSERT_EQ(activeEnemyShots(), 1);
  // 0x80 alone selects the shot that starts at the right edge, x + 16, and normally flies right.
  // The negative speed reverses it without changing its start.
  EXPECT_EQ(+enemyShots[1].vx, -3);
  EXPECT_EQ(+enemyShots[1].x, 56);
}

TEST_F(Enemies, FirePatternZeroAimsOneShotAtTheShip) {
  scripted({-2, 0, 2, 4}, 40, 20);
  player.x = 48 + 100;  // 100 right of and 20 below the shot's start (x + 8, y + 8)
  player.y = 28 + 20;
  updateEnemies();
  ASSERT_EQ(activeEnemyShots(), 1);
  EXPECT_EQ(+enemyShots[1].x, 48);
  EXPECT_EQ(+enemyShots[1].y, 28);
  EXPECT_EQ(+enemyShots[1].vx, 3);
  EXPECT_EQ(+enemyShots[1].vy, 1);
  // An aimed shot shows sprite 16, while the pattern shots show the animated 17.
  EXPECT_EQ(enemyShots[1].frame, 16);
}

TEST_F(Enemies, AHoldIsReadAgainEachFrame) {
  GameObject& e = scripted({0, 1, 1, 1});
  // The hold sets no velocity of its own, so this value must survive and carry x from 40 to 46 in
  // three frames.
  e.vx = 2;
  runFrames(3);
  EXPECT_EQ(e.scriptPos, 2);
  EXPECT_EQ(+e.scriptTimer, 0);
  EXPECT_EQ(+e.x, 46);
}

// --- Turning ---

TEST_F(Enemies, AClockwiseTurnSwingsTheHeadingUpRightDownLeft) {
  // Turn clockwise from (-2, -2), rate 2 (every frame), for 20 frames.
  GameObject& e = scripted({-3, -2, -2, 2, 20});
  updateEnemies();  // reads the turn
  EXPECT_EQ(e.turnCw, 1);
  // A turn is five bytes: op, start vx, start vy, rate, duration. From byte 2 that ends at byte 7.
  EXPECT_EQ(e.scriptPos, 7);
  // The steps are uneven and swing out to -3 on the way, but nine of them come back to the
  // starting (-2, -2). The list pins the exact path, not just the direction.
  const Velocities expected = {{-1, -2}, {1, -1}, {2, 0}, {1, 2}, {0, 2},
                               {-1, 1},  {-2, 0}, {-3, -1}, {-2, -2}};
  EXPECT_EQ(runFrames(9), expected);
}

TEST_F(Enemies, ACounterClockwiseTurnSwingsTheOtherWay) {
  GameObject& e = scripted({-4, 2, -2, 1, 20});
  updateEnemies();
  EXPECT_EQ(e.turnCcw, 1);
  // From up and right the heading passes straight up, then left, then down, the mirror of the
  // clockwise swing. Rate 1 steps it in every frame.
  const Velocities expected = {{1, -2}, {0, -2}, {-1, -2}, {-2, -1}, {-1, 1}};
  EXPECT_EQ(runFrames(5), expected);
}

struct RateCase {
  int rate;
  int framesPerStep;
};

std::ostream& operator<<(std::ostream& os, const RateCase& c) { return os << "rate " << c.rate; }

class TurnRate : public testing::TestWithParam<RateCase> {};

TEST_P(TurnRate, TurnsWhenTicksAreAMultipleOfTheRate) {
  resetWorld2State();
  player.vy = -100;  // the scroll cancels the turn's speed, so the enemy stays in the area
  // A clockwise turn heading up with no limit on vx: each step only adds 1 to vy.
  setCellRecord(kHome, 5, 3, {-3, 0, -100, GetParam().rate, 100});
  GameObject& e = placeEnemy(1, 5, 40, 20);
  e.homeCell = kHome;
  // This frame only reads the turn and raises ticks from 10 to 12, which is why the counted frames
  // below start at 12.
  updateEnemies();
  std::vector<int> stepFrames;
  int16_t vy = e.vy;
  for (int f = 1; f <= 12; ++f) {
    updateEnemies();
    // The velocity changes only when a turn step is taken, so a different vy marks the frame of a
    // step.
    if (e.vy != vy) stepFrames.push_back(f);
    vy = e.vy;
  }
  std::vector<int> expected;
  if (GetParam().framesPerStep > 0) {
    // Frame f starts with ticks 12 + 2 (f - 1).
    for (int f = 1; f <= 12; ++f)
      if ((12 + 2 * (f - 1)) % std::abs(GetParam().rate) == 0) expected.push_back(f);
    EXPECT_EQ(expected.size(), static_cast<size_t>(12 / GetParam().framesPerStep));
  }
  EXPECT_EQ(stepFrames, expected);
}

// Ticks are even here, so rate 1 acts like 2 and rate 3 like 6: it meets 12, 18, 24 and 30, one
// frame in three. The sign is ignored, and rate 0 never steps.
INSTANTIATE_TEST_SUITE_P(Rates, TurnRate,
                         testing::Values(RateCase{1, 1}, RateCase{2, 1}, RateCase{3, 3}, RateCase{4, 2},
                                         RateCase{-4, 2}, RateCase{6, 3}, RateCase{0, 0}), PrintedCaseName());

// Rate 0 has to skip the multiple-of-rate test, as a remainder by zero is undefined. The duration
// still runs: the third frame reads the move to (0, 0) and clears the turn flag.
TEST_F(Enemies, ATurnWithRateZeroKeepsItsStartVelocityForItsDuration) {
  GameObject& e = scripted({-3, 2, -1, 0, 3, 1, 0, 0});
  updateEnemies();
  EXPECT_EQ(runFrames(3), (Velocities{{2, -1}, {2, -1}, {0, 0}}));
  EXPECT_EQ(e.turnCw, 0);
}

TEST_F(Enemies, ReadingTheNextOpEndsTheTurn) {
  GameObject& e = scripted({-3, -2, -2, 2, 2, 5, 1, 1});
  updateEnemies();
  runFrames(2);
  EXPECT_EQ(e.turnCw, 0);
  // Exactly the new move's velocity: no turn step may be applied on top once the next op has been
  // read.
  EXPECT_EQ(velocity(), std::make_pair(int16_t{1}, int16_t{1}));
  EXPECT_EQ(+e.scriptTimer, 5);
}

TEST_F(Enemies, ATurnWithNegativeDurationGoesOnForGood) {
  GameObject& e = scripted({-3, -2, -2, 2, -9});
  updateEnemies();
  const Velocities seen = runFrames(12);
  EXPECT_EQ(e.turnCw, 1);
  // A negative duration stops the reading like any negative timer, but the turn flag stays set, so
  // the heading keeps swinging.
  EXPECT_EQ(+e.scriptTimer, -9);
  EXPECT_EQ(seen[8], std::make_pair(int16_t{-2}, int16_t{-2}));  // came round once
}

// The fire op ends at byte 5 and its delay, -3, is then taken as the next op. Byte 6 is stepped
// over as if it held that op, so its 9 is ignored and the turn reads (-2, -2), rate 2 and duration
// 4 from bytes 7 to 10.
TEST_F(Enemies, AFireDelayOfMinusThreeStartsATurnAtOnce) {
  GameObject& e = scripted({-2, 0x10, 1, -3, 9, -2, -2, 2, 4});
  updateEnemies();
  EXPECT_EQ(activeEnemyShots(), 1);
  EXPECT_EQ(e.turnCw, 1);
  EXPECT_EQ(e.scriptPos, 11);
  EXPECT_EQ(+e.scriptTimer, 4);
  EXPECT_EQ(velocity(), std::make_pair(int16_t{-2}, int16_t{-2}));
  EXPECT_EQ(runFrames(1), (Velocities{{-1, -2}}));
}

// The clockwise turn stores its duration, -4, in the timer, and that is run at once as a
// counter-clockwise turn. Byte 7 is skipped as its op byte, so (3, 3), rate 1 and duration 6 come
// from bytes 8 to 11, and both flags end up set.
TEST_F(Enemies, AClockwiseTurnWhoseDurationIsMinusFourAlsoTurnsCounterClockwise) {
  GameObject& e = scripted({-3, 1, 1, 2, -4, 7, 3, 3, 1, 6});
  updateEnemies();
  EXPECT_EQ(e.turnCw, 1);
  EXPECT_EQ(e.turnCcw, 1);
  EXPECT_EQ(e.scriptPos, 12);
  EXPECT_EQ(+e.scriptTimer, 6);
  EXPECT_EQ(velocity(), std::make_pair(int16_t{3}, int16_t{3}));
}

// --- Drawing ---

TEST_F(Enemies, AreDrawnInTheirOwnColoursOverAShadow) {
  fillPage(9);
  placeEnemy(1, 5, 16, 20);  // sprite 12: colour 13 in the test bank, 8 x 4
  updateEnemies();
  EXPECT_EQ(pixelAt(16, 20), 13);
  EXPECT_EQ(pixelAt(23, 23), 13);
  EXPECT_EQ(pixelAt(24, 26), 0);  // shadow, 3 right and 3 down
  EXPECT_EQ(pixelAt(17, 26), 9);  // shadow starts at x + 3
  EXPECT_EQ(pixelAt(25, 20), 9);
  // The shadow is drawn in black, yet shadowColour has to read 7 once the update returns.
  EXPECT_EQ(shadowColour, 7);
}

TEST_F(Enemies, AFreedEnemyIsStillDrawnInItsLastFrame) {
  fillPage(9);
  placeEnemy(1, 5, 16, 75).hitPoints = 1;
  placePlayerShot(1, 16, 75);
  updateEnemies();
  EXPECT_EQ(enemyActive[1], 0);
  // The shot killed the enemy earlier in this same call, so its colour on the page shows that
  // drawing does not depend on the active flag any more.
  EXPECT_EQ(pixelAt(16, 75), 13);
}

}  // namespace
