// SPDX-License-Identifier: GPL-2.0-or-later
// The browser build's wall clock: every wait of machine time on the real clock is handed to the
// page as a yield (Asyncify), so the page paints, takes keys and plays sound while the game
// "sleeps", and the game's own loops stay as they are.
#include <emscripten.h>

#include "machine/wall_clock.h"

namespace {

// Waits shorter than this are not handed to the page: the clock may run ahead of the wall by as
// much, which the next longer wait takes back. A little over half a retrace, so that the timer's
// ticks between two retraces (several a retrace at the title) run without a yield each: the page
// wakes about once a retrace, which keeps a still screen cheap, and a key still reaches the game
// at the next retrace.
constexpr uint64_t kShortestYield = 8000000;  // 8 ms

// The page's timer (web/tcgame-pre.js): resolves after about ms, or at once when the page wakes
// the run (the tab is being closed and the run must end).
EM_ASYNC_JS(void, webWait, (double ms), { await Module.tcgameWait(ms); });

}  // namespace

void sleepUntilMonotonic(uint64_t target) {
  const uint64_t now = monotonicNs();
  if (target < now + kShortestYield) return;
  webWait(static_cast<double>(target - now) / 1e6);
}
