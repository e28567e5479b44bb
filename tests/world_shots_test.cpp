// SPDX-License-Identifier: GPL-2.0-or-later
// Enemy shots: flight over the scrolling map, bounds, animation, hits on the visible ship with
// their messages, and the drawing as a one-colour silhouette.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "gfx/sprites.h"
#include "tests/support/case_name.h"
#include "tests/support/world2_fixture.h"
#include "world/enemy_shots.h"
#include "world/state.h"

namespace {

// Runs updateEnemyShots on hand-placed shots and checks what the pass does to the shared world
// globals. A test puts shots into slots with placeEnemyShot, calls the pass once or in a loop,
// then reads back the shot records, the active flags, the ship count, explosions, message
// variables or page pixels. Slots count from 1, and a freed slot keeps its last position, so a
// test can still read where a shot ended. The parameterised suites do not use this fixture and
// reset the world in their own bodies.
class EnemyShots : public World2Test {
 protected:
  void SetUp() override {
    World2Test::SetUp();
    // A shot's y changes by its own vy minus player.vy, so zero here leaves y to the shot's
    // velocity alone.
    player.vy = 0;
  }
};

TEST_F(EnemyShots, MoveWithTheirVelocityOverTheScrollingMap) {
  player.vy = -3;
  placeEnemyShot(1, 2, 10, 10, -2, 1);
  updateEnemyShots();
  EXPECT_EQ(+enemyShots[1].x, 8);
  // 10 + 1 - (-3) = 14. The unary plus hands EXPECT_EQ a promoted copy instead of a reference to
  // the field.
  EXPECT_EQ(+enemyShots[1].y, 14);
  EXPECT_EQ(+enemyShots[1].ticks, 12);
}

struct BoundsCase {
  int16_t x, y;
  bool stays;
};

// GoogleTest prints a case through this operator, which it finds because it shares the struct's
// namespace.
std::ostream& operator<<(std::ostream& os, const BoundsCase& c) { return os << "at " << c.x << "," << c.y; }

class ShotBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(ShotBounds, LeaveFivePixelsFurtherRightThanEnemies) {
  resetWorld2State();
  player.vy = 0;
  placeEnemyShot(1, 1, GetParam().x, GetParam().y);
  updateEnemyShots();
  EXPECT_EQ(enemyShotActive[1], GetParam().stays ? 1 : 0);
}

// Both limits are inclusive: x stays from -20 to 325 and y from -100 to 250.
INSTANTIATE_TEST_SUITE_P(Edges, ShotBounds,
                         testing::Values(BoundsCase{321, 10, true}, BoundsCase{325, 10, true},
                                         BoundsCase{326, 10, false}, BoundsCase{-20, 10, true},
                                         BoundsCase{-21, 10, false}, BoundsCase{10, -100, true},
                                         BoundsCase{10, -101, false}, BoundsCase{10, 250, true},
                                         BoundsCase{10, 251, false}), PrintedCaseName());

TEST_F(EnemyShots, KindOneKeepsItsSpriteAndKindTwoCyclesEveryFiveFrames) {
  placeEnemyShot(1, 1, 10, 10);
  placeEnemyShot(2, 2, 10, 10);
  std::vector<int> aimed, animated;
  for (int f = 0; f < 21; ++f) {
    updateEnemyShots();
    aimed.push_back(enemyShots[1].frame);
    animated.push_back(enemyShots[2].frame);
  }
  EXPECT_EQ(aimed, std::vector<int>(21, 16));
  // Frame f tests ticks 10 + 2 f: a multiple of 5 at frames 5, 10, 15 and 20.
  const std::vector<int> expected = {17, 17, 17, 17, 18, 18, 18, 18, 18, 19, 19,
                                     19, 19, 19, 20, 20, 20, 20, 20, 17, 17};
  // Entry i is the frame after i + 1 updates, so the first change, at ticks 20, shows at index 4.
  // After 20 the cycle returns to 17.
  EXPECT_EQ(animated, expected);
}

struct HitCase {
  int16_t x, y;
  bool hits;
};

std::ostream& operator<<(std::ostream& os, const HitCase& c) { return os << "at " << c.x << "," << c.y; }

class ShipOverlap : public testing::TestWithParam<HitCase> {};

// The ship (16 x 16) at (150, 75); a shot of kind 4 (4 x 2).
TEST_P(ShipOverlap, BoxesAnchoredAtTheirCorners) {
  resetWorld2State();
  player.vy = 0;
  placeEnemyShot(1, 4, GetParam().x, GetParam().y);
  updateEnemyShots();
  EXPECT_EQ(ships, GetParam().hits ? 19 : 20);
  EXPECT_EQ(enemyShotActive[1], GetParam().hits ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Edges, ShipOverlap,
                         testing::Values(HitCase{150, 75, true}, HitCase{165, 90, true}, HitCase{166, 75, false},
                                         HitCase{150, 91, false}, HitCase{147, 74, true}, HitCase{146, 75, false},
                                         HitCase{150, 73, false}), PrintedCaseName());

TEST_F(EnemyShots, AHitExplodesOnTheShipOnly) {
  player.vx = -3;
  placeEnemyShot(1, 2, 152, 77, 1, 1);
  updateEnemyShots();
  ASSERT_EQ(activeExplosions(), 1);
  // The explosion takes the ship's corner, not the shot's position near (153, 78).
  EXPECT_EQ(+explosions[1].x, 150);
  EXPECT_EQ(+explosions[1].y, 75);
  EXPECT_EQ(+explosions[1].vx, -3);  // moves with the ship
  EXPECT_EQ(+explosions[1].vy, 0);
}

TEST_F(EnemyShots, TwoHitsInOneFrameCostTwoShips) {
  placeEnemyShot(3, 1, 150, 75);
  placeEnemyShot(7, 3, 155, 80);
  updateEnemyShots();
  EXPECT_EQ(ships, 18);
  EXPECT_EQ(activeExplosions(), 2);
}

TEST_F(EnemyShots, FlyThroughAnInvisibleShip) {
  shipVisible = 0;
  placeEnemyShot(1, 1, 150, 75, 0, 1);
  for (int f = 0; f < 200; ++f) updateEnemyShots();
  EXPECT_EQ(ships, 20);
  EXPECT_EQ(enemyShotActive[1], 0);  // gone past the bottom
  // From 75 at one line per update, y reaches 251 on update 176; the freed slot then stays put for
  // the other 24.
  EXPECT_EQ(+enemyShots[1].y, 251);
}

TEST_F(EnemyShots, AShotLeavingTheAreaStillHitsInThatFrame) {
  player.x = 320;
  placeEnemyShot(1, 1, 325, 75, 1, 0);  // moves to 326: out, but on the ship's box
  updateEnemyShots();
  EXPECT_EQ(enemyShotActive[1], 0);
  EXPECT_EQ(ships, 19);
}

struct MessageCase {
  int16_t shipsBefore;
  const char* message;  // nullptr: none
};

std::ostream& operator<<(std::ostream& os, const MessageCase& c) { return os << c.shipsBefore << " ships"; }

class HitMessages : public testing::TestWithParam<MessageCase> {};

// The message follows the count after the hit: 11 becomes 10 and reports ten, while 10 becomes 9
// and stays silent. Trailing spaces belong to the expected text.
TEST_P(HitMessages, NameTheShipsLeft) {
  resetWorld2State();
  player.vy = 0;
  ships = GetParam().shipsBefore;
  placeEnemyShot(1, 1, 150, 75);
  updateEnemyShots();
  EXPECT_EQ(ships, GetParam().shipsBefore - 1);
  if (GetParam().message) {
    EXPECT_EQ(msgText, GetParam().message);
    EXPECT_EQ(msgTimer, 50);
    EXPECT_EQ(msgActive, 1);
  } else {
    EXPECT_EQ(msgActive, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ships, HitMessages,
                         testing::Values(MessageCase{11, "YOU HAVE ONLY TEN SHIPS "},
                                         MessageCase{6, "YOU HAVE ONLY FIVE SHIPS"},
                                         MessageCase{4, "YOU HAVE ONLY THREE SHIPS "},
                                         MessageCase{10, nullptr}, MessageCase{5, nullptr},
                                         MessageCase{1, nullptr}), PrintedCaseName());

TEST_F(EnemyShots, AreDrawnInColourSevenOverABlackShadow) {
  // Background 9 differs from the sprite's own 3, the silhouette's 7 and the shadow's 0, so each
  // pixel read tells which of them is on top.
  fillPage(9);
  placeEnemyShot(1, 2, 40, 20);  // sprite 17: colour 3 in the test bank
  updateEnemyShots();
  EXPECT_EQ(pixelAt(40, 20), 7);
  EXPECT_EQ(pixelAt(47, 23), 7);
  EXPECT_EQ(pixelAt(50, 26), 0);
  EXPECT_EQ(pixelAt(42, 26), 9);
  EXPECT_EQ(shadowColour, 7);
}

TEST_F(EnemyShots, OnlyUsableSlotsAreVisited) {
  // The shot sits right on the ship, so a loop running one slot too far would cost a ship.
  placeEnemyShot(kEnemyShotSlots + 1, 1, 150, 75);  // the spare slot
  updateEnemyShots();
  EXPECT_EQ(ships, 20);
  EXPECT_EQ(+enemyShots[kEnemyShotSlots + 1].x, 150);
}

}  // namespace
