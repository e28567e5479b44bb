// SPDX-License-Identifier: GPL-2.0-or-later
// The tones of the player's shots and of explosions, read back from the speaker's timer channel.
#include <gtest/gtest.h>

#include "io/effects.h"
#include "machine/pit.h"
#include "tests/support/world1_fixture.h"
#include "world/explosions.h"
#include "world/player.h"
#include "world/state.h"

namespace {

constexpr uint32_t kTimerClock = 1193181;

class Tones : public World1Test {
 protected:
  void SetUp() override {
    World1Test::SetUp();
    pitReset();
    soundValue = 1;
    effectsOn = 1;
    player.vx = 0;
    player.vy = 0;
  }
  void TearDown() override {
    soundValue = 0;
    effectsOn = 0;
    pitReset();
  }
  // The division drops the remainder, so 270 Hz gives 4419; hz must not be 0.
  static uint32_t divisorOf(uint32_t hz) { return kTimerClock / hz; }
};

TEST_F(Tones, ALoneExplosionFallsFrom270HzBy30AndLeavesTheLastToneOnItsTenthFrame) {
  spawnExplosion(100, 50, 0);
  // Ticks rise before the tone (20 - ticks) * 30 is computed, so 270 on frame 1 means the template
  // starts at 10 ticks. On frame 10 the result is 0, which must leave frame 9's 30 Hz standing.
  for (int f = 1; f <= 10; ++f) {
    SCOPED_TRACE(f);
    updateExplosions();
    EXPECT_TRUE(pitSpeakerSounding());
    EXPECT_EQ(pitSpeakerDivisor(), divisorOf(f < 10 ? 270 - 30 * (f - 1) : 30));
  }
}

TEST_F(Tones, WithSeveralExplosionsTheHighestSlotHasTheLastWord) {
  spawnExplosion(10, 10, 0);  // slot 1
  spawnExplosion(20, 10, 0);  // slot 2
  for (int f = 0; f < 3; ++f) updateExplosions();
  // Frees the lower slot for the next spawn; updates run in ascending slot order, so the older
  // explosion still sets the timer last.
  explosionActive[1] = 0;
  spawnExplosion(30, 10, 0);  // slot 1 again, a fresh one
  updateExplosions();
  EXPECT_EQ(pitSpeakerDivisor(), divisorOf(180));  // slot 2 in its fourth frame, after slot 1's 270
}

TEST_F(Tones, AShotInFlightSoundsTheDistanceOfItsAgeFrom30Times20Hz) {
  // The age is ticksBefore + 1: 10 gives |30 - 11| * 20 = 380, and 29 gives 0.
  const struct {
    uint16_t ticksBefore;
    uint32_t hz;  // 0: the tone before stays
  } cases[] = {{0, 580}, {10, 380}, {28, 20}, {29, 0}, {30, 20}, {40, 220}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticksBefore);
    SetUp();
    // No case expects 1000 Hz from the shot itself, so reading it back proves the tone was left
    // alone.
    playEffect(1000);
    GameObject& s = playerShots[1];
    s.x = 100;
    s.y = 50;
    s.vx = 0;
    s.vy = 0;
    s.ticks = c.ticksBefore;
    playerShotActive[1] = 1;
    updatePlayer();
    EXPECT_EQ(int{s.ticks}, c.ticksBefore + 1);
    EXPECT_EQ(pitSpeakerDivisor(), divisorOf(c.hz == 0 ? 1000 : c.hz));
  }
}

}  // namespace
