// Interval timer and speaker (first cut: no ticks, no sound).
#include "host/pit.h"

#include <cstdint>

void pitOut(uint16_t, uint8_t) {}
uint8_t pitIn(uint16_t) { return 0; }
uint64_t pitNextTickTime() { return UINT64_MAX; }
void pitRunTick() {}
void audioStart() {}
void audioAdvanceTo(uint64_t) {}
void audioStop() {}
