// SPDX-License-Identifier: GPL-2.0-or-later
// Sound effects: the sound setting and the single speaker tone of playEffect.
#include "io/effects.h"

#include "io/music.h"
#include "machine/clock.h"
#include "machine/interrupts.h"

namespace {
// Each call of playEffect stands for the time the call takes on the machine: 20 microseconds,
// also when the effect is not heard. A sweep of thousands of frequencies in a row (the pick-ups)
// is thus heard as a sweep rather than as its last tone, and the bomb's sweep from 1 to 5000 Hz,
// during which the screen flashes white, lasts a tenth of a second whatever the sound setting.
constexpr uint32_t kEffectCallMicroseconds = 20;
}  // namespace

uint8_t soundValue;
volatile uint8_t effectsOn;

void applySoundValue() {
  switch (soundValue) {
    case 0: musicOn = 0; effectsOn = 0; break;
    case 1: musicOn = 0; effectsOn = 1; break;
    case 2: musicOn = 1; effectsOn = 0; break;
    case 3: musicOn = 1; effectsOn = 1; break;
    default: break;  // any other value leaves both flags as they are
  }
}

void playEffect(uint16_t frequency) {
  if (effectsOn != 0 && soundValue > 0) {
    disableInterrupts();
    speakerTone(frequency);
    enableInterrupts();
  }
  machineSpendMicroseconds(kEffectCallMicroseconds);
}
