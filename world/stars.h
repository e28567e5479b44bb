// SPDX-License-Identifier: GPL-2.0-or-later
// The starfield: twenty stars drawn as silhouettes of the last ships sprite in colour 7, only
// where the background byte under a star's left column is empty (colour 0) in all four planes,
// then wrapped from one edge of the play area to the other (above 3 to 149, below 149 to 3).
#pragma once
#include <cstdint>

constexpr int kStars = 20;
constexpr uint8_t kStarTopLine = 3;
constexpr uint8_t kStarBottomLine = 149;
extern int16_t starX[kStars + 1];
extern uint8_t starY[kStars + 1];

void drawStars();
