// SPDX-License-Identifier: GPL-2.0-or-later
// Bonuses: flight, bounds, animation, the pick-up (visible ship or not), the four effects with
// their sweeps, messages and timers, the bomb's flash, and the interrupt flag during an effect.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "gfx/display.h"
#include "gfx/sprites.h"
#include "io/effects.h"
#include "machine/interrupts.h"
#include "machine/vga.h"
#include "tests/support/case_name.h"
#include "tests/support/world2_fixture.h"
#include "world/bonuses.h"
#include "world/player.h"
#include "world/state.h"

namespace {

// Runs updateBonuses over hand-placed bonuses and checks what it leaves in the shared world state.
// The usual test resets the world, stops the scroll, puts a bonus in a slot, calls the update once
// and reads the slot flags, timers, message, palette or pixels. That one call moves a bonus, tests
// it against the play area and the ship, applies its effect and draws it, so several tests pin
// what a bonus freed midway still does. The last group arms an interrupt probe before the update
// to see when an effect lets interrupts in; the sound and EGA flags must be set before that call.
constexpr uint8_t kExtraShip = 13, kInvisibility = 14, kBomb = 15, kSuperGun = 16;

class Bonuses : public World2Test {
 protected:
  void SetUp() override {
    World2Test::SetUp();
    // The scroll follows the ship's vertical speed and carries bonuses with it; at zero a bonus
    // moves by its own velocity alone.
    player.vy = 0;
  }
  // A bonus of kind sitting on the ship.
  GameObject& onShip(uint8_t kind) { return placeBonus(1, kind, 153, 78); }
  void soundOn() {
    soundValue = 1;
    effectsOn = 1;
  }
};

TEST_F(Bonuses, DriftOverTheScrollingMapAndAnimate) {
  player.vy = -3;
  placeBonus(2, kBomb, 20, 20, -1, -1);
  std::vector<int> frames;
  // Ticks start at 10 and gain 2 a frame, so they reach 20 in the fifth frame and 30 in the tenth,
  // which is where the sprite steps to 74 and 75.
  for (int f = 0; f < 12; ++f) {
    updateBonuses();
    frames.push_back(bonuses[2].frame);
  }
  EXPECT_EQ(+bonuses[2].x, 20 - 12);
  EXPECT_EQ(+bonuses[2].y, 20 + 2 * 12);  // one line up over the map, three down with the scroll
  EXPECT_EQ(+bonuses[2].ticks, 10 + 24);
  EXPECT_EQ(frames, (std::vector<int>{73, 73, 73, 73, 74, 74, 74, 74, 74, 75, 75, 75}));
}

struct BoundsCase {
  int16_t x, y;
  bool stays;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its coordinates
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const BoundsCase& c) { return os << "at " << c.x << "," << c.y; }

class BonusBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(BonusBounds, LeaveThePlayArea) {
  // The parameterised suites do not derive from World2Test, so each case has to reset the world
  // itself.
  resetWorld2State();
  player.vy = 0;
  placeBonus(1, kSuperGun, GetParam().x, GetParam().y);
  updateBonuses();
  EXPECT_EQ(bonusActive[1], GetParam().stays ? 1 : 0);
}

// Each pair holds a limit and the first value past it: x from -20 to 325 and y from -100 to 250
// stay, both ends included.
INSTANTIATE_TEST_SUITE_P(Edges, BonusBounds,
                         testing::Values(BoundsCase{325, 10, true}, BoundsCase{326, 10, false},
                                         BoundsCase{-20, 10, true}, BoundsCase{-21, 10, false},
                                         BoundsCase{10, -100, true}, BoundsCase{10, -101, false},
                                         BoundsCase{10, 250, true}, BoundsCase{10, 251, false}), PrintedCaseName());

struct TouchCase {
  int16_t x, y;
  bool picked;
};

std::ostream& operator<<(std::ostream& os, const TouchCase& c) { return os << "at " << c.x << "," << c.y; }

class PickUpBox : public testing::TestWithParam<TouchCase> {};

// The ship (16 x 16) at (150, 75) against the bonus's 10 x 10 box.
TEST_P(PickUpBox, BoxesAnchoredAtTheirCorners) {
  resetWorld2State();
  player.vy = 0;
  placeBonus(1, kSuperGun, GetParam().x, GetParam().y);
  updateBonuses();
  EXPECT_EQ(bonusActive[1], GetParam().picked ? 0 : 1);
  // The power tells a real pick-up from a bonus that merely vanished: the super gun sets it to 3,
  // and untouched it is 1.
  EXPECT_EQ(shotPower, GetParam().picked ? 3 : 1);
}

// The ship covers x 150 to 165 and y 75 to 90. A bonus at x 141 ends at 150 and touches, one at
// 140 ends at 149 and misses; likewise y 66 touches and y 65 misses.
INSTANTIATE_TEST_SUITE_P(Edges, PickUpBox,
                         testing::Values(TouchCase{150, 75, true}, TouchCase{165, 90, true},
                                         TouchCase{166, 80, false}, TouchCase{141, 66, true},
                                         TouchCase{140, 80, false}, TouchCase{150, 65, false}), PrintedCaseName());

TEST_F(Bonuses, ExtraShipAddsOneUpToTwenty) {
  for (int16_t before : {int16_t{19}, int16_t{20}, int16_t{9}}) {
    SCOPED_TRACE(before);
    // Slot 1, the message and its timer are reused by each round, so without the reset a later
    // round could pass on what an earlier one left.
    resetWorld2State();
    player.vy = 0;
    ships = before;
    onShip(kExtraShip);
    updateBonuses();
    // 19 becomes 20, 20 stays 20 and 9 becomes 10. The message appears even when the cap leaves
    // the count unchanged.
    EXPECT_EQ(ships, before < 20 ? before + 1 : 20);
    EXPECT_EQ(msgText, "YOU PICK UP EXTRA SHIP");
    EXPECT_EQ(msgTimer, 50);
    EXPECT_EQ(msgActive, 1);
    EXPECT_EQ(bonusActive[1], 0);
  }
}

TEST_F(Bonuses, InvisibilityHidesTheShipFor300Frames) {
  onShip(kInvisibility);
  updateBonuses();
  EXPECT_EQ(shipVisible, 0);
  // The full count must still be there after the pick-up frame, so the update takes nothing off
  // the timer itself.
  EXPECT_EQ(invisTimer, 300);
  EXPECT_EQ(msgText, "YOU STAND INVISIBLE");
  EXPECT_EQ(msgTimer, 50);
}

TEST_F(Bonuses, AnInvisibleShipPicksUpAndASecondInvisibilityRestartsTheTimer) {
  shipVisible = 0;
  invisTimer = 120;
  onShip(kInvisibility);
  updateBonuses();
  EXPECT_EQ(bonusActive[1], 0);
  // The timer is set, not added to: 120 left becomes 300, not 420.
  EXPECT_EQ(invisTimer, 300);
}

TEST_F(Bonuses, SuperGunTriplesThePowerFor200Frames) {
  superGunTimer = 35;  // a second super gun restarts the count
  onShip(kSuperGun);
  updateBonuses();
  EXPECT_EQ(shotPower, 3);
  // Starting from 35, a sum would give 235.
  EXPECT_EQ(superGunTimer, 200);
  EXPECT_EQ(msgText, "SUPER GUN LEFT");
  EXPECT_EQ(msgTimer, 50);
}

TEST_F(Bonuses, ABombTurnsEveryLiveEnemyIntoOneDriftingExplosion) {
  placeEnemy(2, 5, 30, 40, 1, -2).hitPoints = 1;
  placeEnemy(7, 17, 200, 10, -3, 0);
  placeEnemy(kEnemySlots + 1, 5, 0, 0);  // the spare slot is never visited
  // Steps of 7 spread live shots over the whole table, so a clearing loop that stops early leaves
  // some behind.
  for (int j = 1; j <= kEnemyShotSlots; j += 7) placeEnemyShot(j, 2, 10, 10);
  onShip(kBomb);
  // Worked out before the update, because the bomb's own draw picks the text. Another random draw
  // ahead of it would shift the index and break the match.
  const uint16_t praise = nextRandoms({5})[0];
  updateBonuses();
  EXPECT_EQ(activeEnemies(), 0);
  EXPECT_EQ(activeEnemyShots(), 0);
  EXPECT_EQ(activeBonuses(), 0);  // nothing dropped
  // Explosions fill the slots in enemy order, one per enemy whatever its hit points, and take over
  // its position and velocity. The assert guards the reads of slots 1 and 2 below.
  ASSERT_EQ(activeExplosions(), 2);
  EXPECT_EQ(+explosions[1].x, 30);
  EXPECT_EQ(+explosions[1].y, 40);
  EXPECT_EQ(+explosions[1].vx, 1);
  EXPECT_EQ(+explosions[1].vy, -2);
  EXPECT_EQ(+explosions[2].x, 200);
  EXPECT_EQ(+explosions[2].vx, -3);
  EXPECT_EQ(enemyActive[kEnemySlots + 1], 1);
  EXPECT_EQ(msgText, praiseTexts[praise]);
  EXPECT_EQ(msgTimer, 50);
  EXPECT_EQ(msgActive, 1);
  EXPECT_EQ(vga.dac[0][0], 0);  // the background is black again
  EXPECT_EQ(vga.dac[0][1], 0);
  EXPECT_EQ(vga.dac[0][2], 0);
}

TEST_F(Bonuses, ABombWithNoEnemiesStillClearsShotsAndPraises) {
  placeEnemyShot(50, 1, 10, 10);
  // A background that starts out non-black makes the final zero prove that the bomb wrote it.
  vga.dac[0][0] = 5;
  onShip(kBomb);
  const uint16_t praise = nextRandoms({5})[0];
  updateBonuses();
  EXPECT_EQ(enemyShotActive[50], 0);
  EXPECT_EQ(activeExplosions(), 0);
  EXPECT_EQ(msgText, praiseTexts[praise]);
  EXPECT_EQ(vga.dac[0][0], 0);  // the flash ends in black
}

TEST_F(Bonuses, AnUnknownBonusIsOnlyRemoved) {
  GameObject& b = onShip(kExtraShip);
  // The effect is chosen by the first sprite, not by the kind the bonus was placed with, and 90
  // belongs to none of the four.
  b.firstFrame = 90;
  ships = 12;
  // A finished effect leaves interrupts enabled, so a flag that is still off at the end shows that
  // no effect ran.
  disableInterrupts();
  updateBonuses();
  EXPECT_EQ(bonusActive[1], 0);
  EXPECT_EQ(ships, 12);
  EXPECT_EQ(msgActive, 0);
  EXPECT_FALSE(interruptsEnabled());
}

TEST_F(Bonuses, ABonusLeavingTheAreaIsStillPickedUpInThatFrame) {
  player.x = 320;
  placeBonus(1, kSuperGun, 325, 75, 1, 0);  // moves to 326: out, but on the ship
  updateBonuses();
  EXPECT_EQ(bonusActive[1], 0);
  // The cleared slot could come from the bounds test alone; only the raised power proves the
  // pick-up.
  EXPECT_EQ(shotPower, 3);
}

TEST_F(Bonuses, AreDrawnInTheirOwnColoursOverABlackShadow) {
  // Colour 9 marks pixels that nothing drew on, so the edges of sprite and shadow can be told from
  // the background.
  fillPage(9);
  placeBonus(1, kBomb, 40, 20);  // sprite 73: colour 14 in the test bank
  updateBonuses();
  EXPECT_EQ(pixelAt(40, 20), 14);
  EXPECT_EQ(pixelAt(47, 23), 14);
  EXPECT_EQ(pixelAt(50, 26), 0);
  // The shadow lies 3 right and 3 down of the sprite, so it starts at x 43 and leaves x 42 alone.
  EXPECT_EQ(pixelAt(42, 26), 9);
  EXPECT_EQ(shadowColour, 7);
}

TEST_F(Bonuses, APickedUpBonusIsStillDrawnInThatFrame) {
  fillPage(9);
  onShip(kSuperGun);  // sprite 77: colour 3
  updateBonuses();
  EXPECT_EQ(pixelAt(153, 78), 3);
}

// --- Interrupts during an effect ---

TEST_F(Bonuses, WithNothingToSoundOrSetInterruptsWaitForTheEndOfTheEffect) {
  egaMode = true;  // setDacColour does nothing, and effects are off
  for (uint8_t kind : {kExtraShip, kInvisibility, kBomb, kSuperGun}) {
    SCOPED_TRACE(kind);
    resetWorld2State();
    player.vy = 0;
    // Set again after the reset, so the case does not depend on whether the reset touches it.
    egaMode = true;
    onShip(kind);
    std::vector<int> messageShownAtRun;
    InterruptProbe probe([&] { messageShownAtRun.push_back(msgActive); });
    // Arming leaves interrupts off with the probe waiting, so it runs when the code under test
    // lets them in.
    probe.arm();
    updateBonuses();
    EXPECT_EQ(probe.runs(), 1);
    EXPECT_EQ(messageShownAtRun, std::vector<int>{1});  // let in only once the effect was done
    EXPECT_TRUE(interruptsEnabled());
  }
}

TEST_F(Bonuses, WithoutAPickUpTheInterruptFlagIsLeftAlone) {
  placeBonus(1, kExtraShip, 20, 20);
  InterruptProbe probe;
  probe.arm();
  updateBonuses();
  EXPECT_EQ(probe.runs(), 0);
  EXPECT_FALSE(interruptsEnabled());
}

struct SweepCase {
  uint8_t kind;
  int tones;
};

std::ostream& operator<<(std::ostream& os, const SweepCase& c) { return os << "kind " << int{c.kind}; }

class Sweep : public testing::TestWithParam<SweepCase> {};

// Every tone of a sweep lets the interrupts in, so the music runs on during it.
TEST_P(Sweep, EachToneOfTheSweepLetsInterruptsIn) {
  resetWorld2State();
  player.vy = 0;
  // In EGA mode setDacColour does nothing, so the bomb's flash adds no runs and the count rests on
  // the tones.
  egaMode = true;
  soundValue = 1;
  effectsOn = 1;
  placeBonus(1, GetParam().kind, 153, 78);
  int runsBeforeTheMessage = 0;
  // Counts only the runs before the message is up, which keeps the final enabling at the end of
  // the effect out of the tone count.
  InterruptProbe probe([&] { runsBeforeTheMessage += msgActive == 0; });
  probe.arm();
  updateBonuses();
  if (GetParam().kind == kSuperGun) {
    // The super gun's message comes before its sweep.
    EXPECT_GE(probe.runs(), GetParam().tones);
  } else {
    EXPECT_GE(runsBeforeTheMessage, GetParam().tones);
  }
  EXPECT_TRUE(interruptsEnabled());
}

// A sweep includes both end frequencies, hence the + 1: 900 to 3000 makes 2101 tones, 200 to 1500
// makes 1301 and 5000 to 8000 makes 3001. The bomb's count is given directly as 5000.
INSTANTIATE_TEST_SUITE_P(Kinds, Sweep,
                         testing::Values(SweepCase{kExtraShip, 3000 - 900 + 1},
                                         SweepCase{kInvisibility, 1500 - 200 + 1},
                                         SweepCase{kBomb, 5000}, SweepCase{kSuperGun, 8000 - 5000 + 1}), PrintedCaseName());

TEST_F(Bonuses, TheBombKeepsTheBackgroundWhiteForItsWholeSweep) {
  soundOn();
  onShip(kBomb);
  int whiteRuns = 0;
  InterruptProbe probe([&] {
    // 63 is the highest value of a six-bit DAC component, so a run counts only while the
    // background is full white.
    whiteRuns += vga.dac[0][0] == 63 && vga.dac[0][1] == 63 && vga.dac[0][2] == 63;
  });
  probe.arm();
  updateBonuses();
  EXPECT_GE(whiteRuns, 5000);
  EXPECT_EQ(vga.dac[0][0], 0);
  EXPECT_EQ(vga.dac[0][1], 0);
  EXPECT_EQ(vga.dac[0][2], 0);
}

TEST_F(Bonuses, ASweepWithEffectsOffSoundsNothing) {
  onShip(kExtraShip);
  egaMode = true;
  InterruptProbe probe;
  probe.arm();
  // Called directly over the extra ship's range, so the enabling that ends an effect cannot blur
  // the result.
  toneSweep(900, 3000);
  EXPECT_EQ(probe.runs(), 0);
  EXPECT_FALSE(interruptsEnabled());
}

}  // namespace
