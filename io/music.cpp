// Placeholder until this area lands: names defined, no behaviour yet.
#include "io/music.h"

const uint16_t noteTable[109] = {};
const uint8_t finalTune[120][2] = {};
const uint8_t gameTune[144][6] = {};
volatile uint16_t tuneSelect;
volatile uint8_t musicOn;
volatile uint16_t noteIndex = 1;
int16_t noteTicks;
uint8_t noteVoice;
uint8_t currentNote;
int16_t transpose;
void installTimer() {}
void removeTimer() {}
void timerHandler() {}
void setMusicTimerRate() {}
void speakerTone(uint16_t) {}
void speakerOff() {}
