// The programmable interval timer and the PC speaker: channel 0 drives interrupt 8 at
// 1193181 / divisor Hz (65536 until the game sets its rate), channel 2 with the two gate bits of
// port 61h drives the speaker, which is synthesised as a band-limited square wave (host/audio).
#pragma once
#include <cstdint>

void pitOut(uint16_t port, uint8_t value);  // 40h..43h, 61h
uint8_t pitIn(uint16_t port);
// Machine time of the next channel 0 tick, and the tick itself (raises interrupt 8).
uint64_t pitNextTickTime();
void pitRunTick();
// Audio output (TCGAME_AUDIO): started by hostStart, fed up to machine time t on every advance.
void audioStart();
void audioAdvanceTo(uint64_t t);
void audioStop();
