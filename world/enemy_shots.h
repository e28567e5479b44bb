// Enemy shots: flight, animation, leaving the screen and hitting the player.
#pragma once

void updateEnemyShots();
