// SPDX-License-Identifier: GPL-2.0-or-later
// Sound effects and the sound setting: soundValue 0..3 decides musicOn and effectsOn; playEffect
// sets one speaker tone between timer ticks.
#pragma once
#include <cstdint>

extern uint8_t soundValue;
extern volatile uint8_t effectsOn;

void applySoundValue();
void playEffect(uint16_t frequency);
