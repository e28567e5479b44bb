// The mission file and its map: the per-cell arrays (cells 1..320), the cell records with the
// enemies' scripts, the mission palette, targetsLeft, the map image pre-rendered into display
// memory from offset 20000 (row r at 20000 + 1280 r), and the player's start values.
#pragma once
#include <cstdint>

constexpr int kMapCells = 320;
constexpr int kCellRowBytes = 41;
constexpr uint16_t kMapImageOffset = 20000;
constexpr uint16_t kMapRowBytes = 1280;
constexpr uint32_t kCellRecordsOffset = 2936;

extern uint8_t mapTile[kMapCells + 1];
extern uint8_t mapShotDirs[kMapCells + 1];
extern int8_t mapTargetHp[kMapCells + 1];
extern uint8_t mapSpawnPeriod[kMapCells + 1];
extern uint8_t mapShotSpeed[kMapCells + 1];
extern uint8_t mapAimed[kMapCells + 1];
extern uint8_t mapShotKind[kMapCells + 1];
extern uint16_t mapTargetLink[kMapCells + 1];
extern uint8_t cellRow[kMapCells + 1][kCellRowBytes];

void loadMission(uint8_t n);
