// SPDX-License-Identifier: GPL-2.0-or-later
// The player's frame step: direction keys to velocity, limits, the move and the scroll, the ship
// with its shadow, firing, the view position, and the player's shots against the map's ground
// targets (one-cell and multi-cell), with wrecks drawn into the map image.
#include "world/player.h"

#include "gfx/display.h"
#include "gfx/sprites.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "world/explosions.h"
#include "world/map.h"
#include "world/state.h"

const char* const praiseTexts[5] = {"NOT BAD !", "NICE JOB !", "GOOD SKILL ! ", "NICE SHOOT !",
                                               "GOOD JOB !"};

uint16_t wreckBlock() { return static_cast<uint16_t>(blocksBank.count - 2); }

namespace {

constexpr uint8_t kUp = 0x01;
constexpr uint8_t kDown = 0x02;
constexpr uint8_t kRight = 0x04;
constexpr uint8_t kLeft = 0x08;
constexpr uint8_t kFire = 0x10;
constexpr uint8_t kDirectionKeys = 0x0F;
constexpr int16_t kSpeed = 3;
constexpr uint8_t kFireDelay = 10;
constexpr uint8_t kPraiseFrames = 80;
constexpr uint16_t kPraiseCount = 5;

struct Heading {
  int16_t vx, vy;
  uint8_t frame;
  int16_t shotFrame;
};

// Rows of the direction table by keyBits & 15; valid is false for no keys and opposite keys.
struct DirectionRow {
  bool valid;
  Heading heading;
};
constexpr DirectionRow kDirections[16] = {
    {false, {}},                              // 0
    {true, {0, -kSpeed, 0, 9}},               // 1 Up
    {true, {0, kSpeed, 1, 9}},                // 2 Down
    {false, {}},                              // 3
    {true, {kSpeed, 0, 3, 8}},                // 4 Right
    {true, {kSpeed, -kSpeed, 5, 10}},         // 5 Up and Right
    {true, {kSpeed, kSpeed, 6, 11}},          // 6 Down and Right
    {false, {}},                              // 7
    {true, {-kSpeed, 0, 2, 8}},               // 8 Left
    {true, {-kSpeed, -kSpeed, 4, 11}},        // 9 Up and Left
    {true, {-kSpeed, kSpeed, 7, 10}},         // 10 Down and Left
    {false, {}}, {false, {}}, {false, {}}, {false, {}}, {false, {}},  // 11..15
};

// keyBits is read afresh at each use, as everywhere in the frame: the handler may change it.
void steer() {
  if ((keyBits & kDirectionKeys) == 0 || keyBits == lastKeys) return;
  lastKeys = keyBits;
  const DirectionRow& row = kDirections[keyBits & kDirectionKeys];
  if (!row.valid) return;
  player.vx = row.heading.vx;
  player.vy = row.heading.vy;
  player.frame = row.heading.frame;
  shotFrame = row.heading.shotFrame;
}

void applyLimits() {
  if (scrollOffset < kScrollTopLimit) {
    scrollOffset = kScrollTopReset;
    if (keyBits & kUp) player.vy = -kSpeed;
  }
  if (scrollOffset > kScrollBottomLimit) {
    scrollOffset = kScrollBottomLimit;
    if (keyBits & kDown) player.vy = kSpeed;
  }
  if (player.x < 0) {
    player.x = kShipLeftReset;
    if (keyBits & kLeft) player.vx = -kSpeed;
  }
  if (player.x > kShipRightLimit) {
    player.x = kShipRightLimit;
    if (keyBits & kRight) player.vx = kSpeed;
  }
}

void move() {
  player.x = static_cast<int16_t>(player.x + player.vx);
  scrollOffset = static_cast<uint16_t>(scrollOffset + 40 * player.vy);
}

// A sprite over its colour-0 shadow three pixels right and down; the ship in its own colours.
void drawShip() {
  shadowColour = 0;
  if (shipVisible == 1 || frameCount % 2 == 0) {
    drawShadow(shipsBank, player.frame, player.x, player.y);
    drawSprite(shipsBank, player.frame, player.x, player.y);
  }
  shadowColour = 7;
}

void fire() {
  if ((keyBits & kFire) == 0 || fireDelay != 0) return;
  for (int i = 1; i <= kPlayerShotSlots; ++i) {
    if (playerShotActive[i] != 0) continue;
    GameObject& shot = playerShots[i];
    shot.x = player.x;
    shot.y = player.y;
    shot.frame = static_cast<uint8_t>(shotFrame);
    shot.vx = static_cast<int16_t>(3 * player.vx);
    shot.ticks = 0;
    shot.vy = static_cast<int16_t>(3 * player.vy);
    playerShotActive[i] = 1;
    fireDelay = kFireDelay;
    return;
  }
}

void updateViewPosition() {
  mapTopGap = scrollOffset <= kMapImageOffset ? static_cast<int16_t>((kMapImageOffset - scrollOffset) / 40) : 0;
  mapY = static_cast<int32_t>(scrollOffset / 40) - 500;
}

// A shot as a solid shape (colour 7, or 14 with the super gun) over its colour-0 shadow.
void drawShot(const GameObject& shot) {
  drawShadow(shipsBank, shot.frame, shot.x, shot.y);
  shadowColour = shotPower == 1 ? 7 : 14;
  drawSilhouette(shipsBank, shot.frame, shot.x, shot.y);
  shadowColour = 7;
}

int16_t cellColumnX(int cell) { return static_cast<int16_t>(kMapCellPixels * ((cell - 1) % kMapGridColumns)); }

// One further cell n of a shot-down multi-cell target with main cell m, in the map row that
// drawPage points at.
void wreckLinkedCell(int n, int m) {
  if (n > kMapCells || mapTargetLink[n] != m) return;
  --targetsLeft;
  drawSprite(blocksBank, wreckBlock(), cellColumnX(n), 0);
  ++mapTargetWrites;
  mapTargetHp[n] = 0;
  mapTargetLink[n] = 0;
}

void shootDownMultiCell(int m, const GameObject& shot) {
  ++mapTargetWrites;
  mapTargetLink[m] = 0;
  setMessage(praiseTexts[random(kPraiseCount)], kPraiseFrames);
  const uint16_t savedPage = drawPage;
  drawPage = mapRowOffset(m);
  drawSprite(blocksBank, wreckBlock(), cellColumnX(m), 0);
  --targetsLeft;
  wreckLinkedCell(m + 1, m);
  wreckLinkedCell(m + 2, m);
  for (int rowStep = 10; rowStep <= 20; rowStep += 10) {
    drawPage = static_cast<uint16_t>(drawPage + kMapRowBytes);
    for (int n = m + rowStep; n <= m + rowStep + 2; ++n) wreckLinkedCell(n, m);
  }
  drawPage = savedPage;
  for (int k = 0; k < 10; ++k) {
    const int16_t ex = static_cast<int16_t>(shot.x - 50 + random(100));
    const int16_t ey = static_cast<int16_t>(shot.y - 50 + random(100));
    spawnExplosion(ex, ey, 0);
  }
}

void hitMultiCell(int i, int m) {
  GameObject& shot = playerShots[i];
  ++mapTargetWrites;
  mapTargetHp[m] = static_cast<int8_t>(mapTargetHp[m] - shotPower);
  spawnExplosion(shot.x, shot.y, 0);
  playerShotActive[i] = 0;
  if (mapTargetHp[m] > 0) {
    drawShot(shot);
    return;
  }
  shootDownMultiCell(m, shot);
}

void hitOneCell(int i, int c) {
  GameObject& shot = playerShots[i];
  spawnExplosion(shot.x, shot.y, 0);
  const uint16_t savedPage = drawPage;
  drawPage = mapRowOffset(c);
  ++mapTargetWrites;
  mapTargetHp[c] = static_cast<int8_t>(mapTargetHp[c] - shotPower);
  playerShotActive[i] = 0;
  if (mapTargetHp[c] < 1) {
    --targetsLeft;
    const int16_t cellX = static_cast<int16_t>(kMapCellPixels * (shot.x / kMapCellPixels));
    drawSprite(blocksBank, wreckBlock(), cellX, 0);
    spawnExplosion(cellX, static_cast<int16_t>(shot.y - 5), 0);
    spawnExplosion(static_cast<int16_t>(cellX + 20), static_cast<int16_t>(shot.y - 5), 0);
    spawnExplosion(cellX, static_cast<int16_t>(shot.y + 5), 0);
    spawnExplosion(static_cast<int16_t>(cellX + 20), static_cast<int16_t>(shot.y + 5), 0);
  }
  drawPage = savedPage;
}

void flyShot(int i) {
  GameObject& shot = playerShots[i];
  ++shot.ticks;
  const int tone = 30 - static_cast<int>(shot.ticks);
  playEffect(static_cast<uint16_t>((tone < 0 ? -tone : tone) * 20));
  shot.x = static_cast<int16_t>(shot.x + shot.vx);
  shot.y = static_cast<int16_t>(shot.y + shot.vy);
  shot.y = static_cast<int16_t>(shot.y - player.vy);
  if (shot.x > 320 || shot.x < 0 || shot.y > kPlayWindowLines || shot.y < 0) {
    playerShotActive[i] = 0;
    return;
  }
  const int c = mapCellAt(shot.x, shot.y);
  if (c == 0) return;
  // A link that names no cell of the map is no link: the cell counts as a one-cell target.
  const int m = mapTargetLink[c];
  if (m >= 1 && m <= kMapCells) {
    hitMultiCell(i, m);
  } else if (mapTargetHp[c] > 0) {
    hitOneCell(i, c);
  } else {
    drawShot(shot);
  }
}

}  // namespace

int mapCellAt(int16_t x, int16_t y) {
  const int32_t line = mapY + y - 8;
  const int32_t row = line >= 0 ? (line + 16) / 32 : -((-line + 16) / 32);
  const int column = x / kMapCellPixels;
  // A point right of the last column (x 320) lies off the map, not in the next row's first cell.
  if (x < 0 || column >= kMapGridColumns) return 0;
  const int32_t cell = kMapGridColumns * row + column + 1;
  return cell >= 1 && cell <= kMapCells ? static_cast<int>(cell) : 0;
}

void updatePlayer() {
  steer();
  applyLimits();
  if (fireDelay > 0) --fireDelay;
  move();
  ++frameCount;
  drawShip();
  fire();
  updateViewPosition();
  for (int i = 1; i <= kPlayerShotSlots; ++i)
    if (playerShotActive[i]) flyShot(i);
}
