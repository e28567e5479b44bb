// Placeholder until this area lands: names defined, no behaviour yet.
#include "world/spawning.h"

void spawnFromMap() {}
