// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up and shutdown: text mode, the display path and the command line, the object tables,
// the interrupt handlers, sprite banks, font, best times and stars; quitGame and waitKeyOrQuit.
#pragma once

void startUp();
// The player-shot presets, the templates, and every active flag and cell cooldown cleared.
void setUpTables();
[[noreturn]] void quitGame();
void waitKeyOrQuit();
// The orderly end shared by every way out: handlers removed, text mode, "best" written.
void shutDownMachine();
void readBestTimes();
void writeBestTimes();
