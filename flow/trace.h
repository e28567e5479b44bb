// The run's trace (TCGAME_TRACE): one line per shown page with the game state, and the name of the
// screen the page belongs to, which every screen sets when it starts.
#pragma once

enum class Screen { kTitle, kDemo, kIntro, kPlay, kPause, kComplete, kGameOver, kFinal };
extern Screen currentScreen;

void traceShowPage();
