// SPDX-License-Identifier: GPL-2.0-or-later
// The screens' loops driven in-process: frames are seen as pages the display shows (ScreenWatch),
// and keys come from each test's script, which sets keyBits while the game's handler is not
// installed (or pushes scan codes to the keyboard controller where the demo needs the BIOS).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "flow/interludes.h"
#include "flow/pause.h"
#include "flow/startup.h"
#include "flow/title.h"
#include "flow/trace.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/sprites.h"
#include "host/host.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "machine/bios.h"
#include "machine/interrupts.h"
#include "machine/keyboard_controller.h"
#include "machine/vga.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"
#include "tests/support/screens_data.h"
#include "tests/support/screens_fixture.h"
#include "world/map.h"
#include "world/stars.h"
#include "world/state.h"

namespace {

constexpr int kIntro = static_cast<int>(Screen::kIntro);
constexpr int kComplete = static_cast<int>(Screen::kComplete);
constexpr int kGameOver = static_cast<int>(Screen::kGameOver);
constexpr int kPause = static_cast<int>(Screen::kPause);
constexpr int kFinal = static_cast<int>(Screen::kFinal);
constexpr int kDemo = static_cast<int>(Screen::kDemo);

// Fixture sprites are solid blocks: sprite k has colour k % 15 + 1.
uint8_t spriteColour(int k) { return static_cast<uint8_t>(k % 15 + 1); }
uint8_t bigLetterColour(char c) { return spriteColour(c + 4); }
uint8_t bigDigitColour(char c) { return spriteColour(c + 48); }

// A number in big digits centred at line y: each digit's block shows its colour, and the places
// just left and right of the number hold no digit.
void expectBigNumber(const ShownPage& page, int y, uint32_t value) {
  const std::string digits = std::to_string(value);
  const int x0 = (320 - 16 * static_cast<int>(digits.size())) / 2;
  for (size_t i = 0; i < digits.size(); ++i)
    EXPECT_EQ(page.colour(x0 + 16 * static_cast<int>(i) + 1, y + 1), bigDigitColour(digits[i]))
        << "digit " << i << " of " << value << " at line " << y;
  for (char d = '0'; d <= '9'; ++d) {
    EXPECT_NE(page.colour(x0 - 16 + 1, y + 1), bigDigitColour(d)) << "a digit before " << value;
    EXPECT_NE(page.colour(x0 + 16 * static_cast<int>(digits.size()) + 1, y + 1), bigDigitColour(d))
        << "a digit after " << value;
  }
}

class Screens : public testing::Test {
 protected:
  void SetUp() override {
    startScreensMachine(dir_);
    // Stars out of the way of what the tests look at.
    for (int i = 1; i <= kStars; ++i) {
      starX[i] = 2;
      starY[i] = static_cast<uint8_t>(7 * i);
    }
    loadMission(1);
  }
  // Paints the map window at scrollOffset so that black shadows show.
  void paintMapWindow(uint8_t colour) {
    for (uint16_t i = 0; i < kPlayWindowBytes; ++i)
      for (int p = 0; p < 4; ++p)
        vga.planes[p][static_cast<uint16_t>(scrollOffset + i)] = ((colour >> p) & 1) ? 0xFF : 0x00;
  }
  EnteredTempDir dir_;
};

// ---- mission intro ----

TEST_F(Screens, MissionIntroFliesTheShipInOverFortyFourFrames) {
  ScreenWatch watch;
  missionIntro(1);
  watch.snapshot();
  // The first view of the map, then 44 frames of the fly-in.
  EXPECT_EQ(watch.pagesOf(kIntro), 1 + 44);
  // Every fly-in frame seen has the ship's top on a line 250 - 4k, at 78 or below, with the flame
  // 16 lines under it: sprite 39 on page 0, 40 on page 8000.
  int checked = 0;
  for (const ShownPage& p : watch.pages()) {
    if (p.screen != kIntro) continue;
    int y = 0;
    while (y < 150 && p.colour(151, y) != spriteColour(0)) ++y;
    if (y > 150 - 24) continue;  // still below the play window
    EXPECT_EQ((250 - y) % 4, 0) << y;
    EXPECT_GE(y, 78);
    EXPECT_EQ(p.colour(151, y + 16), spriteColour(p.start == 0 ? 39 : 40)) << y;
    ++checked;
  }
  EXPECT_GT(checked, 5);
  // The last frame: the ship's top at 78 and "MISSION ONE" centred at line 60 (the fixture glyphs
  // are boxes).
  const ShownPage& last = *watch.last(kIntro);
  ASSERT_EQ(last.number, 45);
  EXPECT_EQ(last.colour(151, 78), spriteColour(0));
  EXPECT_NE(last.colour(151, 77), spriteColour(0));
  EXPECT_EQ(last.colour(116, 60), 7);
  EXPECT_EQ(last.colour(203, 60), 7);
  EXPECT_NE(last.colour(115, 60), 7);
  EXPECT_NE(last.colour(204, 60), 7);
}

TEST_F(Screens, MissionIntroLeavesAFreshMissionWithItsMessage) {
  ships = 3;
  missionTime = 99;
  enemies.active[2] = enemyShots.active[7] = bonuses.active[1] = explosions.active[kExplosionSlots + 1] = 1;
  missionIntro(7);
  EXPECT_EQ(ships, 20);
  EXPECT_EQ(missionTime, 0);
  for (int i = 0; i < kEnemySlots + 2; ++i) EXPECT_EQ(enemies.active[i], 0);
  for (int i = 0; i < kEnemyShotSlots + 2; ++i) EXPECT_EQ(enemyShots.active[i], 0);
  for (int i = 0; i < kBonusSlots + 2; ++i) EXPECT_EQ(bonuses.active[i], 0);
  for (int i = 0; i < kExplosionSlots + 2; ++i) EXPECT_EQ(explosions.active[i], 0);
  EXPECT_EQ(scrollOffset, 56000);
  EXPECT_EQ(shadowColour, 7);
  EXPECT_EQ(tuneSelect, 2);
  EXPECT_EQ(msgText, "MISSION SEVEN");
  EXPECT_EQ(msgTimer, 50);
  EXPECT_EQ(msgActive, 1);
}

// ---- mission complete ----

struct BestCase {
  uint16_t best, time, shownBest;
};

std::ostream& operator<<(std::ostream& os, const BestCase& c) { return os << "best " << c.best << " time " << c.time; }

class BestTime : public Screens, public testing::WithParamInterface<BestCase> {};

TEST_P(BestTime, IsRecordedAndShownUnderItsLabel) {
  const BestCase& c = GetParam();
  mission = 4;
  bestTimes[4] = c.best;
  bestTimes[5] = 1234;
  missionTime = c.time;
  scrollOffset = 56000;
  keyBits = kKeyEnter;  // held from the game: the results leave after their first frame
  const uint16_t frames = frameCount;
  ScreenWatch watch;
  missionCompleteScreen();
  EXPECT_EQ(bestTimes[4], c.shownBest);
  EXPECT_EQ(bestTimes[5], 1234);
  EXPECT_EQ(mission, 5);
  EXPECT_EQ(static_cast<uint16_t>(frameCount - frames), 1 + 81);
  ASSERT_NE(watch.page(kComplete, 1), nullptr);
  const ShownPage& results = *watch.page(kComplete, 1);
  expectBigNumber(results, 55, c.time);
  expectBigNumber(results, 105, c.shownBest);
  // "MISSION COMPLETE" in big letters from x 32 at line 0.
  EXPECT_EQ(results.colour(33, 1), bigLetterColour('M'));
}

INSTANTIATE_TEST_SUITE_P(Records, BestTime,
                         testing::Values(BestCase{100, 40, 40},   // better: the same number twice
                                         BestCase{30, 40, 30},    // worse: the best stays
                                         BestCase{40, 40, 40},    // equal
                                         BestCase{0, 40, 0},      // no record yet: never replaced
                                         BestCase{65535, 0, 0},   // a time of 0 beats any record
                                         BestCase{7, 123456 % 65536, 7}), PrintedCaseName());

// A new player (no "best" of their own) plays against the par times of the built-in set: the
// results show the par under "BEST TIME" until the player beats it.
TEST_F(Screens, ANewPlayerSeesTheParTimeUntilBeatingIt) {
  const std::vector<uint8_t> par = readBytes(std::string(TCGAME_BUILD_DIR) + "/data/dataset/best");
  ASSERT_EQ(par.size(), 20u);
  const TempDir homeFolder, elsewhereFolder;
  const std::string &home = homeFolder.path(), &elsewhere = elsewhereFolder.path();
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  const bool builtin = hostSettings.builtinData;
  hostSettings.builtinData = true;
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);  // no data set here: "best" lives in XDG_DATA_HOME
  readBestTimes();
  ASSERT_EQ(chdir(here), 0);
  unsetenv("XDG_DATA_HOME");
  hostSettings.builtinData = builtin;
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(bestTimes[n], par[2 * n - 2] | par[2 * n - 1] << 8) << "mission " << n;
    EXPECT_GT(bestTimes[n], 0) << "mission " << n;
  }
  const uint16_t par1 = bestTimes[1];
  for (const uint16_t time : {static_cast<uint16_t>(par1 + 5), static_cast<uint16_t>(par1 - 5)}) {
    mission = 1;
    missionTime = time;
    scrollOffset = 56000;
    keyBits = kKeyEnter;
    ScreenWatch watch;
    missionCompleteScreen();
    ASSERT_NE(watch.page(kComplete, 1), nullptr);
    const uint16_t shown = time < par1 ? time : par1;
    expectBigNumber(*watch.page(kComplete, 1), 55, time);
    expectBigNumber(*watch.page(kComplete, 1), 105, shown);
    EXPECT_EQ(bestTimes[1], shown);
  }
}

TEST_F(Screens, ResultsWaitForEnter) {
  scrollOffset = 56000;
  const uint16_t frames = frameCount;
  ScreenWatch watch([](ScreenWatch& w) {
    if (w.pagesOf(kComplete) >= 5) keyBits = kKeyEnter;
  });
  missionCompleteScreen();
  EXPECT_EQ(static_cast<uint16_t>(frameCount - frames), 5 + 81);
}

struct FlyOutCase {
  uint16_t scroll;
  uint16_t endScroll;
  int shipRise;
};

std::ostream& operator<<(std::ostream& os, const FlyOutCase& c) { return os << "scroll " << c.scroll; }

class FlyOut : public Screens, public testing::WithParamInterface<FlyOutCase> {};

// The view climbs 400 bytes a frame while it is above 18000, then the ship climbs out instead.
TEST_P(FlyOut, ClimbsTheViewThenTheShip) {
  scrollOffset = GetParam().scroll;
  player.y = 75;
  keyBits = kKeyEnter;
  fillLines(0, 150, 199, 5);
  ScreenWatch watch;
  missionCompleteScreen();
  EXPECT_EQ(scrollOffset, GetParam().endScroll);
  EXPECT_EQ(player.y - 75, GetParam().shipRise);
  // Page 0 is shown with a cleared play area; the backdrop lines stay.
  EXPECT_EQ(vgaStartAddress(), 0);
  for (int line = 0; line < 200; ++line)
    for (int x = 0; x < 320; x += 7) ASSERT_EQ(pagePixel(0, x, line), line < 150 ? 0 : 5) << x << "," << line;
}

INSTANTIATE_TEST_SUITE_P(Scrolls, FlyOut,
                         // The results frame's updatePlayer scrolls 3 lines (120 bytes) first.
                         testing::Values(FlyOutCase{56000, 56000 - 120 - 81 * 400, 81},
                                         FlyOutCase{20000, 20000 - 120 - 5 * 400, 81 - 76 * 10},
                                         FlyOutCase{18000, 18000 - 120, 81 - 81 * 10}), PrintedCaseName());

// ---- game over ----

TEST_F(Screens, GameOverWaitsForTheKeysToBeReleasedThenForAKey) {
  keyBits = kKeySpace;  // still held from the game
  player.x = 100;
  player.y = 60;
  player.vy = -3;
  const uint16_t frames = frameCount;
  ScreenWatch watch([](ScreenWatch& w) {
    if (w.mark == 0 && w.pagesOf(kGameOver) >= 30) {
      w.mark = 1;
      w.markTick = w.ticks();
    } else if (w.mark == 1 && w.ticks() >= w.markTick + 40) {
      EXPECT_EQ(w.pagesOf(kGameOver), 30) << "no GAME OVER frame while the key is held";
      keyBits = 0;
      w.mark = 2;
    } else if (w.mark == 2 && w.pagesOf(kGameOver) >= 42) {
      keyBits = kKeySpace;
      w.mark = 3;
    }
  });
  gameOverScreen();
  watch.snapshot();
  EXPECT_EQ(+player.x, 500);
  EXPECT_EQ(+player.y, 500);
  EXPECT_EQ(+player.vx, 0);
  EXPECT_EQ(+player.vy, 0);
  const int pages = watch.pagesOf(kGameOver);
  EXPECT_GE(pages, 42);
  EXPECT_LE(pages, 43);
  EXPECT_EQ(static_cast<uint16_t>(frameCount - frames), pages);
  // "GAME OVER" from x 88 at line 60 on the frames after the first thirty, not before.
  int checked = 0;
  for (const ShownPage& p : watch.pages()) {
    if (p.screen != kGameOver || (p.number >= 29 && p.number <= 32)) continue;
    EXPECT_EQ(p.colour(89, 61) == bigLetterColour('G'), p.number > 30) << "frame " << p.number;
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

// ---- pause ----

// The panel of an opening or closing frame: columns a .. 40 - a, lines 70 - b .. 70 + b, and the
// shadow 8 lines lower.
void expectGrowingPanel(const ShownPage& p, int a, int b) {
  const int left = 8 * a, right = 8 * (40 - a) + 7;
  SCOPED_TRACE("page " + std::to_string(p.number) + " a " + std::to_string(a) + " b " + std::to_string(b));
  for (int x = left - 1; x <= right + 1; ++x) {
    const bool inside = x >= left && x <= right;
    EXPECT_EQ(p.colour(x, 70 - b), inside ? 7 : 5) << x;
    EXPECT_EQ(p.colour(x, 70 + b), inside ? 7 : 5) << x;
    EXPECT_EQ(p.colour(x, 70 - b - 1), 5) << x;
    EXPECT_EQ(p.colour(x, 78 + b), inside ? 0 : 5) << x;
    EXPECT_EQ(p.colour(x, 78 + b + 1), 5) << x;
    if (b > 0) {
      EXPECT_EQ(p.colour(x, 70), inside ? ((x == left || x == right) ? 7 : 6) : 5) << x;
    }
  }
}

TEST_F(Screens, PauseOpensInNineFramesFromTheMiddleAndClosesInNine) {
  scrollOffset = 56000;
  paintMapWindow(5);
  keyBits = kKeyEnter;
  ScreenWatch watch(openAndClosePause);
  pauseScreen();
  watch.snapshot();
  const int total = watch.pagesOf(kPause);
  ASSERT_GT(total, 9 + 9);
  // The frames of the opening and the closing, in order: (left column a, half height b).
  std::vector<std::pair<int, int>> frames;
  for (int k = 0; k < 9; ++k) frames.push_back({19 - k, std::min(2 + 4 * k, 30)});
  frames.push_back({10, -1});  // the open panel
  for (int k = 0; k < 9; ++k) frames.push_back({10 + k, std::max(28 - 4 * k, 0)});
  size_t at = 0;
  int checked = 0;
  for (const ShownPage& p : watch.pages()) {
    if (p.screen != kPause) continue;
    int left = 0;
    while (left < 320 && p.colour(left, 70) != 7) ++left;
    ASSERT_LT(left, 320) << "a page without a panel";
    if (left == 80 && p.colour(80, 30) == 7) {
      // The open panel: pixels 80..247, lines 30..110; its shadow to 255 and 118.
      while (at < frames.size() && frames[at].second != -1) ++at;
      ASSERT_LT(at, frames.size());
      EXPECT_EQ(p.colour(247, 110), 7);
      EXPECT_EQ(p.colour(81, 31), 6);
      EXPECT_EQ(p.colour(79, 70), 5);
      EXPECT_EQ(p.colour(250, 115), 0);
      EXPECT_EQ(p.colour(256, 115), 5);
    } else {
      int top = 70;
      while (top > 0 && p.colour(left, top - 1) == 7) --top;
      const std::pair<int, int> seen{left / 8, 70 - top};
      while (at < frames.size() && frames[at] != seen) ++at;
      ASSERT_LT(at, frames.size()) << "panel at column " << seen.first << " half height " << seen.second
                                   << " out of order";
      expectGrowingPanel(p, seen.first, seen.second);
    }
    ++checked;
  }  EXPECT_GE(checked, 15);
  ASSERT_NE(watch.last(kPause), nullptr);
  EXPECT_EQ(watch.last(kPause)->number, total);
  EXPECT_EQ(tuneSelect, 2);
}

// A script of presses for the open panel: each press held for a while, then released.
struct PressCase {
  const char* name;
  uint8_t startValue;
  std::vector<uint8_t> presses;  // keyBits of each press; the last must close the panel
  uint8_t endValue;
};

const PressCase* currentPresses = nullptr;

class PauseKeys : public Screens, public testing::WithParamInterface<PressCase> {};

TEST_P(PauseKeys, ChangeTheSoundValueOneStepAPress) {
  currentPresses = &GetParam();
  soundValue = GetParam().startValue;
  keyBits = 0;
  ScreenWatch watch([](ScreenWatch& w) {
    if (w.pagesOf(kPause) < 10) return;  // wait for the open panel
    if (w.mark == 0) w.mark = w.ticks();
    // Each press held for 20 ticks (more than two frames), then released for 20.
    const int since = w.ticks() - w.mark;
    const size_t press = static_cast<size_t>(since / 40);
    if (press >= currentPresses->presses.size()) return;
    keyBits = since % 40 < 20 ? currentPresses->presses[press] : 0;
  });
  pauseScreen();
  EXPECT_EQ(soundValue, GetParam().endValue) << GetParam().name;
  EXPECT_EQ(keyBits, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, PauseKeys,
    testing::Values(PressCase{"right once", 1, {kKeyRight, kKeyEsc}, 2},
                    PressCase{"right twice", 1, {kKeyRight, kKeyRight, kKeySpace}, 3},
                    PressCase{"right beyond three", 2, {kKeyRight, kKeyRight, kKeyRight, kKeyEnter}, 3},
                    PressCase{"left at zero stays", 0, {kKeyLeft, kKeyEsc}, 0},
                    PressCase{"left twice", 3, {kKeyLeft, kKeyLeft, kKeyEsc}, 1},
                    PressCase{"both cancel", 2, {kKeyLeft | kKeyRight, kKeyEsc}, 2},
                    PressCase{"other keys change nothing", 1, {kKeyUp, kKeyDown, kKeyEsc}, 1}),
    [](const testing::TestParamInfo<PressCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// ---- final screen ----

class Final : public Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    totalTime = 70123;
    showPage(8000);  // so that the first page of the final screen is seen as new
  }
};

TEST_F(Final, RollRunsToItsEndAndShowsTheEnd) {
  keyBits = kKeyEnter;  // held from the results
  ScreenWatch watch([](ScreenWatch& w) {
    if (w.mark == 0 && w.pagesOf(kFinal) >= 1) {
      w.mark = 1;
      w.markTick = w.ticks();
    } else if (w.mark == 1 && w.ticks() >= w.markTick + 8 * 130) {  // after the fade-in
      w.snapshot();  // the totals, drawn into the shown page
      keyBits = 0;
      w.mark = 2;
    } else if (w.mark == 2 && w.pagesOf(kFinal) >= 1 + 521 + 1) {
      keyBits = kKeySpace;
      w.mark = 3;
    }
  });
  finalScreen();
  EXPECT_EQ(watch.pagesOf(kFinal), 1 + 521 + 1);
  // The totals drawn into the shown page 0: every digit of a time above 65535.
  const ShownPage* totals = nullptr;
  for (const ShownPage& p : watch.pages())
    if (p.screen == kFinal && p.number == 1) totals = &p;
  ASSERT_NE(totals, nullptr);
  expectBigNumber(*totals, 63, 70123);
  EXPECT_EQ(totals->colour(81, 31), bigLetterColour('T'));  // "TOTAL TIME" from x 80 at line 30
  // Roll frame k (page k + 1) has r = 220 - k: "GAME PROGRAMMED BY" from x 16 at line r.
  const ShownPage* roll = watch.page(kFinal, 101);
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(roll->colour(17, 121), bigLetterColour('G'));
  EXPECT_NE(roll->colour(17, 119), bigLetterColour('G'));
  // "THE END" from x 104 at line 3 on the last page.
  ASSERT_NE(watch.last(kFinal), nullptr);
  EXPECT_EQ(watch.last(kFinal)->number, 1 + 521 + 1);
  EXPECT_EQ(watch.last(kFinal)->colour(105, 4), bigLetterColour('T'));
  EXPECT_EQ(soundValue, 3);
  EXPECT_EQ(tuneSelect, 3);
}

TEST_F(Final, AKeyCutsTheRollShort) {
  keyBits = kKeyEnter;
  ScreenWatch watch([](ScreenWatch& w) {
    if (w.mark == 0 && w.pagesOf(kFinal) >= 1) {
      w.mark = 1;
      w.markTick = w.ticks();
    } else if (w.mark == 1 && w.ticks() >= w.markTick + 8 * 130) {  // after the fade-in
      keyBits = 0;
      w.mark = 2;
    } else if (w.mark == 2 && w.pagesOf(kFinal) >= 1 + 50) {
      keyBits = kKeySpace;
      w.mark = 3;
    }
  });
  finalScreen();
  watch.snapshot();
  const int n = watch.pagesOf(kFinal);
  EXPECT_GE(n, 1 + 50 + 1);
  EXPECT_LE(n, 1 + 51 + 1);
  // The last page is shown without a new copy: it holds the roll frame drawn two frames before.
  const ShownPage* last = watch.last(kFinal);
  const ShownPage* twoBefore = watch.page(kFinal, n - 2);
  ASSERT_NE(last, nullptr);
  ASSERT_NE(twoBefore, nullptr);
  EXPECT_EQ(last->number, n);
  EXPECT_EQ(last->planes, twoBefore->planes);
  EXPECT_NE(last->colour(105, 4), bigLetterColour('T'));
}

TEST_F(Final, EscAtTheTotalsEndsTheProgramAndWritesBest) {
  bestTimes[3] = 0x1234;
  EXPECT_EXIT(
      {
        keyBits = kKeyEsc;
        finalScreen();
      },
      testing::ExitedWithCode(0), "");
  const std::vector<uint8_t> best = readBytes(dir_.path() + "/best");
  ASSERT_EQ(best.size(), 20u);
  EXPECT_EQ(best[4], 0x34);
  EXPECT_EQ(best[5], 0x12);
}

// ---- title and demo ----

struct PathCase {
  bool ega;
};

class Title : public Screens, public testing::WithParamInterface<PathCase> {};

void expectBackdropOnBothPages() {
  for (uint16_t page : {uint16_t{0}, uint16_t{8000}})
    for (int line = 150; line < 200; ++line)
      for (int x = 0; x < 320; ++x)
        ASSERT_EQ(pagePixel(page, x, line), backdropColour(x, line)) << page << ": " << x << "," << line;
}

TEST_P(Title, AKeyHeldAtTheStartEndsTheWaitAndAGameStarts) {
  egaMode = GetParam().ega;
  dir_.write("cfg", std::vector<uint8_t>{3, 8, 5});
  keyBits = kKeySpace;
  totalTime = 999;
  titleSequence();
  EXPECT_EQ(vga.mode, 0x0D);
  expectBackdropOnBothPages();
  EXPECT_EQ(drawPage, 0);
  EXPECT_EQ(scrollOffset, 57000);
  EXPECT_EQ(shadowColour, 7);
  EXPECT_EQ(totalTime, 0u);
  EXPECT_EQ(fadeLevel, 100);
  EXPECT_EQ(mission, 3);
  EXPECT_EQ(lastMission, 8);
  EXPECT_EQ(credits, 5);
  EXPECT_EQ(effectsOn, 1);
  if (GetParam().ega) {
    for (int reg = 0; reg < 16; ++reg) EXPECT_EQ(vga.attribute[reg], egaTitlePalette[reg] & 0x3F) << reg;
  } else {
    // blackPalette before play: the colours the game uses are black until the intro fades in.
    for (int e : {0, 5, 7, 16, 23}) EXPECT_EQ(vga.dac[e][0] | vga.dac[e][1] | vga.dac[e][2], 0) << e;
  }
}

TEST_P(Title, EscHeldEndsTheProgramAndWritesBest) {
  egaMode = GetParam().ega;
  EXPECT_EXIT(
      {
        keyBits = kKeyEsc;
        titleSequence();
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(readBytes(dir_.path() + "/best").size(), 20u);
}

// No key: after the wait the demo plays with "DEMO GAME" centred; a key ends it and stays in the
// BIOS buffer; the title comes back and waits again, and a watched key then starts the game.
TEST_P(Title, NoKeyPlaysTheDemoAndAKeyReturnsToTheTitle) {
  egaMode = GetParam().ega;
  ScreenWatch watch([](ScreenWatch& w) {
    if (w.mark == 0 && w.pagesOf(kDemo) >= 20) {
      w.mark = 1;
      keyboardControllerPush(0x1E);  // 'A': a key the game does not watch
      keyboardControllerPush(0x9E);
    } else if (w.mark == 1 && currentScreen == Screen::kTitle) {
      w.mark = 2;
      w.markTick = w.ticks();
    } else if (w.mark == 2 && w.ticks() >= w.markTick + 100) {
      keyboardControllerPush(0x39);  // Space: now the game's handler sees it
      w.mark = 3;
    }
  });
  installKeyboard();
  titleSequence();
  const InterruptHandler vectorAfterTitle = getInterruptVector(9);
  removeKeyboard();
  const int demoPages = watch.pagesOf(kDemo);
  EXPECT_GE(demoPages, 20);
  EXPECT_LT(demoPages, 40);
  const ShownPage* demo = watch.last(kDemo);
  ASSERT_NE(demo, nullptr);
  // "DEMO GAME" at x 124..195, line 60.
  EXPECT_EQ(demo->colour(124, 60), 7);
  EXPECT_EQ(demo->colour(195, 60), 7);
  EXPECT_NE(demo->colour(123, 60), 7);
  EXPECT_NE(demo->colour(196, 60), 7);
  EXPECT_EQ(watch.mark, 3) << "the title came back after the demo";
  EXPECT_TRUE(biosKeyWaiting()) << "the key that ended the demo stays in the BIOS buffer";
  EXPECT_EQ(vectorAfterTitle, keyboardHandler);
  expectBackdropOnBothPages();
}

INSTANTIATE_TEST_SUITE_P(Paths, Title, testing::Values(PathCase{false}, PathCase{true}),
                         [](const testing::TestParamInfo<PathCase>& info) {
                           return std::string(info.param.ega ? "ega" : "vga");
                         });

struct DemoCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int frames;
};

class DemoBytes : public Screens, public testing::WithParamInterface<DemoCase> {};

// A byte of 64 or more ends the demo after the frame that reads it.
TEST_P(DemoBytes, EndTheDemoAtAnEscByte) {
  dir_.write("demo", GetParam().bytes);
  ScreenWatch watch;
  runDemo();
  // The mission starts at frame 20 and every demo frame's updatePlayer counts one.
  EXPECT_EQ(+frameCount, 20 + GetParam().frames) << GetParam().name;
  EXPECT_EQ(watch.pagesOf(kDemo), GetParam().frames) << GetParam().name;
  EXPECT_EQ(keyBits, 0);
  EXPECT_EQ(getInterruptVector(9), keyboardHandler);
  removeKeyboard();
}

INSTANTIATE_TEST_SUITE_P(Bytes, DemoBytes,
                         testing::Values(DemoCase{"esc byte third", {0, 4, 0x40, 1, 1}, 3},
                                         DemoCase{"esc byte first", {0xFF}, 1},
                                         DemoCase{"byte 64 after a run", {1, 1, 1, 1, 1, 1, 1, 64}, 8},
                                         DemoCase{"byte 63 is a key state", {63, 63, 0x41}, 3}),
                         [](const testing::TestParamInfo<DemoCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
