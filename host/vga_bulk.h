// Bulk display-memory operations whose effect is exactly that of the byte-by-byte CPU accesses
// they replace, for the game's hottest loops.
#pragma once
#include <cstdint>

// The same as, for i = 0 .. count - 1: videoRead(source + i); videoWrite(target + i, 0) (offsets
// wrapping at 64 KiB), that is a latch copy in write mode 1 or whatever the registers say.
void videoCopyThroughLatches(uint16_t source, uint16_t target, uint16_t count);
