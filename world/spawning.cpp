// SPDX-License-Identifier: GPL-2.0-or-later
// The spawning pass: 61 cells from the row at the top of the view downwards. Each covered cell
// counts down its cooldown; an active cell acting on this pass releases its enemy (when its
// cooldown is over) and, while its ground target stands, fires its direction and aimed shots.
//
// A cell naming an enemy kind above the last template kind releases nothing, and a cell naming
// a shot kind outside the templates fires no direction shots; such map data lie outside what the
// mission files may hold, and the pass never reads outside the templates for them.
#include "world/spawning.h"

#include "gfx/display.h"
#include "io/effects.h"
#include "world/enemy_shots.h"
#include "world/explosions.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/state.h"

namespace {

constexpr int kCellsPerPass = 61;
constexpr int kCellSize = 32;
constexpr int kMapColumns = 10;
constexpr int8_t kLastNonEnemyKind = 4;
constexpr uint8_t kHangarCooldown = 10;
constexpr uint16_t kGunTone = 50;
constexpr int kAimedShotOffset = 14;
constexpr int kEnemyOffset = 8;

// Start offsets of the eight direction shots from the cell's corner, bits 0..7.
constexpr ShotOffsets kCellShotOffsets = {{0, 0}, {25, 0}, {0, 25}, {25, 25},
                                          {11, 0}, {11, 25}, {0, 14}, {25, 14}};

bool cellIsActive(int i) {
  return mapShotDirs[i] != 0 || static_cast<int8_t>(cellRow[i][0]) > kLastNonEnemyKind ||
         mapAimed[i] != 0;
}

void releaseEnemy(int i, int16_t x, int16_t y) {
  const int8_t kind = static_cast<int8_t>(cellRow[i][0]);
  if (kind <= kLastNonEnemyKind || cellCooldown[i] != 0 || kind >= kTemplateKinds) return;
  GameObject& e = makeObject(enemies, static_cast<uint8_t>(kind));
  cellCooldown[i] = kHangarCooldown;
  e.x = static_cast<int16_t>(x + kEnemyOffset);
  e.y = static_cast<int16_t>(y + kEnemyOffset);
  e.hitPoints = cellRow[i][1];
  e.homeCell = static_cast<int16_t>(i);
  e.scriptTimer = 0;
  spawnExplosion(x, y, 0);
}

void fireGuns(int i, int16_t x, int16_t y) {
  if (mapTargetHp[i] <= 0) return;
  if (mapShotDirs[i] != 0 || mapAimed[i] != 0) playEffect(kGunTone);
  fireDirectionShots(mapShotKind[i], mapShotDirs[i], mapShotSpeed[i], x, y, kCellShotOffsets);
  if (mapAimed[i] != 0)
    fireAimedShot(static_cast<int16_t>(x + kAimedShotOffset), static_cast<int16_t>(y + kAimedShotOffset));
}

void visitCell(int i, int c0, int yOff) {
  if (cellCooldown[i] > 0) --cellCooldown[i];
  if (!cellIsActive(i)) return;
  if (spawnTick % (mapSpawnPeriod[i] + 1) != 0) return;
  const int16_t x = static_cast<int16_t>(kCellSize * ((i - 1) % kMapColumns));
  const int16_t y = spawnCellY(i, c0, yOff);
  releaseEnemy(i, x, y);
  fireGuns(i, x, y);
}

}  // namespace

int spawnFirstCell(int32_t mapY) {
  const int32_t c0 = mapY > 0 ? kMapColumns * (mapY / kCellSize) : 1;
  return c0 < 1 ? 1 : static_cast<int>(c0 > kMapCells ? kMapCells + 1 : c0);
}

int16_t spawnCellY(int i, int c0, int yOff) {
  const int t = (i - 1 - c0) / kMapColumns;  // truncated towards zero, so i = c0 is row 0 too
  return static_cast<int16_t>(kCellSize * t - yOff + mapTopGap + player.vy);
}

void spawnFromMap() {
  ++spawnTick;
  const int c0 = spawnFirstCell(mapY);
  const int yOff = scrollOffset >= kMapImageOffset ? static_cast<int>(mapY % kCellSize) : 0;
  for (int i = c0; i < c0 + kCellsPerPass; ++i)
    if (i >= 1 && i <= kMapCells) visitCell(i, c0, yOff);
}
