// SPDX-License-Identifier: GPL-2.0-or-later
// Explosions: made from template 0 into the explosion table (its spare slot when all ten are
// busy), then each frame a tone, the sprite before the move, the move and the sprite step.
#include "world/explosions.h"

#include "gfx/sprites.h"
#include "io/effects.h"
#include "world/state.h"

namespace {

GameObject& makeExplosion() {
  const uint8_t k = findFreeSlot(explosions);
  explosionActive[k] = 1;
  explosions[k] = templates[0];
  return explosions[k];
}

void stepExplosion(int i) {
  GameObject& e = explosions[i];
  ++e.ticks;
  const int tone = (20 - static_cast<int>(e.ticks)) * 30;
  playEffect(static_cast<uint16_t>(tone > 0 ? tone : 0));
  drawSprite(shipsBank, e.frame, e.x, e.y);
  e.x = static_cast<int16_t>(e.x + e.vx);
  e.y = static_cast<int16_t>(e.y + e.vy);
  e.y = static_cast<int16_t>(e.y - player.vy);
  if ((e.ticks + 4) % 3 == 0) ++e.frame;
  if (e.frame > kLastExplosionSprite) explosionActive[i] = 0;
}

}  // namespace

void spawnExplosion(int16_t x, int16_t y, uint8_t withPlayer) {
  GameObject& e = makeExplosion();
  e.vx = withPlayer ? player.vx : 0;
  e.vy = withPlayer ? player.vy : 0;
  e.x = x;
  e.y = y;
}

void spawnMovingExplosion(int16_t x, int16_t y, int16_t vx, int16_t vy) {
  GameObject& e = makeExplosion();
  e.vx = vx;
  e.vy = vy;
  e.x = x;
  e.y = y;
}

void updateExplosions() {
  for (int i = 1; i <= kExplosionSlots; ++i)
    if (explosionActive[i]) stepExplosion(i);
}
