// Bonuses: extra ship, invisibility, bomb and super gun; their flight, pick-up sweeps and effects.
#pragma once

void updateBonuses();
