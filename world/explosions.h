// Explosions and the spawn helpers that make them.
#pragma once
#include <cstdint>

void spawnExplosion(int16_t x, int16_t y, uint8_t withPlayer);
void spawnMovingExplosion(int16_t x, int16_t y, int16_t vx, int16_t vy);
void updateExplosions();
