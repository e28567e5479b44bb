// The starfield: twenty stars drawn only over empty (colour 0) background.
#pragma once
#include <cstdint>

constexpr int kStars = 20;
extern int16_t starX[kStars + 1];
extern uint8_t starY[kStars + 1];

void drawStars();
