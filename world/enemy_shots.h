// SPDX-License-Identifier: GPL-2.0-or-later
// Enemy shots: flight, animation, leaving the screen and hitting the player; and the makers of
// shots that the map's guns and the enemies' fire ops share: a fan of shots by a bit set of
// directions, and the shot aimed at the player.
#pragma once
#include <cstdint>

void updateEnemyShots();

// Start offsets (x, y) from the firing origin for the eight direction bits 0..7, in bit order:
// up-left, up-right, down-left, down-right, up, down, left, right.
using ShotOffsets = int8_t[8][2];
// One shot of template kind kind for each set bit of directions, lowest bit first, each at origin
// plus its offset with speed along every axis it moves on. A kind outside 0..22 makes nothing.
void fireDirectionShots(uint8_t kind, uint8_t directions, int16_t speed, int16_t originX,
                        int16_t originY, const ShotOffsets& offsets);
// One shot of kind 1 at (x, y) flying towards the player's corner.
void fireAimedShot(int16_t x, int16_t y);
