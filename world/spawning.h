// SPDX-License-Identifier: GPL-2.0-or-later
// Enemy spawning from the map: each pass over the cells in view releases enemies from hangars
// and fires the guns of standing ground targets (direction shots and aimed shots).
#pragma once
#include <cstdint>

void spawnFromMap();

// The first cell of a pass for the view at mapY: 10 x (mapY div 32) inside the map, else 1.
int spawnFirstCell(int32_t mapY);
// Screen line of the top of cell i in a pass that starts at cell c0 with line offset yOff.
int16_t spawnCellY(int i, int c0, int yOff);
