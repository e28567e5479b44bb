// Placeholder until this area lands: names defined, no behaviour yet.
#include "world/player.h"

#include "gfx/sprites.h"

const char* const praiseTexts[5] = {"", "", "", "", ""};
uint16_t wreckBlock() { return static_cast<uint16_t>(blocksBank.count - 2); }
void updatePlayer() {}
