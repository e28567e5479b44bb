// SPDX-License-Identifier: GPL-2.0-or-later
// The mission loader: reads "mapl" + n into the map arrays and the cell records, loads the
// mission's palette, counts the ground targets, draws the whole map once into display memory and
// gives the player and the shot state their start values.
#include "world/map.h"

#include <cstring>
#include <vector>

#include "dos/system.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/sprites.h"
#include "machine/console.h"
#include "machine/vga.h"
#include "world/state.h"

uint8_t mapTile[kMapCells + 1];
uint8_t mapShotDirs[kMapCells + 1];
int8_t mapTargetHp[kMapCells + 1];
uint8_t mapSpawnPeriod[kMapCells + 1];
uint8_t mapShotSpeed[kMapCells + 1];
uint8_t mapAimed[kMapCells + 1];
uint8_t mapShotKind[kMapCells + 1];
uint16_t mapTargetLink[kMapCells + 1];
uint8_t cellRow[kMapCells + 1][kCellRowBytes];
uint32_t mapCellWrites;
uint32_t mapTargetWrites;

namespace {

constexpr int kRecordBytes = 2 + kMapRecordScriptBytes;

// Without its map the mission cannot be played at all: stop in order and say which file it was.
[[noreturn]] void stopForMissionFile(const std::string& name) {
  runOrderlyEnd();
  printErrorLine("tcgame: cannot read the mission file \"" + name + "\" (missing or shorter than " +
                std::to_string(kCellRecordsOffset) + " bytes)");
  exitProgram(1);
}

// The eight per-cell arrays, in file order.
void readCellArrays(GameFile& file) {
  ++mapCellWrites;
  ++mapTargetWrites;
  readFile(file, &mapTile[1], kMapCells);
  readFile(file, &mapShotDirs[1], kMapCells);
  readFile(file, &mapTargetHp[1], kMapCells);
  readFile(file, &mapSpawnPeriod[1], kMapCells);
  readFile(file, &mapShotSpeed[1], kMapCells);
  readFile(file, &mapAimed[1], kMapCells);
  readFile(file, &mapShotKind[1], kMapCells);
  uint8_t links[2 * kMapCells];
  readFile(file, links, sizeof links);
  for (int c = 1; c <= kMapCells; ++c)
    mapTargetLink[c] = static_cast<uint16_t>(links[2 * (c - 1)] | links[2 * (c - 1) + 1] << 8);
}

// The cell records after the palette. A later record for a cell replaces an earlier one; a
// record naming no cell of the map, or cut short by the end of the file, is skipped.
void readCellRecords(GameFile& file) {
  ++mapCellWrites;
  std::memset(cellRow, 0, sizeof cellRow);
  seekFile(file, kCellRecordsOffset);
  while (!endOfFile(file)) {
    uint8_t record[kRecordBytes];
    if (readFile(file, record, kRecordBytes) < kRecordBytes) break;
    const int cell = record[0] | record[1] << 8;
    if (cell >= 1 && cell <= kMapCells) std::memcpy(cellRow[cell], record + 2, kMapRecordScriptBytes);
  }
}

int16_t countTargets() {
  int16_t count = 0;
  for (int c = 1; c <= kMapCells; ++c)
    if (mapTargetHp[c] > 0) ++count;
  return count;
}

// What the map image is drawn from: the tiles and the block bank.
std::vector<uint8_t> mapImageSources() {
  const size_t bankBytes = blocksBank.data != nullptr ? blocksBank.size : 0;
  std::vector<uint8_t> key(kMapCells + sizeof blocksBank.count + sizeof blocksBank.offsets + bankBytes);
  uint8_t* at = key.data();
  std::memcpy(at, mapTile + 1, kMapCells);
  at += kMapCells;
  std::memcpy(at, &blocksBank.count, sizeof blocksBank.count);
  at += sizeof blocksBank.count;
  std::memcpy(at, blocksBank.offsets, sizeof blocksBank.offsets);
  at += sizeof blocksBank.offsets;
  if (bankBytes != 0) std::memcpy(at, blocksBank.data, bankBytes);
  return key;
}

// Every cell's block, row by row, into the map image; 255 leaves the cell in colour 0. The image
// is the same whenever the tiles, the bank and the display before are (the demo's mission, a
// mission played again): then the display memory the last drawing left is put back at once.
void drawMapImage() {
  const std::vector<uint8_t> sources = mapImageSources();
  if (!vgaRecallDrawing(sources)) {
    vgaBeginDrawing(sources);
    drawPage = kMapImageOffset;
    for (int r = 0; r < kMapGridRows; ++r) {
      for (int k = 0; k < kMapGridColumns; ++k) {
        const uint8_t tile = mapTile[kMapGridColumns * r + k + 1];
        if (tile != kMapNoTile) drawSprite(blocksBank, tile, static_cast<int16_t>(kMapCellPixels * k), 0);
      }
      drawPage = static_cast<uint16_t>(drawPage + kMapRowBytes);
    }
    vgaEndDrawing();
  }
  drawPage = static_cast<uint16_t>(kMapImageOffset + kMapGridRows * kMapRowBytes);
}

void giveStartValues() {
  player.x = 150;
  player.y = 75;
  frameCount = 20;
  player.vx = 0;
  player.vy = -3;
  player.frame = 0;
  player.width = 16;
  player.height = 16;
  shotFrame = 9;
  drawPage = 0;
  invisTimer = 0;
  shipVisible = 1;
  shotPower = 1;
}

}  // namespace

std::string missionFileName(uint8_t n) { return "mapl" + std::to_string(n); }

uint16_t mapRowOffset(int cell) {
  return static_cast<uint16_t>(kMapImageOffset + kMapRowBytes * ((cell - 1) / kMapGridColumns));
}

void loadMission(uint8_t n) {
  targetsLeft = 0;
  clearMapArea();
  const std::string name = missionFileName(n);
  GameFile file = openForReading(name);
  if (!file.open || fileSize(file) < kCellRecordsOffset) stopForMissionFile(name);
  readCellArrays(file);
  readCellRecords(file);
  closeFile(file);
  loadPalette(name);
  targetsLeft = countTargets();
  drawMapImage();
  giveStartValues();
}
