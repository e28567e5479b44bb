// Placeholder until this area lands: names defined, no behaviour yet.
#include "world/bonuses.h"

void updateBonuses() {}
