// Placeholder until this area lands: names defined, no behaviour yet.
#include "world/enemies.h"

void updateEnemies() {}
