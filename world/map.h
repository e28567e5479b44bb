// SPDX-License-Identifier: GPL-2.0-or-later
// The mission file and its map: the per-cell arrays (cells 1..320), the cell records with the
// enemies' scripts, the mission palette, targetsLeft, the map image pre-rendered into display
// memory from offset 20000 (row r at 20000 + 1280 r), and the player's start values.
//
// loadMission keeps the file's values as they are; it does not check them. Valid values, which
// every user of a value that indexes a table must check for itself:
// - mapTargetLink: 0, or a main cell 1..320 (updatePlayer treats any other value as no link).
// - mapShotKind: a shot template kind, 2..4.
// - cellRow byte 0 (signed): an enemy template kind 5..22; 0..4 and negative mean no enemy.
// - mapTile: a block of blocksBank, or 255 for none (a number with no block draws nothing).
// Records naming a cell outside 1..320, and a record cut short by the end of the file, are
// skipped. A missing mission file, or one shorter than the 2936 bytes of arrays and palette,
// stops the program with a message naming it.
#pragma once
#include <cstdint>
#include <string>

constexpr int kMapCells = 320;
constexpr int kMapGridColumns = 10;
constexpr int kMapGridRows = 32;
constexpr int kMapCellPixels = 32;
constexpr int kCellRowBytes = 41;
constexpr int kMapRecordScriptBytes = 40;
constexpr uint16_t kMapImageOffset = 20000;
constexpr uint16_t kMapRowBytes = 1280;
constexpr uint32_t kCellRecordsOffset = 2936;
constexpr uint8_t kMapNoTile = 255;

extern uint8_t mapTile[kMapCells + 1];
extern uint8_t mapShotDirs[kMapCells + 1];
extern int8_t mapTargetHp[kMapCells + 1];
extern uint8_t mapSpawnPeriod[kMapCells + 1];
extern uint8_t mapShotSpeed[kMapCells + 1];
extern uint8_t mapAimed[kMapCells + 1];
extern uint8_t mapShotKind[kMapCells + 1];
extern uint16_t mapTargetLink[kMapCells + 1];
extern uint8_t cellRow[kMapCells + 1][kCellRowBytes];
// Count the writes to the per-cell arrays, so that a state taken over the last one copies them
// only when they changed: mapTargetWrites counts those to mapTargetHp and mapTargetLink (play
// writes them when a target is hit), mapCellWrites those to the others (only loadMission does).
extern uint32_t mapCellWrites;
extern uint32_t mapTargetWrites;

// "mapl" followed by n in decimal, no leading zeros: mapl1 .. mapl10.
std::string missionFileName(uint8_t n);
// Display offset of the map image row that holds cell c (1..320).
uint16_t mapRowOffset(int cell);

void loadMission(uint8_t n);
