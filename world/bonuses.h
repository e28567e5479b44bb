// SPDX-License-Identifier: GPL-2.0-or-later
// Bonuses: extra ship, invisibility, bomb and super gun; their flight, pick-up sweeps and effects.
#pragma once
#include <cstdint>

void updateBonuses();

// A tone sweep: playEffect with every whole frequency from first to last in turn, back to back.
void toneSweep(uint16_t first, uint16_t last);
