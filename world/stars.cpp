// SPDX-License-Identifier: GPL-2.0-or-later
// The starfield: the emptiness test reads the star's display byte in each plane through the
// graphics controller's read map select; a star is drawn only where all eight pixels are colour 0.
#include "world/stars.h"

#include "gfx/display.h"
#include "gfx/sprites.h"
#include "machine/vga.h"

int16_t starX[kStars + 1];
uint8_t starY[kStars + 1];

namespace {

constexpr uint8_t kReadMapSelect = 4;
constexpr uint8_t kStarColour = 7;

// All four planes of the byte that holds the star's left column read 0. Leaves read map select 3.
bool emptyUnder(int i) {
  const uint16_t offset = static_cast<uint16_t>(drawPage + kLineBytes * starY[i] + starX[i] / 8);
  uint8_t bits = 0;
  for (uint8_t plane = 0; plane < 4; ++plane) {
    setGraphicsRegister(kReadMapSelect, plane);
    bits |= videoRead(offset);
  }
  return bits == 0;
}

}  // namespace

void drawStars() {
  const uint8_t savedColour = shadowColour;
  shadowColour = kStarColour;
  const uint16_t starSprite = static_cast<uint16_t>(shipsBank.count - 1);
  for (int i = 1; i <= kStars; ++i) {
    if (emptyUnder(i)) drawSilhouette(shipsBank, starSprite, starX[i], starY[i]);
    if (starY[i] < kStarTopLine) starY[i] = kStarBottomLine;
    if (starY[i] > kStarBottomLine) starY[i] = kStarTopLine;
  }
  shadowColour = savedColour;
}
