// SPDX-License-Identifier: GPL-2.0-or-later
// Enemy shots: each frame every live shot moves with its velocity and the scroll, leaves the
// screen past its bounds, animates, may hit the visible ship, and is drawn as a silhouette in
// colour 7 over a colour-0 shadow. Also the two shot makers shared by the map guns and the fire op.
#include "world/enemy_shots.h"

#include <cstdlib>

#include "gfx/sprites.h"
#include "world/explosions.h"
#include "world/objects.h"
#include "world/state.h"

namespace {

constexpr uint8_t kAimedShotKind = 1;
constexpr int kNearInLine = 20;  // closer than this to the shot's column or line: a straight shot
constexpr int16_t kMaxAimedSpeed = 3;

// Direction of each of the eight bits along x and y (screen y grows downwards).
constexpr int8_t kDirectionSigns[8][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1},
                                          {0, -1},  {0, 1},  {-1, 0}, {1, 0}};

constexpr const char* kHitMessages[3] = {"YOU HAVE ONLY TEN SHIPS ", "YOU HAVE ONLY FIVE SHIPS",
                                         "YOU HAVE ONLY THREE SHIPS "};

int16_t clampSpeed(int v) {
  if (v > kMaxAimedSpeed) return kMaxAimedSpeed;
  if (v < -kMaxAimedSpeed) return -kMaxAimedSpeed;
  return static_cast<int16_t>(v);
}

bool outOfBounds(const GameObject& s) { return s.x < -20 || s.x > 325 || s.y < -100 || s.y > 250; }

void drawShot(const GameObject& s) {
  drawShadow(shipsBank, s.frame, s.x, s.y);
  shadowColour = 7;
  drawSilhouette(shipsBank, s.frame, s.x, s.y);
}

void updateShot(int i) {
  GameObject& s = enemyShots[i];
  s.x = static_cast<int16_t>(s.x + s.vx);
  s.y = static_cast<int16_t>(s.y + s.vy - player.vy);
  ++s.ticks;
  if (outOfBounds(s)) enemyShotActive[i] = 0;
  animateObject(s);
  if (shipVisible != 0 && boxesOverlap(s, player)) {
    enemyShotActive[i] = 0;
    spawnExplosion(player.x, player.y, 1);
    ++playTally.shotHits;
    loseShip(kHitMessages);
  }
  drawShot(s);
}

}  // namespace

void fireDirectionShots(uint8_t kind, uint8_t directions, int16_t speed, int16_t originX,
                        int16_t originY, const ShotOffsets& offsets) {
  if (kind >= kTemplateKinds) return;
  for (int bit = 0; bit < 8; ++bit) {
    if ((directions & (1 << bit)) == 0) continue;
    GameObject& s = makeObject(enemyShots, kind);
    s.vx = static_cast<int16_t>(kDirectionSigns[bit][0] * speed);
    s.vy = static_cast<int16_t>(kDirectionSigns[bit][1] * speed);
    s.x = static_cast<int16_t>(originX + offsets[bit][0]);
    s.y = static_cast<int16_t>(originY + offsets[bit][1]);
  }
}

void fireAimedShot(int16_t x, int16_t y) {
  GameObject& s = makeObject(enemyShots, kAimedShotKind);
  s.x = x;
  s.y = y;
  int16_t dx = static_cast<int16_t>(player.x - x);
  int16_t dy = static_cast<int16_t>(player.y - y);
  if (dx == 0) dx = 1;
  if (dy == 0) dy = 1;
  const int adx = std::abs(dx);
  const int ady = std::abs(dy);
  // At 1 along the shorter axis, at the whole ratio of the distances along the longer one.
  int vx = sign(dx);
  int vy = sign(dy);
  if (adx > ady)
    vx = adx / ady * sign(dx);
  else
    vy = ady / adx * sign(dy);
  if (adx < kNearInLine) {
    vx = 0;
    vy = sign(dy) * (random(2) + 1);
  }
  if (ady < kNearInLine) {
    vy = 0;
    vx = sign(dx) * (random(3) + 1);
  }
  s.vx = clampSpeed(vx);
  s.vy = clampSpeed(vy);
}

void updateEnemyShots() {
  for (int i = 1; i <= kEnemyShotSlots; ++i)
    if (enemyShotActive[i]) updateShot(i);
}
