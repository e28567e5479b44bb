// Enemy behaviour and collisions: movement, turning, scripts, animation, the ram, hits by the
// player's shots, kills with their bonus drop, and drawing.
#pragma once

void updateEnemies();
