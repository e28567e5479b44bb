// SPDX-License-Identifier: GPL-2.0-or-later
// The screens between missions: the mission intro (ship flying in under its title), game over,
// mission complete (time, best time, fly-out) and the final screen (total time, credits roll,
// "THE END"); the missions' number words.
#pragma once
#include <cstdint>
#include <string>

extern const char* const missionWords[11];  // 1..10

// The credits roll: four lines of big text (a first, second and third programmer, a designer).
extern const char* const creditNames[4];

// "MISSION " followed by the number word; a mission outside 1..10 has no word and shows its number.
std::string missionTitle(uint8_t n);

void missionIntro(uint8_t n);
void gameOverScreen();
void missionCompleteScreen();
void finalScreen();

// A number in big digits centred across the screen at line y, shadow first (as the time displays do).
void drawCentredNumber(uint32_t value, int16_t y);
