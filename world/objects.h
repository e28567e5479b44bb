// SPDX-License-Identifier: GPL-2.0-or-later
// The small pieces that enemies, enemy shots, bonuses and spawning share: making an object in its
// table, the box overlap, the animation step and the loss of a ship (which the endless build
// never counts).
#pragma once
#include <cstdint>

#include "world/state.h"

// True when the boxes of a and b, anchored at their top-left corners, overlap on both axes.
bool boxesOverlap(const GameObject& a, const GameObject& b);
// One animation step: ticks += 1, and when ticks is a multiple of animDelay the frame advances,
// wrapping from past lastFrame to firstFrame. An animDelay of 0 never advances.
void animateObject(GameObject& object);
// A ship is lost: ships falls by one (not in the endless build); when ships then stands at 10, 5
// or 3 the matching text of messages (ten, five, three) shows for 50 frames.
void loseShip(const char* const (&messages)[3]);
// Makes an object as every creator does: the table's free slot (or its spare slot when all are
// busy) is marked active and receives the template of kind whole. The caller checks the kind.
template <int N>
GameObject& makeObject(ObjectTable<N>& table, uint8_t kind) {
  const uint8_t k = findFreeSlot(table);
  table.active[k] = 1;
  table.slot[k] = templates[kind];
  return table.slot[k];
}
