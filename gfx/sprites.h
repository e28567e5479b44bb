// Sprites, sprite banks and the two blitters: drawSprite (mask pass, then the colour planes ORed
// in) and drawSilhouette (the mask filled with shadowColour), both clipped to the play window.
#pragma once
#include <cstdint>
#include <string>

constexpr int kMaxSprites = 200;

// A sprite record as it lies in the bank's data: height, width in bytes, mask plane, four colour
// planes (h x w bytes each).
struct Sprite {
  uint8_t height;
  uint8_t width;
  const uint8_t* planes;  // mask, then colour planes 0..3
};

struct SpriteBank {
  uint16_t count;
  uint16_t offsets[kMaxSprites + 1];
  uint8_t* data;
  uint16_t size;
};

extern SpriteBank blocksBank;
extern SpriteBank shipsBank;
extern uint8_t shadowColour;

// Loads a sprite bank file; false when the file is missing or too short to hold its tables.
bool loadSpriteBank(const std::string& fileName, SpriteBank& bank);
void drawSprite(const SpriteBank& bank, uint16_t index, int16_t x, int16_t y);
void drawSilhouette(const SpriteBank& bank, uint16_t index, int16_t x, int16_t y);
