// SPDX-License-Identifier: GPL-2.0-or-later
// Readers and writers of every data file the game reads: sprite banks, the font, 16-colour ILBM
// pictures, the title picture (intro.pak) and its palette (intro.dac), mission files, cfg, demo and
// best. Readers take the whole file, never read outside it, and report what is wrong in Issues
// (named after `name`); they return what could be read. Writers produce the exact bytes the game's
// loaders expect.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kit/common.h"

namespace tcdata {

constexpr size_t kFileBufferSize = 32000;  // the game reads these files whole into this buffer

// ---- sprite banks ("blocks.spr", "ships.spr")
constexpr int kMaxSprites = 200;
struct Sprite {
  int widthBytes = 0;  // 1..7
  int height = 0;      // 1..255
  std::vector<uint8_t> mask;    // one value 0/1 per pixel, (8 * widthBytes) x height, row-major
  std::vector<uint8_t> colour;  // one value 0..15 per pixel
  bool valid = false;           // false when the record could not be read
  int pixelWidth() const { return 8 * widthBytes; }
};
struct SpriteBank {
  std::vector<Sprite> sprites;
};
Bytes writeSpriteBank(const SpriteBank& bank);  // throws Error when it cannot be represented
SpriteBank readSpriteBank(const Bytes& file, const std::string& name, Issues& issues);
Bytes encodeSprite(const Sprite& sprite);

// ---- font ("vantr.fnt")
constexpr size_t kFontSize = 2048;
struct Font {
  std::array<uint8_t, kFontSize> glyphs{};  // glyph c at 8c, one byte a row, bit 7 leftmost
};
Bytes writeFont(const Font& font);
Font readFont(const Bytes& file, const std::string& name, Issues& issues);

// ---- 16-colour pictures ("*.vzk"): 320 x 200, 4 planes
constexpr int kPictureWidth = 320, kPictureHeight = 200;
constexpr size_t kPlanarSize = 32000;  // 200 rows x 4 planes x 40 bytes
struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPictureWidth * kPictureHeight, 0);  // 0..15
  std::array<Rgb, 16> palette{};
  bool hasPalette = false;
};
// compress: ByteRun1 (BMHD compression 1) or raw BODY (compression 0).
Bytes writePicture(const Picture& picture, bool compress = true);
Picture readPicture(const Bytes& file, const std::string& name, Issues& issues);
// The game's ByteRun1 decoder, to the byte: returns the bytes written, or nullopt for input the
// game rejects (a run that the data end inside). Writes at most `limit` bytes to out and sets
// *overrun when the data would write more.
std::optional<size_t> unpackBits(const uint8_t* src, size_t n, Bytes& out, size_t limit, bool* overrun);
Bytes packBitsRow(const uint8_t* row, size_t n);

// ---- title picture ("intro.pak") and title palette ("intro.dac")
constexpr size_t kTitlePixels = 64000;
Bytes writeTitlePak(const std::vector<uint8_t>& pixels);  // 64000 pixels
std::vector<uint8_t> readTitlePak(const Bytes& file, const std::string& name, Issues& issues);
Bytes writeTitleDac(const std::array<Rgb, 256>& palette);
std::array<Rgb, 256> readTitleDac(const Bytes& file, const std::string& name, Issues& issues);

// ---- mission files ("mapl" + n)
constexpr int kCells = 320;
constexpr size_t kMissionHeaderSize = 2936;  // arrays + palette chunk
constexpr size_t kPaletteChunkOffset = 2880;
constexpr size_t kRecordSize = 42;
constexpr int kRowBytes = 41;  // a cell row in the game: 40 bytes from the file + a closing 0
struct CellRecord {
  uint16_t cell = 0;               // 1..320
  std::array<uint8_t, 40> row{};   // kind, hit points, script bytes 2..39
};
struct Mission {
  std::array<uint8_t, kCells> tile{}, shotDirs{}, spawnPeriod{}, shotSpeed{}, aimed{}, shotKind{};
  std::array<int8_t, kCells> targetHp{};
  std::array<uint16_t, kCells> link{};
  std::array<Rgb, 16> palette{};
  uint32_t paletteLength = 48;  // the CMAP chunk's length field, which the game does not read
  std::vector<CellRecord> records;
  Mission() { tile.fill(255); }
};
Bytes writeMission(const Mission& mission);
Mission readMission(const Bytes& file, const std::string& name, Issues& issues);
// The 41-byte row the game holds for a cell (the last record of that cell wins).
std::array<uint8_t, kRowBytes> cellRow(const Mission& mission, int cell);

// ---- cfg, demo, best
struct Config {
  uint8_t firstMission = 1, lastMission = 10, credits = 3;
};
Bytes writeConfig(const Config& cfg);
Config readConfig(const Bytes& file, const std::string& name, Issues& issues);
std::array<uint16_t, 10> readBest(const Bytes& file, const std::string& name, Issues& issues);
Bytes writeBest(const std::array<uint16_t, 10>& best);

// Which of the known files a name is (case does not matter): "spr", "fnt", "vzk", "pak", "dac",
// "mapl", "cfg", "demo", "best", or "" when unknown.
std::string fileKind(const std::string& name);

}  // namespace tcdata
