// SPDX-License-Identifier: GPL-2.0-or-later
// The player's frame step: direction table, limits and resting values, firing, the view
// position, the cell under a shot, one-cell and multi-cell targets, and what is drawn.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gfx/display.h"
#include "gfx/sprites.h"
#include "io/keyboard.h"
#include "tests/support/world1_fixture.h"
#include "tests/support/world2_fixture.h"
#include "world/map.h"
#include "world/player.h"
#include "world/state.h"

namespace {

// Each key is one bit, so diagonals are two bits joined, and fire can be held along with any of
// them without changing the direction bits.
constexpr uint8_t kUp = 0x01, kDown = 0x02, kRight = 0x04, kLeft = 0x08, kFire = 0x10;
constexpr int kWreck = kWorld1Blocks - 2;

class PlayerStep : public World1Test {
 protected:
  // The view and the ship stand still over map line 500 unless a test moves them.
  void SetUp() override {
    World1Test::SetUp();
    player.vx = 0;
    player.vy = 0;
    // The view's offset counts bytes from the map image at 20000, 40 to a line: 20000 + 40 * 500 =
    // 40000.
    scrollOffset = 40000;
  }
  // The shot is put straight into its slot, past the firing code, so fireDelay stays as it was.
  // With the default zero speed it stays put on screen only while player.vy is 0, because the
  // scroll is taken from its y.
  static GameObject& placeShot(int slot, int16_t x, int16_t y, int16_t vx = 0, int16_t vy = 0) {
    GameObject& s = playerShots[slot];
    s.x = x;
    s.y = y;
    s.vx = vx;
    s.vy = vy;
    s.ticks = 0;
    s.frame = 9;
    playerShotActive[slot] = 1;
    return s;
  }
  // Counts both gun colours, 7 and 14, so a test for a missing shot holds whatever shotPower is.
  static int shotPixels(int16_t x, int16_t y) {
    return world1CountColour(0, x, y, 8, 8, 7) + world1CountColour(0, x, y, 8, 8, 14);
  }
  // Cells count from 1, ten to a row. Cell 173 gives row 17 and offset 41760; its column 2 starts
  // at x 64.
  static uint16_t rowOf(int cell) { return static_cast<uint16_t>(20000 + 1280 * ((cell - 1) / 10)); }
  static bool wrecked(int cell) {
    return world1CountColour(rowOf(cell), 32 * ((cell - 1) % 10), 0, 32, 32, world1BlockColour(kWreck)) == 32 * 32;
  }
  // These tests load no map, so an untouched cell still has colour 0 all over its 1024 pixels.
  static bool untouched(int cell) { return world1CountColour(rowOf(cell), 32 * ((cell - 1) % 10), 0, 32, 32, 0) == 32 * 32; }
};

struct DirectionCase {
  uint8_t keys;
  int16_t vx, vy;
  uint8_t frame;
  int16_t shotFrame;
};

TEST_F(PlayerStep, EachDirectionSetsVelocitySpriteAndShotSprite) {
  // Opposite directions share a shot sprite: 9 for vertical, 8 for horizontal, 10 and 11 for the
  // two diagonals. The last case adds a bit that names no direction; it is remembered in lastKeys
  // but does not disturb the choice.
  const DirectionCase cases[] = {
      {kUp, 0, -3, 0, 9},           {kDown, 0, 3, 1, 9},          {kRight, 3, 0, 3, 8},
      {kLeft, -3, 0, 2, 8},         {kUp | kRight, 3, -3, 5, 10}, {kUp | kLeft, -3, -3, 4, 11},
      {kDown | kLeft, -3, 3, 7, 10}, {kDown | kRight, 3, 3, 6, 11}, {kUp | 0x20, 0, -3, 0, 9},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.keys));
    SetUp();
    // 7 and 99 appear nowhere in the table, so any value the direction step left alone would fail.
    player.vx = 7;
    player.vy = 7;
    player.frame = 99;
    shotFrame = 99;
    keyBits = c.keys;
    updatePlayer();
    EXPECT_EQ(lastKeys, c.keys);
    EXPECT_EQ(int{player.vx}, c.vx);
    EXPECT_EQ(int{player.vy}, c.vy);
    EXPECT_EQ(player.frame, c.frame);
    EXPECT_EQ(shotFrame, c.shotFrame);
    EXPECT_EQ(int{player.x}, 150 + c.vx);  // the new velocity moves the ship in the same frame
    // Vertical flight moves the view and not the ship: three lines up are 120 bytes, giving 39880,
    // while player.y stays 75.
    EXPECT_EQ(scrollOffset, 40000 + 40 * c.vy);
    EXPECT_EQ(int{player.y}, 75);
  }
}

TEST_F(PlayerStep, OppositeKeysOnlyRememberTheKeys) {
  // Each value holds both Up and Down or both Right and Left, even where a third key would give a
  // direction. The keys are stored all the same, and velocity and sprites stay as they were.
  for (uint8_t keys : {3, 7, 11, 12, 13, 14, 15, 3 | kFire}) {
    SCOPED_TRACE(static_cast<int>(keys));
    SetUp();
    player.vx = 3;
    player.vy = -3;
    player.frame = 5;
    shotFrame = 10;
    keyBits = keys;
    updatePlayer();
    EXPECT_EQ(lastKeys, keys);
    EXPECT_EQ(int{player.vx}, 3);
    EXPECT_EQ(int{player.vy}, -3);
    EXPECT_EQ(player.frame, 5);
    EXPECT_EQ(shotFrame, 10);
  }
}

TEST_F(PlayerStep, ReleasedKeysKeepTheVelocityAndLastKeys) {
  lastKeys = kUp | kLeft;
  player.vx = -3;
  player.vy = -3;
  keyBits = 0;
  updatePlayer();
  EXPECT_EQ(lastKeys, kUp | kLeft);
  EXPECT_EQ(int{player.vx}, -3);
  EXPECT_EQ(int{player.vy}, -3);
  // The fire bit alone counts as no direction, so lastKeys keeps the last steering keys even
  // though a shot may leave.
  keyBits = kFire;  // no direction key: no change either
  updatePlayer();
  EXPECT_EQ(lastKeys, kUp | kLeft);
}

TEST_F(PlayerStep, TheSameDirectionAgainChangesNothingUnlessFireMakesTheKeysDiffer) {
  lastKeys = kRight;
  // The velocity contradicts the held key on purpose. Equal keyBits and lastKeys skip the table,
  // so it survives; adding fire makes the bytes differ and the table is applied again.
  player.vx = -3;
  player.frame = 2;
  keyBits = kRight;
  updatePlayer();
  EXPECT_EQ(int{player.vx}, -3);
  EXPECT_EQ(player.frame, 2);
  keyBits = kRight | kFire;
  updatePlayer();
  EXPECT_EQ(int{player.vx}, 3);
  EXPECT_EQ(player.frame, 3);
  EXPECT_EQ(lastKeys, kRight | kFire);
}

// scroll is a byte offset in the map image, so the resting values 17040 and 57120 stand for map
// lines -74 and 928.
struct LimitCase {
  const char* name;
  uint16_t scroll;
  int16_t x, vx, vy;
  uint8_t keys;  // held, and already lastKeys, so that the direction step changes nothing
  uint16_t wantScroll;
  int16_t wantX, wantVx, wantVy;
};

TEST_F(PlayerStep, LimitsComeBeforeTheMove) {
  // A position past a limit is first set to a fixed value, and then the velocity is added. At the
  // top, 17079 becomes 17160 and flying up takes 120, leaving 17040; stopped, it stays 17160. The
  // bottom sets 57000, the left edge 2 and the right edge 305. A held key towards the edge
  // restores the velocity before the move, and a position exactly at the limit is not corrected,
  // so 17080 ends at 16960.
  const LimitCase cases[] = {
      {"top, flying up", 17079, 150, 0, -3, kUp, 17040, 150, 0, -3},
      {"top, resting", 17040, 150, 0, -3, kUp, 17040, 150, 0, -3},
      {"top, stopped", 17079, 150, 0, 0, 0, 17160, 150, 0, 0},
      {"top, stopped with Up held", 17000, 150, 0, 0, kUp, 17040, 150, 0, -3},
      {"top, at the limit", 17080, 150, 0, -3, 0, 16960, 150, 0, -3},
      {"bottom, flying down", 57001, 150, 0, 3, kDown, 57120, 150, 0, 3},
      {"bottom, resting", 57120, 150, 0, 3, kDown, 57120, 150, 0, 3},
      {"bottom, stopped", 57120, 150, 0, 0, 0, 57000, 150, 0, 0},
      {"bottom, stopped with Down held", 57120, 150, 0, 0, kDown, 57120, 150, 0, 3},
      {"left, flying left", 40000, -1, -3, 0, kLeft, 40000, -1, -3, 0},
      {"left, stopped", 40000, -1, 0, 0, 0, 40000, 2, 0, 0},
      {"left, stopped with Left held", 40000, -5, 0, 0, kLeft, 40000, -1, -3, 0},
      {"left, at the limit", 40000, 0, -3, 0, 0, 40000, -3, -3, 0},
      {"right, flying right", 40000, 308, 3, 0, kRight, 40000, 308, 3, 0},
      {"right, released", 40000, 306, 3, 0, 0, 40000, 308, 3, 0},
      {"right, stopped", 40000, 308, 0, 0, 0, 40000, 305, 0, 0},
      {"right, stopped with Right held", 40000, 400, 0, 0, kRight, 40000, 308, 3, 0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    scrollOffset = c.scroll;
    player.x = c.x;
    player.vx = c.vx;
    player.vy = c.vy;
    keyBits = c.keys;
    lastKeys = c.keys;
    updatePlayer();
    EXPECT_EQ(scrollOffset, c.wantScroll);
    EXPECT_EQ(int{player.x}, c.wantX);
    EXPECT_EQ(int{player.vx}, c.wantVx);
    EXPECT_EQ(int{player.vy}, c.wantVy);
  }
}

TEST_F(PlayerStep, FlyingUpTheWholeMapEndsRestingAtTheTop) {
  scrollOffset = 56000;
  keyBits = kUp;
  // Without the limit 400 frames of 120 bytes would reach 8000, far above the map. The stop comes
  // after about 325 frames, so the rest of the loop checks that the resting value repeats.
  for (int frame = 0; frame < 400; ++frame) updatePlayer();
  EXPECT_EQ(scrollOffset, 17040);
  EXPECT_EQ(mapY, -74);
  EXPECT_EQ(mapTopGap, 74);
  keyBits = 0;
  // The velocity is still -3 after the release, so the limit and the move again cancel out to
  // 17040.
  updatePlayer();
  EXPECT_EQ(scrollOffset, 17040);
}

TEST_F(PlayerStep, ReleasedRightKeepsTheShipMovingUntilItRestsAtTheEdge) {
  keyBits = kRight;
  updatePlayer();
  keyBits = 0;
  int16_t x = player.x;
  for (int frame = 0; frame < 60; ++frame) {
    updatePlayer();
    // From 306 on, the limit sets x to 305 and the move adds 3, which gives 308. The run goes 303,
    // 306, 308 and then stays.
    EXPECT_EQ(int{player.x}, x < 306 ? x + 3 : 308);
    x = player.x;
    EXPECT_EQ(scrollOffset, 40000);
  }
  EXPECT_EQ(int{player.x}, 308);
  EXPECT_EQ(int{player.vx}, 3);
}

TEST_F(PlayerStep, CountsTheFrameAndTheFireDelay) {
  // frameCount is 16 bits wide and wraps to 0, whereas fireDelay stops at 0 and does not wrap.
  frameCount = 65535;
  fireDelay = 5;
  updatePlayer();
  EXPECT_EQ(int{frameCount}, 0);
  EXPECT_EQ(fireDelay, 4);
  fireDelay = 0;
  updatePlayer();
  EXPECT_EQ(int{frameCount}, 1);
  EXPECT_EQ(fireDelay, 0);
}

TEST_F(PlayerStep, AShotFiredMovingUpLeftFliesNineAcrossAndSixUpAFrame) {
  scrollOffset = 45000;
  keyBits = kUp | kLeft | kFire;
  updatePlayer();
  ASSERT_EQ(playerShotActive[1], 1);
  EXPECT_EQ(playerShotActive[2], 0);
  const GameObject& s = playerShots[1];
  EXPECT_EQ(int{s.vx}, -9);
  EXPECT_EQ(int{s.vy}, -9);
  EXPECT_EQ(s.frame, 11);
  EXPECT_EQ(int{s.ticks}, 1);  // fired, then flown in the same frame
  // The order within a frame shows here: the ship moves to 147, the shot starts there, then flies
  // its own -9. Its y changes by -9 - (-3) = -6, since the view climbs along with it.
  EXPECT_EQ(int{s.x}, 147 - 9);
  EXPECT_EQ(int{s.y}, 75 - 6);
  EXPECT_EQ(fireDelay, 10);
  updatePlayer();
  EXPECT_EQ(int{s.x}, 147 - 18);
  EXPECT_EQ(int{s.y}, 75 - 12);
  EXPECT_EQ(scrollOffset, 45000 - 2 * 120);
}

TEST_F(PlayerStep, HeldFireSendsAShotEveryTenFrames) {
  player.vy = -3;
  keyBits = kFire;
  std::set<int> fired;
  for (int frame = 1; frame <= 25; ++frame) {
    updatePlayer();
    // fireDelay is 10 only at the end of a frame that fired. It is counted down before the fire
    // test, so a delay set in frame 1 reaches 0 in frame 11 and the next shot leaves in that same
    // frame.
    if (fireDelay == 10) fired.insert(frame);
  }
  EXPECT_EQ(fired, (std::set<int>{1, 11, 21}));
}

TEST_F(PlayerStep, NoFourthShotWhileThreeAreInFlight) {
  for (int i = 1; i <= 3; ++i) placeShot(i, static_cast<int16_t>(20 * i), 40);
  keyBits = kFire;
  updatePlayer();
  // A refused shot leaves fireDelay at 0, so firing resumes in the very frame after a slot comes
  // free, and the freed slot is the one used.
  EXPECT_EQ(fireDelay, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(int{playerShots[i].x}, 20 * i);
  playerShotActive[2] = 0;
  updatePlayer();
  EXPECT_EQ(playerShotActive[2], 1);
  EXPECT_EQ(int{playerShots[2].x}, 150);
  EXPECT_EQ(fireDelay, 10);
}

TEST_F(PlayerStep, TheViewPositionFollowsTheScroll) {
  const struct {
    uint16_t scroll;
    int32_t mapY;
    int16_t gap;
  } cases[] = {{40000, 500, 0}, {20040, 1, 0}, {20000, 0, 0}, {19960, -1, 1}, {17160, -71, 71}, {57000, 925, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scroll);
    scrollOffset = c.scroll;
    updatePlayer();
    EXPECT_EQ(mapY, c.mapY);
    EXPECT_EQ(mapTopGap, c.gap);
  }
}

TEST_F(PlayerStep, TheCellUnderAPointRoundsHalvesAwayFromZero) {
  const struct {
    int32_t mapY;
    int16_t x, y;
    int cell;
  } cases[] = {
      {0, 0, 8, 1},        {0, 0, 23, 1},       {0, 0, 24, 11},      {0, 319, 24, 20},   {0, 31, 55, 11},
      {0, 32, 56, 22},     {-74, 40, 66, 0},    {-74, 40, 67, 2},    {-74, 0, 67, 1},    {-200, 0, 100, 0},
      {925, 0, 90, 311},   {925, 319, 90, 320}, {925, 0, 100, 0},    {925, 0, 149, 0},   {0, 320, 24, 0},
      {500, 320, 60, 0},   {500, 0, 0, 151},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mapY << " " << c.x << " " << c.y);
    mapY = c.mapY;
    EXPECT_EQ(mapCellAt(c.x, c.y), c.cell);
  }
}

TEST_F(PlayerStep, AtTheTopLimitAShotIsTestedFromLine67On) {
  scrollOffset = 17040;
  player.vy = -3;
  mapTargetHp[2] = 5;
  placeShot(1, 40, 66, 0, -3);  // moves with the view: stays on line 66
  updatePlayer();
  ASSERT_EQ(mapY, -74);
  EXPECT_EQ(mapTargetHp[2], 5);
  EXPECT_EQ(playerShotActive[1], 1);
  EXPECT_EQ(shotPixels(40, 66), 0);  // not drawn either
  placeShot(1, 40, 67, 0, -3);
  updatePlayer();
  EXPECT_EQ(mapTargetHp[2], 4);
  EXPECT_EQ(playerShotActive[1], 0);
}

TEST_F(PlayerStep, AShotRightOfTheLastColumnHitsNothing) {
  // Without a check on the column, row 16 and column 10 would give 16 * 10 + 10 + 1 = 171, a real
  // cell at the opposite edge.
  mapTargetHp[171] = 3;  // first cell of the row below the point's row
  placeShot(1, 320, 28);  // line 520: row 16
  updatePlayer();
  EXPECT_EQ(mapTargetHp[171], 3);
  EXPECT_EQ(playerShotActive[1], 1);
}

TEST_F(PlayerStep, AShotLeavesTheAreaPastItsEdges) {
  const struct {
    int16_t x, y;
    bool stays;
  } cases[] = {{321, 50, false}, {320, 50, true}, {-1, 50, false}, {0, 50, true},
               {50, 151, false}, {50, 150, true}, {50, -1, false}, {50, 0, true}};
  // The edges belong to the area: x 0 to 320 and y 0 to 150 stay, and one step beyond frees the
  // slot.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
    placeShot(1, c.x, c.y);
    updatePlayer();
    EXPECT_EQ(playerShotActive[1] == 1, c.stays);
  }
}

TEST_F(PlayerStep, ShotsMoveByTheirSpeedLessTheScroll) {
  player.vy = 3;
  placeShot(2, 100, 100, 4, -9);
  updatePlayer();
  EXPECT_EQ(int{playerShots[2].x}, 104);
  // Flying down adds to an upward shot's speed on screen, 12 lines in all. The sideways step is
  // the shot's own 4, because the map scrolls only vertically.
  EXPECT_EQ(int{playerShots[2].y}, 100 - 9 - 3);
  EXPECT_EQ(int{playerShots[2].ticks}, 1);
}

TEST_F(PlayerStep, AOneCellTargetOfOneHitPointFallsToTheSuperGun) {
  shotPower = 3;
  targetsLeft = 5;
  mapTargetHp[173] = 1;  // row 17, column 2
  placeShot(1, 70, 40);  // line 532: row 17
  updatePlayer();
  // The full power of 3 is taken off, so hit points may end below zero. The target still counts
  // once in targetsLeft.
  EXPECT_EQ(mapTargetHp[173], -2);
  EXPECT_EQ(targetsLeft, 4);
  EXPECT_EQ(playerShotActive[1], 0);
  EXPECT_EQ(shotPixels(70, 40), 0);
  EXPECT_TRUE(wrecked(173));
  EXPECT_TRUE(untouched(172));
  EXPECT_TRUE(untouched(174));
  EXPECT_EQ(drawPage, 0);
  ASSERT_EQ(world1ActiveExplosions(), 5);
  // The hit makes the first explosion at the shot's place; the fall adds four more at x - 6 and x
  // + 14, each with y - 5 and y + 5.
  const int16_t want[5][2] = {{70, 40}, {64, 35}, {84, 35}, {64, 45}, {84, 45}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(int{explosions[k + 1].x}, want[k][0]) << k;
    EXPECT_EQ(int{explosions[k + 1].y}, want[k][1]) << k;
    EXPECT_EQ(int{explosions[k + 1].vx}, 0);
    EXPECT_EQ(int{explosions[k + 1].vy}, 0);
  }
}

TEST_F(PlayerStep, AOneCellTargetThatSurvivesShowsNoShotAndNoWreck) {
  targetsLeft = 5;
  mapTargetHp[173] = 5;
  placeShot(1, 70, 40);
  updatePlayer();
  EXPECT_EQ(mapTargetHp[173], 4);
  EXPECT_EQ(targetsLeft, 5);
  EXPECT_EQ(playerShotActive[1], 0);
  EXPECT_EQ(shotPixels(70, 40), 0);
  EXPECT_TRUE(untouched(173));
  EXPECT_EQ(world1ActiveExplosions(), 1);
}

TEST_F(PlayerStep, ATwoByTwoTargetFallsWholeWithOnePraiseAndTenExplosions) {
  const int m = 173;
  // All four cells link to the main cell 173, whose hit points alone decide the fall. The 9 in the
  // others shows that their own values do not keep the target standing.
  for (int n : {m, m + 1, m + 10, m + 11}) {
    mapTargetLink[n] = m;
    mapTargetHp[n] = 9;
  }
  mapTargetHp[m] = 1;
  mapTargetHp[m + 2] = 7;  // a one-cell target beside it
  mapTargetLink[m + 12] = 175;  // a cell of another target
  mapTargetHp[m + 12] = 4;
  targetsLeft = 7;
  // The coming random numbers are taken before the update, with limits in the order the code asks
  // for them: 5 for the praise text, then an x and a y below 100 for each of ten explosions. A
  // change in that order breaks the expected positions.
  const std::vector<uint16_t> r = nextRandoms({5, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                               100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
  placeShot(1, 100, 70);  // column 3, line 562: row 18, cell m + 11
  updatePlayer();
  // Every cell of the target counts, so 7 goes down by 4 and not by 1.
  EXPECT_EQ(targetsLeft, 3);
  for (int n : {m, m + 1, m + 10, m + 11}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(wrecked(n));
    EXPECT_EQ(mapTargetLink[n], 0);
    EXPECT_LE(mapTargetHp[n], 0);
  }
  EXPECT_EQ(mapTargetHp[m], 0);
  EXPECT_EQ(mapTargetHp[m + 2], 7);
  EXPECT_TRUE(untouched(m + 2));
  EXPECT_EQ(mapTargetLink[m + 12], 175);
  EXPECT_EQ(mapTargetHp[m + 12], 4);
  EXPECT_TRUE(untouched(m + 12));
  EXPECT_EQ(msgText, praiseTexts[r[0]]);
  EXPECT_EQ(msgTimer, 80);
  EXPECT_EQ(msgActive, 1);
  EXPECT_EQ(playerShotActive[1], 0);
  EXPECT_EQ(shotPixels(100, 70), 0);
  EXPECT_EQ(drawPage, 0);
  // The hit's explosion, then ten around the shot; the tenth finds the table full.
  EXPECT_EQ(int{explosions[1].x}, 100);
  EXPECT_EQ(int{explosions[1].y}, 70);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    // Subtracting 50 spreads the explosions from 50 before the shot to 49 after it. Index k + 2
    // reaches 11, the spare slot, which is why only ten are counted as active.
    EXPECT_EQ(int{explosions[k + 2].x}, 100 - 50 + r[1 + 2 * k]);
    EXPECT_EQ(int{explosions[k + 2].y}, 70 - 50 + r[2 + 2 * k]);
  }
  EXPECT_EQ(world1ActiveExplosions(), 10);
}

TEST_F(PlayerStep, AThreeByThreeTargetWrecksEveryCellInItsOwnRowAndColumn) {
  const int m = 101;  // row 10, column 0
  for (int dr = 0; dr <= 20; dr += 10)
    for (int dc = 0; dc <= 2; ++dc) {
      // Cells in the next row are ten further on, so the target covers 101 to 103, 111 to 113 and
      // 121 to 123.
      mapTargetLink[m + dr + dc] = m;
      mapTargetHp[m + dr + dc] = 2;
    }
  targetsLeft = 9;
  shotPower = 3;
  scrollOffset = 32000;  // map line 300 at the top
  placeShot(1, 10, 33);   // line 325: row 10, the main cell
  updatePlayer();
  EXPECT_EQ(targetsLeft, 0);
  for (int dr = 0; dr <= 20; dr += 10)
    for (int dc = 0; dc <= 2; ++dc) EXPECT_TRUE(wrecked(m + dr + dc)) << m + dr + dc;
  // The cells just right of the target catch a wreck drawn one column too far.
  EXPECT_TRUE(untouched(m + 3));
  EXPECT_TRUE(untouched(m + 13));
}

TEST_F(PlayerStep, AMultiCellTargetThatSurvivesStillShowsTheShot) {
  world1Fill(0, 8000, 9);
  mapTargetLink[173] = 173;
  mapTargetLink[174] = 173;
  mapTargetHp[173] = 5;
  mapTargetHp[174] = 5;
  targetsLeft = 2;
  // The shot strikes cell 174, but the link sends the damage to 173, so 174 keeps its 5.
  placeShot(1, 100, 40);  // cell 174
  updatePlayer();
  EXPECT_EQ(mapTargetHp[173], 4);
  EXPECT_EQ(mapTargetHp[174], 5);
  EXPECT_EQ(targetsLeft, 2);
  EXPECT_EQ(playerShotActive[1], 0);
  // The slot is already free, yet the shot is drawn this one last time, unlike a hit on a one-cell
  // target, where it vanishes at once.
  EXPECT_EQ(world1CountColour(0, 100, 40, 8, 8, 7), 64);
  EXPECT_EQ(world1ActiveExplosions(), 1);
  EXPECT_TRUE(untouched(173));
  EXPECT_EQ(msgActive, 0);
}

TEST_F(PlayerStep, ALinkNamingNoCellOfTheMapCountsAsNoLink) {
  targetsLeft = 3;
  mapTargetLink[173] = 321;
  mapTargetHp[173] = 1;
  mapTargetLink[175] = 0xFFFF;
  placeShot(1, 70, 40);   // cell 173: a one-cell target by its own hit points
  placeShot(2, 135, 40);  // cell 175: no target, the shot flies on
  updatePlayer();
  EXPECT_EQ(targetsLeft, 2);
  EXPECT_TRUE(wrecked(173));
  // The one-cell path leaves the link as it is; only the fall of a linked target sets links to 0.
  EXPECT_EQ(mapTargetLink[173], 321);
  EXPECT_EQ(playerShotActive[2], 1);
  EXPECT_EQ(world1CountColour(0, 135, 40, 8, 8, 7), 64);
}

TEST_F(PlayerStep, AShotIsASolidShapeOverItsShadowInTheGunsColour) {
  for (uint8_t power : {1, 3}) {
    SCOPED_TRACE(static_cast<int>(power));
    SetUp();
    world1Fill(0, 8000, 9);
    shotPower = power;
    placeShot(1, 40, 20);
    updatePlayer();
    const uint8_t colour = power == 1 ? 7 : 14;
    EXPECT_EQ(world1CountColour(0, 40, 20, 8, 8, colour), 64);
    // The shadow is the same 8 by 8 shape three pixels right and down. The shot covers most of it,
    // leaving a strip of 3 by 8 on the right and one of 5 by 3 below.
    EXPECT_EQ(world1CountColour(0, 48, 23, 3, 8, 0), 24);  // shadow right of the shot
    EXPECT_EQ(world1CountColour(0, 43, 28, 5, 3, 0), 15);  // and below it
    EXPECT_EQ(world1Pixel(0, 51, 23), 9);
    EXPECT_EQ(shadowColour, 7);
  }
}

TEST_F(PlayerStep, TheShipIsDrawnOverItsShadowAndOnlyOnEvenFramesWhileInvisible) {
  world1Fill(0, 8000, 9);
  player.frame = 4;
  updatePlayer();
  EXPECT_EQ(world1CountColour(0, 150, 75, 8, 8, world1SpriteColour(4)), 64);
  EXPECT_EQ(world1CountColour(0, 158, 78, 3, 8, 0), 24);
  EXPECT_EQ(world1CountColour(0, 153, 83, 5, 3, 0), 15);
  EXPECT_EQ(shadowColour, 7);

  world1Fill(0, 8000, 9);
  shipVisible = 0;
  // frameCount goes up before the ship is drawn, so 20 becomes an odd 21 and the ship is left out.
  frameCount = 20;
  updatePlayer();  // frame 21
  // 11 by 11 takes in the sprite and its shifted shadow, so neither may be drawn on the skipped
  // frame.
  EXPECT_EQ(world1CountColour(0, 150, 75, 11, 11, 9), 121);
  updatePlayer();  // frame 22
  EXPECT_EQ(world1CountColour(0, 150, 75, 8, 8, world1SpriteColour(4)), 64);
  EXPECT_EQ(shadowColour, 7);
}

TEST(PraiseTexts, AreTheFiveMessagesInOrder) {
  // The comparison is exact, so the space at the end of the third text is part of it. The order
  // matters too, since a random number below 5 is the index.
  const std::string want[5] = {"NOT BAD !", "NICE JOB !", "GOOD SKILL ! ", "NICE SHOOT !", "GOOD JOB !"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(praiseTexts[k], want[k]);
}

// The tests' kWreck repeats this rule, so the wreck checks depend on both staying equal.
TEST_F(PlayerStep, TheWreckIsTheSecondToLastBlock) { EXPECT_EQ(wreckBlock(), kWorld1Blocks - 2); }

}  // namespace
