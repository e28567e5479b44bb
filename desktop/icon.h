// SPDX-License-Identifier: GPL-2.0-or-later
// The window's icon: the player's ship (sprite 0 of a sprite bank) in the colours of a mission
// palette, enlarged by a whole factor to about 64 pixels, centred on a transparent square. The host
// process makes it from the data set built into the program; the window hands it to SDL.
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
// The 16 RGB triples of the "CMAP" chunk of a mission file, or nullptr when it has none.
const uint8_t* findMissionPalette(const uint8_t* file, size_t size);
