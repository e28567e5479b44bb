// The screens between missions: mission intro, game over, mission complete and the final screen.
#pragma once
#include <cstdint>

extern const char* const missionWords[11];  // 1..10

void missionIntro(uint8_t n);
void gameOverScreen();
void missionCompleteScreen();
void finalScreen();
