// SPDX-License-Identifier: GPL-2.0-or-later
// Player control and scrolling: the ship's direction table and limits, the view position
// (scrollOffset, mapY, mapTopGap), firing, and the player's shots against the map's targets:
// hit points lowered, wreck blocks drawn into the map image, targetsLeft counted down,
// explosions, tones and the praise message of a multi-cell target.
#pragma once
#include <cstdint>

extern const char* const praiseTexts[5];
// The wreck block: the second-to-last sprite of blocksBank.
uint16_t wreckBlock();

// The view's limits on scrollOffset and the ship's on player.x, applied before each move.
constexpr uint16_t kScrollTopLimit = 17080;
constexpr uint16_t kScrollTopReset = 17160;
constexpr uint16_t kScrollBottomLimit = 57000;
constexpr int16_t kShipLeftReset = 2;
constexpr int16_t kShipRightLimit = 305;

// The map cell under a point of the play window at this frame's mapY: the row is
// (mapY + y - 8) / 32 rounded to the nearest integer, halves away from zero. 0 when the point
// lies outside the map (above or below it, or right of its last column).
int mapCellAt(int16_t x, int16_t y);

void updatePlayer();
