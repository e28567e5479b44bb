// SPDX-License-Identifier: GPL-2.0-or-later
// Explosions and the spawn helpers that make them: an explosion is a kind-0 object that lives ten
// frames, sounds a falling tone, shows sprites 30, 31, 32, 33 and drifts with its velocity.
#pragma once
#include <cstdint>

constexpr uint8_t kLastExplosionSprite = 33;

// An explosion at (x, y): still on the map, or with the ship's velocity when withPlayer is not 0.
void spawnExplosion(int16_t x, int16_t y, uint8_t withPlayer);
void spawnMovingExplosion(int16_t x, int16_t y, int16_t vx, int16_t vy);
void updateExplosions();
