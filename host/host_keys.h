// SPDX-License-Identifier: GPL-2.0-or-later
// The host's own keys, beside the game's: save and load a state, rewind, select a slot. Key
// scripts and the window press them; host/save_states.h acts on them.
#pragma once
#include <cstdint>

enum class HostKey : uint8_t {
  kNone, kSave, kLoad, kRewind,
  kSlot0, kSlot1, kSlot2, kSlot3, kSlot4, kSlot5, kSlot6, kSlot7, kSlot8, kSlot9,
};
