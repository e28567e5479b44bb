// SPDX-License-Identifier: GPL-2.0-or-later
// Test support for the mission map, the player, explosions and the starfield: a clean game state
// on the planar display, sprite banks made in memory (solid blocks of known colours), mission
// files made by code, a temporary current directory, and pixel access to display memory.
// GameObject is packed: tests compare its 16-bit fields by value (int{o.x}), because a check
// macro's reference to such a field would be misaligned.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_run.h"

// Blocks bank: kWorld1Blocks blocks of 32 x 32 pixels, block k solid in world1BlockColour(k).
// The wreck block is kWorld1Blocks - 2.
constexpr int kWorld1Blocks = 12;
uint8_t world1BlockColour(int block);
// Ships bank: kWorld1ShipSprites sprites of 8 x 8 pixels, sprite k solid in world1SpriteColour(k),
// except the last (the star): 2 x 2 pixels at its top-left corner.
constexpr int kWorld1ShipSprites = 40;
uint8_t world1SpriteColour(int sprite);

// Resets the machine (mode 0Dh, built-in data off, interrupts enabled, no timer handler), the
// banks above, and every piece of state the player, map, explosions and stars use: empty tables,
// an empty map, the player at its start values, sound off, random seed 0.
void resetWorld1State();

class World1Test : public testing::Test {
 protected:
  void SetUp() override { resetWorld1State(); }
};

// A mission file made by code. Arrays are indexed by cell - 1.
struct World1Mission {
  std::array<uint8_t, 320> tile{};
  std::array<uint8_t, 320> shotDirs{};
  std::array<uint8_t, 320> targetHp{};
  std::array<uint8_t, 320> spawnPeriod{};
  std::array<uint8_t, 320> shotSpeed{};
  std::array<uint8_t, 320> aimed{};
  std::array<uint8_t, 320> shotKind{};
  std::array<uint16_t, 320> targetLink{};
  std::array<uint8_t, 48> palette{};
  std::vector<std::pair<uint16_t, std::array<uint8_t, 40>>> records;

  World1Mission();  // every tile 255 (no block)
  // The file's bytes: the arrays, the "CMAP" chunk, then the records (2936 + 42 n bytes).
  std::vector<uint8_t> bytes() const;
};


// Colour 0..15 of pixel (x, line) of the 320-pixel-wide area at display offset base.
uint8_t world1Pixel(uint16_t base, int x, int line);
// Fills bytes [from, from + count) of display memory with one colour in all planes.
void world1Fill(uint16_t from, uint32_t count, uint8_t colour);
// Number of pixels of the given colour in the rectangle (x, line, w, h) at base.
int world1CountColour(uint16_t base, int x, int line, int w, int h, uint8_t colour);

// Active usable slots of the explosion table.
int world1ActiveExplosions();
