// The window's icon: the player's ship (sprite 0 of the built-in "ships.spr") in the colours of the
// built-in first mission's palette, enlarged by a whole factor to about 64 pixels, centred on a
// transparent square. No SDL here; the window hands the pixels to SDL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct IconPicture {
  int size = 0;                // width and height
  std::vector<uint32_t> argb;  // 0xAARRGGBB, row by row; alpha 0 outside the sprite's mask
};

// Sprite 0 of a sprite bank file in a palette of 16 RGB triples (8-bit components); false when
// the bank is too short or its first record does not lie wholly inside it.
bool decodeShipIcon(const std::vector<uint8_t>& bank, const uint8_t* palette, IconPicture& icon);
// The ship from the data set built into the program; false when the program has none.
bool builtinShipIcon(IconPicture& icon);
