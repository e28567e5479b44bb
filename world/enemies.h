// SPDX-License-Identifier: GPL-2.0-or-later
// Enemy behaviour and collisions: movement, turning, scripts, animation, the ram, hits by the
// player's shots, kills with their bonus drop, and drawing.
#pragma once
#include <cstdint>

#include "world/state.h"

void updateEnemies();

// One byte of the script row of home cell cell, signed; 0 outside cells 1..320 or bytes 0..40.
int8_t scriptByte(int16_t cell, int position);
