// Placeholder until this area lands: names defined, no behaviour yet.
#include "io/effects.h"

uint8_t soundValue;
volatile uint8_t effectsOn;
void applySoundValue() {}
void playEffect(uint16_t) {}
