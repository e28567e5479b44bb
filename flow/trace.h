// SPDX-License-Identifier: GPL-2.0-or-later
// The run's trace (TCGAME_TRACE): one line per shown page with the game state, and the name of the
// screen the page belongs to, which every screen sets when it starts.
#pragma once
#include <cstdint>
#include <string>

enum class Screen { kTitle, kDemo, kIntro, kPlay, kPause, kComplete, kGameOver, kFinal };
extern Screen currentScreen;

// Pages shown since the program started, counted per screen (for tests and tools) as the
// machine announces them; the trace line of each is written once the machine has run on to the
// retrace from which the page is the picture: its retrace= is that retrace.
extern uint32_t shownPages[8];

// The trace line of the game as it stands now, as the trace writes it (for tools that play
// the game in their own process and compare with the program's trace).
std::string traceLine();
