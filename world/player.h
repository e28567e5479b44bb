// Player control and scrolling: the ship's direction table and limits, the view position
// (scrollOffset, mapY, mapTopGap), firing, and the player's shots against the map's targets.
#pragma once
#include <cstdint>

extern const char* const praiseTexts[5];
// The wreck block: the second-to-last sprite of blocksBank.
uint16_t wreckBlock();

void updatePlayer();
