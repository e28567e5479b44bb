// SPDX-License-Identifier: GPL-2.0-or-later
// Music on the timer interrupt: the faster timer rate, timerHandler playing finalTune or gameTune
// on the speaker, and the speaker operations shared with the sound effects.
#pragma once
#include <cstdint>

constexpr uint16_t kMusicTimerDivisor = 38400;

extern const uint16_t noteTable[109];      // 1..108
extern const uint8_t finalTune[120][2];    // note, duration
extern const uint8_t gameTune[144][6];     // note A, note B, 0, 0, 0, duration
extern volatile uint16_t tuneSelect;
extern volatile uint8_t musicOn;
extern volatile uint16_t noteIndex;
extern int16_t noteTicks;
extern uint8_t noteVoice;
extern uint8_t currentNote;
extern int16_t transpose;
// The lengths of finalTune and gameTune in entries, set by installTimer (120 and 144).
extern uint16_t finalTuneLength;
extern uint16_t gameTuneLength;

void installTimer();
void removeTimer();
void timerHandler();
void setMusicTimerRate();
void speakerTone(uint16_t frequency);
void speakerOff();
