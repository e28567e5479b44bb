// SPDX-License-Identifier: GPL-2.0-or-later
// One trace line per shown page, in the field order tools rely on.
#include "flow/trace.h"

#include <cstdio>
#include <string>

#include "dos/system.h"
#include "gfx/display.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "machine/clock.h"
#include "machine/machine_events.h"
#include "machine/machine_state.h"
#include "world/state.h"

// Turns the game's global state into one line of text and counts shown pages by screen. Both read
// currentScreen, so a screen that starts without setting it has its pages counted and traced under
// the previous screen's name.
Screen currentScreen = Screen::kTitle;
// Indexed by the numeric value of Screen, so the eight slots must grow with the enum.
uint32_t shownPages[8];

namespace {

const char* screenName(Screen screen) {
  switch (screen) {
    case Screen::kTitle: return "title";
    case Screen::kDemo: return "demo";
    case Screen::kIntro: return "intro";
    case Screen::kPlay: return "play";
    case Screen::kPause: return "pause";
    case Screen::kComplete: return "complete";
    case Screen::kGameOver: return "gameover";
    case Screen::kFinal: return "final";
  }
  return "title";
}

// Slots are numbered from 1, so the loop includes kUsable and skips entry 0.
template <typename Table>
int countActive(const Table& table) {
  int n = 0;
  for (int i = 1; i <= Table::kUsable; ++i) n += table.active[i] != 0;
  return n;
}

// The machine tells the trace of every page the game shows: the page counts as the display
// takes it, and its trace line is written once the machine has run on to the retrace from which
// the page is the picture, so its retrace= is that retrace.
class TraceFrontEnd : public MachineFrontEnd {
 public:
  TraceFrontEnd() { machineSubscribe(this); }
  void pageShown(uint16_t /*startAddress*/) override { ++shownPages[static_cast<int>(currentScreen)]; }
  void pageWaitEnded() override {
    if (traceEnabled()) writeTraceLine(traceLine());
  }
};

TraceFrontEnd traceFrontEnd;

}  // namespace

std::string traceLine() {
  int shots = 0;
  for (int i = 1; i <= kPlayerShotSlots; ++i) shots += playerShotActive[i] != 0;
  char line[512];
  std::snprintf(line, sizeof line,
                "retrace=%llu screen=%s mission=%u ships=%d credits=%u targets=%d time=%u total=%lu "
                "frame=%u scroll=%u x=%d vx=%d vy=%d enemies=%d eshots=%d bonuses=%d explosions=%d "
                "pshots=%d keys=%u tune=%u sound=%u seed=%lu",
                static_cast<unsigned long long>(runRetraceCount()), screenName(currentScreen), mission,
                ships, credits, targetsLeft, missionTime, static_cast<unsigned long>(totalTime),
                frameCount, scrollOffset, player.x, player.vx, player.vy, countActive(enemies),
                countActive(enemyShots), countActive(bonuses), countActive(explosions), shots,
                static_cast<unsigned>(keyBits), static_cast<unsigned>(tuneSelect), soundValue,
                static_cast<unsigned long>(randomSeed));
  return line;
}
