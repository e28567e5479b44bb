// SPDX-License-Identifier: GPL-2.0-or-later
// Explosions (making them, their frame-by-frame life, their motion) and the starfield (the
// emptiness test over all four planes, wrapping, the colour it leaves).
#include <gtest/gtest.h>

#include "gfx/display.h"
#include "gfx/sprites.h"
#include "machine/vga.h"
#include "tests/support/world1_fixture.h"
#include "world/explosions.h"
#include "world/stars.h"
#include "world/state.h"

namespace {

// The fixture stops the ship because updateExplosions takes player.vy from every explosion's
// vertical step. With it at zero an explosion moves by its own speed alone, and a test that wants
// scroll sets player.vy itself.
class Explosions : public World1Test {
 protected:
  void SetUp() override {
    World1Test::SetUp();
    player.vx = 0;
    player.vy = 0;
  }
};

TEST_F(Explosions, SpawnExplosionStandsStillOrTakesTheShipsVelocity) {
  player.vx = 3;
  player.vy = -3;
  explosions[1].animDelay = 77;  // leftovers of an earlier object are overwritten whole
  // The last argument picks the velocity: 0 leaves the explosion standing, 1 copies player.vx and
  // player.vy at the moment of the call.
  spawnExplosion(10, 20, 0);
  spawnExplosion(30, 40, 1);
  ASSERT_EQ(explosionActive[1], 1);
  ASSERT_EQ(explosionActive[2], 1);
  EXPECT_EQ(int{explosions[1].x}, 10);
  EXPECT_EQ(int{explosions[1].y}, 20);
  EXPECT_EQ(int{explosions[1].vx}, 0);
  EXPECT_EQ(int{explosions[1].vy}, 0);
  EXPECT_EQ(explosions[1].animDelay, 5);
  EXPECT_EQ(int{explosions[1].ticks}, 10);
  EXPECT_EQ(explosions[1].frame, 30);
  EXPECT_EQ(int{explosions[2].x}, 30);
  EXPECT_EQ(int{explosions[2].y}, 40);
  EXPECT_EQ(int{explosions[2].vx}, 3);
  EXPECT_EQ(int{explosions[2].vy}, -3);
}

TEST_F(Explosions, SpawnMovingExplosionTakesTheGivenVelocityIntoTheFirstFreeSlot) {
  explosionActive[1] = 1;
  explosionActive[2] = 1;
  explosionActive[4] = 1;
  spawnMovingExplosion(-5, 200, -2, 7);
  ASSERT_EQ(explosionActive[3], 1);
  EXPECT_EQ(int{explosions[3].x}, -5);
  EXPECT_EQ(int{explosions[3].y}, 200);
  EXPECT_EQ(int{explosions[3].vx}, -2);
  EXPECT_EQ(int{explosions[3].vy}, 7);
  EXPECT_EQ(explosions[3].frame, 30);
}

TEST_F(Explosions, WithTheTableFullAnExplosionGoesToTheSpareSlotAndIsNeverSeen) {
  // The loop takes slots 1 to kExplosionSlots. The next explosion is written one past them, so the
  // table needs that extra element, and no live flag is counted for it.
  for (int i = 1; i <= kExplosionSlots; ++i) spawnExplosion(0, 0, 0);
  spawnExplosion(200, 100, 0);
  EXPECT_EQ(int{explosions[kExplosionSlots + 1].x}, 200);
  EXPECT_EQ(world1ActiveExplosions(), kExplosionSlots);
  updateExplosions();
  EXPECT_EQ(int{explosions[kExplosionSlots + 1].ticks}, 10);  // never visited
  EXPECT_EQ(world1Pixel(0, 200, 100), 0);
}

TEST_F(Explosions, LiveTenFramesShowingSprites30To33) {
  // Each row is the state after one update. ticks starts at 10 and rises by one a frame; sprite 30
  // shows once, then 31, 32 and 33 for three frames each, and the slot is freed when ticks reaches
  // 20.
  const struct {
    uint16_t ticks;
    uint8_t sprite;
  } life[10] = {{11, 30}, {12, 31}, {13, 31}, {14, 31}, {15, 32}, {16, 32}, {17, 32}, {18, 33}, {19, 33}, {20, 33}};
  spawnExplosion(100, 50, 0);
  for (int f = 0; f < 10; ++f) {
    SCOPED_TRACE(f + 1);
    ASSERT_EQ(explosionActive[1], 1);
    // Page 0 is emptied before each update so that the 64 pixels (8 by 8) can only come from this
    // frame's drawing.
    world1Fill(0, 8000, 0);
    updateExplosions();
    EXPECT_EQ(int{explosions[1].ticks}, life[f].ticks);
    EXPECT_EQ(world1CountColour(0, 100, 50, 8, 8, world1SpriteColour(life[f].sprite)), 64);
  }
  EXPECT_EQ(explosionActive[1], 0);
  world1Fill(0, 8000, 0);
  updateExplosions();
  // The window leaves four pixels round the sprite's place at (100, 50), so 256 empty pixels show
  // that a freed slot draws nothing.
  EXPECT_EQ(world1CountColour(0, 96, 46, 16, 16, 0), 256);
}

TEST_F(Explosions, AreDrawnWhereMadeThenMoveWithTheirSpeedLessTheScroll) {
  player.vy = -3;
  spawnMovingExplosion(100, 50, 5, 2);
  updateExplosions();
  EXPECT_EQ(world1Pixel(0, 100, 50), world1SpriteColour(30));
  EXPECT_EQ(int{explosions[1].x}, 105);
  // 50 + 2 - (-3) = 55: the map slides down three lines while the ship flies up. Horizontally
  // there is no scroll to take off, so x gets the plain 5.
  EXPECT_EQ(int{explosions[1].y}, 55);
  world1Fill(0, 8000, 0);
  updateExplosions();
  EXPECT_EQ(world1CountColour(0, 105, 55, 8, 8, world1SpriteColour(31)), 64);
}

TEST_F(Explosions, OneOnTheShipKeepsTheShipsLineWhileTheMapScrolls) {
  player.vx = -3;
  player.vy = -3;
  spawnExplosion(150, 75, 1);
  // Nine updates, not ten, keep slot 1 alive, so the explosion made after the loop lands in slot
  // 2. Its copied vy of -3 cancels the scroll, which holds y at 75.
  for (int f = 0; f < 9; ++f) {
    updateExplosions();
    EXPECT_EQ(int{explosions[1].y}, 75);
    EXPECT_EQ(int{explosions[1].x}, 150 - 3 * (f + 1));
  }
  // One still on the map scrolls down with it.
  spawnExplosion(40, 10, 0);
  updateExplosions();
  EXPECT_EQ(int{explosions[2].y}, 13);
}

class Stars : public World1Test {
 protected:
  // Star i alone at (x, y); the others parked over a coloured byte of the backdrop lines.
  void onlyStar(int16_t x, uint8_t y) {
    world1Fill(static_cast<uint16_t>(drawPage + 6000), 40, 15);
    for (int i = 1; i <= kStars; ++i) {
      starX[i] = 0;
      starY[i] = 150;
    }
    starX[1] = x;
    starY[1] = y;
  }
  static int starPixels(uint16_t base, int x, int y) { return world1CountColour(base, x, y, 2, 2, 7); }
};

TEST_F(Stars, AStarIsDrawnOverAnEmptyByte) {
  for (uint16_t page : {0, 8000}) {
    SCOPED_TRACE(page);
    drawPage = page;
    onlyStar(101, 60);
    drawStars();
    EXPECT_EQ(starPixels(page, 101, 60), 4);
    EXPECT_EQ(world1Pixel(page, 103, 60), 0);
    EXPECT_EQ(world1Pixel(page, 101, 62), 0);
  }
}

TEST_F(Stars, NoStarOverAnyColouredPixelOfItsByteInAnyPlane) {
  // Colours 1, 2, 4 and 8 light a single plane each, so a test that skipped one plane would let a
  // star through.
  for (uint8_t colour : {1, 2, 4, 8, 15}) {
    for (int x : {96, 100, 103}) {
      SCOPED_TRACE(testing::Message() << "colour " << int(colour) << " at " << x);
      SetUp();
      onlyStar(101, 60);
      // Byte 12 of the line covers x 96 to 103. For x = 100 the mask is 0x80 >> 4 = 0x08, written
      // to every plane whose bit is set in the colour.
      for (int p = 0; p < 4; ++p)
        if ((colour >> p) & 1) vga.planes[p][40 * 60 + 12] = static_cast<uint8_t>(0x80 >> (x - 96));
      drawStars();
      EXPECT_EQ(starPixels(0, 101, 60), 0);
      EXPECT_EQ(starY[1], 60);
    }
  }
  // Colour in the next byte or the line below does not count.
  SetUp();
  onlyStar(101, 60);
  vga.planes[2][40 * 60 + 13] = 0x80;
  vga.planes[3][40 * 61 + 12] = 0xFF;
  drawStars();
  EXPECT_EQ(world1Pixel(0, 101, 60), 7);
  EXPECT_EQ(world1Pixel(0, 102, 60), 7);
}

TEST_F(Stars, WrapAfterDrawingBetweenLines3And149) {
  const struct {
    uint8_t y;
    bool drawn;
    uint8_t after;
  } cases[] = {{0, true, 149}, {1, true, 149}, {2, true, 149},   {3, true, 3},
               {100, true, 100}, {149, true, 149}, {150, false, 3}, {151, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.y));
    SetUp();
    onlyStar(200, c.y);
    drawStars();
    EXPECT_EQ(starY[1], c.after);
    if (c.drawn) {
      EXPECT_EQ(world1Pixel(0, 200, c.y), 7);
    }
    EXPECT_EQ(world1CountColour(0, 0, 0, 320, 150, 7), c.drawn ? (c.y == 149 ? 2 : 4) : 0);
    EXPECT_EQ(world1CountColour(0, 192, 150, 16, 50, 7), 0);  // nothing below the window
  }
}

TEST_F(Stars, EveryStarIsTestedAndWrappedOnItsOwn) {
  for (int i = 1; i <= kStars; ++i) {
    starX[i] = static_cast<int16_t>(16 * (i - 1));
    starY[i] = static_cast<uint8_t>(i % 2 ? 10 + 5 * i : 151);
  }
  vga.planes[1][40 * starY[5] + starX[5] / 8] = 0x01;  // star 5 over colour 2
  drawStars();
  for (int i = 1; i <= kStars; ++i) {
    SCOPED_TRACE(i);
    if (i % 2 == 0) {
      EXPECT_EQ(starY[i], 3);
      continue;
    }
    EXPECT_EQ(starY[i], 10 + 5 * i);
    EXPECT_EQ(starPixels(0, starX[i], starY[i]), i == 5 ? 0 : 4);
  }
}

TEST_F(Stars, LeaveTheShadowColourAsTheyFoundIt) {
  onlyStar(50, 50);
  // A value other than the stars' colour 7 shows both that drawStars ignores it and that it puts
  // it back.
  shadowColour = 5;
  drawStars();
  EXPECT_EQ(shadowColour, 5);
  EXPECT_EQ(world1Pixel(0, 50, 50), 7);
}

}  // namespace
