// SPDX-License-Identifier: GPL-2.0-or-later
// Sprites, sprite banks and the two blitters: drawSprite (mask pass, then the colour planes ORed
// in) and drawSilhouette (the mask filled with shadowColour), both clipped to the play window.
// drawMaskFill is the one clipped fill path that silhouettes and font glyphs share.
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
// At most kMaxSprites offsets are kept; a data block shorter than its size reads as zeros.
bool loadSpriteBank(const std::string& fileName, SpriteBank& bank);
// The record of sprite index of the bank; false when the bank has no such sprite or its record
// does not lie wholly inside the bank's data (such a sprite is never drawn).
bool spriteRecord(const SpriteBank& bank, uint16_t index, Sprite& sprite);
void drawSprite(const SpriteBank& bank, uint16_t index, int16_t x, int16_t y);
void drawSprite(const Sprite& sprite, int16_t x, int16_t y);
void drawSilhouette(const SpriteBank& bank, uint16_t index, int16_t x, int16_t y);
// An object's shadow: its silhouette in colour 0, three pixels right of and three lines below
// (x, y). Leaves shadowColour at 0.
void drawShadow(const SpriteBank& bank, uint16_t index, int16_t x, int16_t y);
void drawSilhouette(const Sprite& sprite, int16_t x, int16_t y);
// Fills the set bits of a height x width-byte mask at (x, y) of the play window with colour, by
// set/reset through the bit mask; leaves bit mask 0xFF and enable set/reset 0.
void drawMaskFill(const uint8_t* mask, uint8_t height, uint8_t width, int16_t x, int16_t y, uint8_t colour);
