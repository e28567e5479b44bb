// Placeholder until this area lands: names defined, no behaviour yet.
#include "world/enemy_shots.h"

void updateEnemyShots() {}
