// SPDX-License-Identifier: GPL-2.0-or-later
// The programmable interval timer and the PC speaker: channel 0 drives interrupt 8 at
// 1193181 / divisor Hz (65536 until the game sets its rate), channel 2 with the two gate bits of
// port 61h drives the speaker, which is synthesised as a band-limited square wave
// (machine/audio_synth.h) and announced to the front-ends as samples (machine/machine_events.h).
#pragma once
#include <cstdint>

void pitOut(uint16_t port, uint8_t value);  // 40h..43h, 61h
uint8_t pitIn(uint16_t port);
// Machine time of the next channel 0 tick, and the tick itself (raises interrupt 8).
uint64_t pitNextTickTime();
void pitRunTick();
// Back to the power-on state at the current machine time: channel 0 in mode 3 at 65536, channel 2
// without a count, port 61h 0 (speaker off). For tests and a fresh machine.
void pitReset();
// The speaker sounds a tone: both bits 0 and 1 of port 61h set and channel 2 counting in mode 2/3.
bool pitSpeakerSounding();
// The count channel 2 (the speaker) was last given, which takes over at the end of the current
// half cycle, and the count of channel 0 (the tick) in effect; 1..65536.
uint32_t pitSpeakerDivisor();
uint32_t pitTimerDivisor();

// For the clock: machine time has come to ns. The speaker is followed up to it and every sample
// that is final by then is announced. A time before the last one (the clock was reset) puts the
// timer and speaker back to their power-on state at that time and stops the samples.
void pitAdvanceTo(uint64_t ns);
// The speaker signal as samples (samplesReady), from now until speakerSamplesStop, which
// announces the last ones up to the current machine time. Off at start; an audio front-end
// turns it on while it listens.
void speakerSamplesStart();
void speakerSamplesStop();
