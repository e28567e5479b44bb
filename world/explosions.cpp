// Placeholder until this area lands: names defined, no behaviour yet.
#include "world/explosions.h"

void spawnExplosion(int16_t, int16_t, uint8_t) {}
void spawnMovingExplosion(int16_t, int16_t, int16_t, int16_t) {}
void updateExplosions() {}
