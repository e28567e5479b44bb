// SPDX-License-Identifier: GPL-2.0-or-later
// Missions as Tiled maps (TMX, read and written with pugixml): `tcdata map export` writes a mission
// file as a map of one tile layer (the blocks of blocks.spr as a tileset, drawn in the mission's
// palette) and one object layer (targets, guns, hangars with their scripts), and `tcdata map import`
// and `tcdata build` read such a map back into the very same mission file.
#pragma once
#include <map>
#include <ostream>
#include <string>

#include "kit/common.h"
#include "kit/formats.h"
#include "kit/png_io.h"

namespace tcdata {

constexpr int kTilesetColumns = 10;

// The map of a mission whose tiles are blocks 0..blockCount-1 (or 255). names: block -> tile name
// (a tile property; absent names are left out); tilesetImage: the PNG's path relative to the map.
std::string missionToTmx(const Mission& mission, int blockCount, const std::map<int, std::string>& names,
                         const std::string& tilesetImage);

// The tileset picture: every block as a 32 x 32 cell, kTilesetColumns a row, in the 16 colours given.
IndexedImage tilesetImage(const SpriteBank& blocks, const std::array<Rgb, 16>& palette);

// Reads the map text of the file `path` into a mission. Every error is an Error "path:LINE: ..."
// naming the object (by name and id) where one is at fault; what the game accepts but never uses
// (a gun on a cell without a target) goes to warnings. blockCount: the blocks of blocks.spr that the
// tiles may use, or -1 for the tileset's count.
Mission tmxToMission(const std::string& text, const std::string& path, int blockCount, Issues& warnings);
Mission readMissionMap(const std::string& path, int blockCount, Issues& warnings);  // throws Error

// `tcdata map export MISSION OUT_DIR [--names BLOCKS.txt]`: writes OUT_DIR/NAME.tmx and its tileset
// OUT_DIR/NAME-blocks.png, with the blocks.spr beside MISSION. `tcdata map import MAP.tmx OUT`:
// writes the mission file OUT (its tiles limited to the blocks.spr beside OUT, where there is one),
// which stays as it was on any error. Both return the exit code.
int exportMissionMap(const std::string& missionFile, const std::string& outDir, const std::string& namesFile,
                     std::ostream& log);
int importMissionMap(const std::string& tmxFile, const std::string& outFile, std::ostream& log);

}  // namespace tcdata
