// SPDX-License-Identifier: GPL-2.0-or-later
// How well the shots and enemies of a mission stand apart from its ground: the map's main colours
// (those that cover at least a tenth of the map), the enemy shots' colour (the game draws them
// as silhouettes in colour 7) and each enemy kind's body colour (the colour most of its sprites'
// pixels have), compared by luminance, in the mission's palette (VGA) and in the EGA table.
#pragma once
#include <array>
#include <vector>

#include "kit/common.h"
#include "kit/formats.h"
#include "kit/playtest.h"

namespace tcdata {

// The colours of the EGA path: the game's palette registers as RGB.
std::array<Rgb, 16> egaColours();

// The luminance of a colour, 0..255.
int luminance(const Rgb& c);

// The least luminance difference between any of `drawn` and any of `ground` in colours.
int leastContrast(const std::vector<int>& drawn, const std::vector<int>& ground, const std::array<Rgb, 16>& colours);

// The colours a mission's shots and enemies are drawn in, and its map's main colours.
struct MissionColours {
  std::vector<int> drawn, ground;
};
MissionColours missionColours(const Mission& mission, const SpriteBank& blocks, const SpriteBank& ships);

// Mission n of the data set in the current directory (mapl<n>, blocks.spr, ships.spr), measured.
Contrast missionContrast(int n);

}  // namespace tcdata
