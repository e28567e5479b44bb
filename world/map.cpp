// Placeholder until this area lands: names defined, no behaviour yet.
#include "world/map.h"

uint8_t mapTile[kMapCells + 1];
uint8_t mapShotDirs[kMapCells + 1];
int8_t mapTargetHp[kMapCells + 1];
uint8_t mapSpawnPeriod[kMapCells + 1];
uint8_t mapShotSpeed[kMapCells + 1];
uint8_t mapAimed[kMapCells + 1];
uint8_t mapShotKind[kMapCells + 1];
uint16_t mapTargetLink[kMapCells + 1];
uint8_t cellRow[kMapCells + 1][kCellRowBytes];

void loadMission(uint8_t) {}
