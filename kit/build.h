// SPDX-License-Identifier: GPL-2.0-or-later
// `tcdata build`: compiles the sources of data/ (layout in data/README.md) into the game's files.
#pragma once
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "kit/formats.h"
#include "kit/png_io.h"

namespace tcdata {

// Sprite names: the first word of each .txt line's comment, name -> sprite indices.
using NameTable = std::map<std::string, std::vector<int>>;

struct SpriteSheet {
  SpriteBank bank;
  NameTable names;
};
SpriteSheet compileSpriteSheet(const std::string& pngPath, const std::string& txtPath);
NameTable readSpriteNames(const std::string& txtPath);

Font compileFont(const std::string& pngPath);
// egaTitle: the picture shows on the EGA path with the fixed title registers; a palette that
// differs from them is reported in warnings.
Picture compilePicture(const std::string& pngPath, bool egaTitle, Issues& warnings);
struct TitlePicture {
  std::vector<uint8_t> pixels;
  std::array<Rgb, 256> palette{};
};
TitlePicture compileTitle(const std::string& pngPath);

std::array<Rgb, 16> readPaletteFile(const std::string& path);

struct MissionContext {
  NameTable tileNames;         // from sprites/blocks.txt and missions/tiles.txt
  std::string palettesDir;     // SRC/palettes
  int blockCount = -1;         // blocks in the built blocks.spr, -1 when unknown
};
NameTable readTileNames(const std::string& path);  // lines "tile NAME NUMBER"
Mission compileMission(const std::string& path, const MissionContext& context);

Config compileConfig(const std::string& path);
Bytes compileDemo(const std::string& path);
// best.txt: the par time of each mission 1..10 in time points (a time of 0 could never be beaten).
std::array<uint16_t, 10> compileBest(const std::string& path);

// The EGA title palette registers as RGB, index 0..15.
std::array<Rgb, 16> egaTitleColours();

// Builds the data set of src into out (created if needed); reports progress, absent sources and
// errors to log. The sources are checked first: a missing one fails the build (unless
// allowMissing, which skips its files and leaves any old ones in out as they are). The files are
// written into a new folder beside out and renamed into out only when every one was written and
// out can take them all, so a failure leaves out as it was; a "best" in out is never replaced
// (kit/out_folder.h). Returns 0 on success, 1 on any failure.
int buildDataSet(const std::string& src, const std::string& out, std::ostream& log, bool allowMissing = false);

}  // namespace tcdata
