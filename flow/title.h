// SPDX-License-Identifier: GPL-2.0-or-later
// Title sequence and demo: the title picture on both paths (the 256-colour reveal on VGA, the
// 16-colour picture with its palette on EGA), the wait of about nine seconds for a key, the fades,
// the backdrop below the play area on both pages, the start settings from "cfg", and the demo game
// replayed from the key states in "demo".
#pragma once
#include <cstdint>

void titleSequence();
void runDemo();
// The demo from the end of its mission screen on (runDemo after loadMission(1) and missionIntro(1)).
void playDemo();
// One frame of the demo game in its two halves, around the reading of the key byte that the next
// frame acts on (the data kit's playtest records a demo with them).
void demoFrameBeforeKeys();
void demoFrameAfterKeys();

// The EGA title palette, registers 0..15.
extern const uint8_t egaTitlePalette[16];
// Reads "cfg" into mission, lastMission and credits (defaults and range rules in title.cpp).
void readStartSettings();
