// Enemy spawning from the map: each pass over the cells in view releases enemies from hangars
// and fires the guns of standing ground targets (direction shots and aimed shots).
#pragma once

void spawnFromMap();
