// SPDX-License-Identifier: GPL-2.0-or-later
// The pieces that the moving objects share.
#include "world/objects.h"

namespace {

// One axis of the overlap: a at or right of b and within b's extent, or left of b and b within
// a's extent.
bool spansOverlap(int a, int aExtent, int b, int bExtent) {
  return (a >= b && a - b < bExtent) || (a < b && b - a < aExtent);
}

}  // namespace

bool boxesOverlap(const GameObject& a, const GameObject& b) {
  return spansOverlap(a.x, a.width, b.x, b.width) && spansOverlap(a.y, a.height, b.y, b.height);
}

void animateObject(GameObject& object) {
  ++object.ticks;
  if (object.animDelay == 0 || object.ticks % object.animDelay != 0) return;
  ++object.frame;
  if (object.frame > object.lastFrame) object.frame = object.firstFrame;
}

void loseShip(const char* const (&messages)[3]) {
  if (!kEndless) --ships;
  if (ships == 10) setMessage(messages[0], 50);
  if (ships == 5) setMessage(messages[1], 50);
  if (ships == 3) setMessage(messages[2], 50);
}
