// Placeholder until this area lands: names defined, no behaviour yet.
#include "gfx/sprites.h"

SpriteBank blocksBank;
SpriteBank shipsBank;
uint8_t shadowColour = 7;
bool loadSpriteBank(const std::string&, SpriteBank&) { return true; }
void drawSprite(const SpriteBank&, uint16_t, int16_t, int16_t) {}
void drawSilhouette(const SpriteBank&, uint16_t, int16_t, int16_t) {}
