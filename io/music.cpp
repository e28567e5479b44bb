// SPDX-License-Identifier: GPL-2.0-or-later
// Music on the timer interrupt: the tick rate, the two tunes and timerHandler, which plays one
// step of the chosen tune on every tick, plus the speaker operations shared with the effects.
#include "io/music.h"

#include "machine/interrupts.h"
#include "machine/ports.h"

// Entries 1..108: C1 to B9 in semitones, in hertz.
constexpr uint16_t noteTable[109] = {
    0,
    33,   35,   37,   39,   41,    44,    46,    49,    52,    55,    58,    62,     // 1
    65,   69,   73,   78,   82,    87,    92,    98,    104,   110,   116,   123,    // 2
    131,  139,  147,  156,  165,   175,   185,   196,   208,   220,   233,   246,    // 3
    262,  277,  294,  311,  330,   349,   370,   392,   415,   440,   466,   493,    // 4
    523,  554,  587,  622,  659,   698,   740,   784,   831,   880,   932,   988,    // 5
    1046, 1109, 1175, 1245, 1319,  1397,  1480,  1568,  1662,  1760,  1865,  1976,   // 6
    2092, 2218, 2350, 2490, 2638,  2794,  2960,  3136,  3324,  3520,  3730,  3952,   // 7
    4184, 4436, 4700, 4980, 5276,  5588,  5920,  6272,  6648,  7040,  7460,  7904,   // 8
    8368, 8872, 9400, 9960, 10552, 11176, 11840, 12544, 13296, 14080, 14920, 15808,  // 9
};

// The closing theme of the final screen, in A-flat major: fifteen bars of eight notes, each bar
// one chord broken in the figure bass, tenor, alto, two upper notes, then the upper three again.
// The harmony walks I - vi7 - IV - V7 twice, climbs through ii and a secondary dominant to a last
// V7 that leads back into the first bar. Note k sounds noteTable[k + 5]: 16 is A-flat 2, 20 C3,
// 23 E-flat 3, 28 A-flat 3, 32 C4.
constexpr uint8_t finalTune[120][2] = {
    {16, 4}, {20, 4}, {23, 4}, {28, 4}, {32, 4}, {23, 4}, {28, 4}, {32, 4},  // Ab
    {16, 4}, {20, 4}, {23, 4}, {25, 4}, {32, 4}, {23, 4}, {25, 4}, {32, 4},  // Fm7/Ab
    {16, 4}, {21, 4}, {25, 4}, {28, 4}, {33, 4}, {25, 4}, {28, 4}, {33, 4},  // Db/Ab
    {15, 4}, {21, 4}, {23, 4}, {27, 4}, {30, 4}, {23, 4}, {27, 4}, {30, 4},  // Eb7/G
    {16, 4}, {20, 4}, {23, 4}, {28, 4}, {32, 4}, {23, 4}, {28, 4}, {32, 4},  // Ab
    {15, 4}, {20, 4}, {23, 4}, {27, 4}, {32, 4}, {23, 4}, {27, 4}, {32, 4},  // Cm/G
    {21, 4}, {25, 4}, {28, 4}, {30, 4}, {33, 4}, {28, 4}, {30, 4}, {33, 4},  // Bbm7/Db
    {23, 4}, {27, 4}, {30, 4}, {33, 4}, {35, 4}, {30, 4}, {33, 4}, {35, 4},  // Eb7
    {20, 4}, {25, 4}, {28, 4}, {32, 4}, {35, 4}, {28, 4}, {32, 4}, {35, 4},  // Fm/C
    {21, 4}, {25, 4}, {28, 4}, {32, 4}, {35, 4}, {28, 4}, {32, 4}, {35, 4},  // Dbmaj9
    {22, 4}, {25, 4}, {28, 4}, {30, 4}, {34, 4}, {28, 4}, {30, 4}, {34, 4},  // Bb7/D
    {20, 4}, {23, 4}, {28, 4}, {32, 4}, {35, 4}, {28, 4}, {32, 4}, {35, 4},  // Ab/C
    {23, 4}, {25, 4}, {28, 4}, {32, 4}, {35, 4}, {28, 4}, {32, 4}, {35, 4},  // Fm7/Eb
    {21, 4}, {25, 4}, {28, 4}, {30, 4}, {33, 4}, {28, 4}, {30, 4}, {33, 4},  // Bbm7/Db
    {15, 4}, {21, 4}, {23, 4}, {27, 4}, {30, 4}, {23, 4}, {27, 4}, {30, 4},  // Eb7/G
};

// The mission tune, in A-flat major, 36 bars of four rows (each row sounds note A, the melody,
// then note B, the bass or broken chord, 2 ticks each; 0 is a rest). Form: a four-bar vamp
// (I - minor iv - V7 - I), the theme (8 bars) over a bass on the strong rows, the theme again
// over a broken-chord second voice, a middle part in F minor with E natural as leading note
// ending on the dominant of A-flat, the theme's return turning to the minor iv, and a two-bar
// turn-around that leads into the vamp. Durations: 8 on the strong rows, 4 on the others.
constexpr uint8_t gameTune[144][6] = {
    // Vamp
    {28, 20, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 8}, {28, 20, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 8},  // Ab
    {24, 21, 0, 0, 0, 8}, {31, 0, 0, 0, 0, 8}, {24, 21, 0, 0, 0, 8}, {31, 0, 0, 0, 0, 8},  // Dbm
    {27, 23, 0, 0, 0, 8}, {33, 0, 0, 0, 0, 8}, {27, 23, 0, 0, 0, 8}, {30, 0, 0, 0, 0, 8},  // Eb7
    {28, 16, 0, 0, 0, 8}, {32, 0, 0, 0, 0, 8}, {35, 16, 0, 0, 0, 8}, {32, 0, 0, 0, 0, 8},  // Ab
    // Theme over the bass
    {35, 16, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 4}, {32, 23, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 4},  // Ab
    {37, 13, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 4}, {32, 20, 0, 0, 0, 8}, {28, 0, 0, 0, 0, 4},  // Fm
    {33, 21, 0, 0, 0, 8}, {32, 0, 0, 0, 0, 4}, {30, 28, 0, 0, 0, 8}, {33, 0, 0, 0, 0, 4},  // Db
    {32, 11, 0, 0, 0, 8}, {30, 0, 0, 0, 0, 4}, {27, 18, 0, 0, 0, 8}, {23, 0, 0, 0, 0, 4},  // Eb7
    {28, 16, 0, 0, 0, 8}, {32, 0, 0, 0, 0, 4}, {35, 23, 0, 0, 0, 8}, {40, 0, 0, 0, 0, 4},  // Ab
    {39, 13, 0, 0, 0, 8}, {37, 0, 0, 0, 0, 4}, {35, 20, 0, 0, 0, 8}, {32, 0, 0, 0, 0, 4},  // Fm7
    {33, 18, 0, 0, 0, 8}, {30, 0, 0, 0, 0, 4}, {27, 23, 0, 0, 0, 8}, {30, 0, 0, 0, 0, 4},  // ii-V
    {28, 16, 0, 0, 0, 8}, {32, 0, 0, 0, 0, 4}, {28, 16, 0, 0, 0, 8}, {23, 0, 0, 0, 0, 4},  // Ab
    // Theme over the broken chords
    {35, 16, 0, 0, 0, 8}, {35, 23, 0, 0, 0, 4}, {32, 28, 0, 0, 0, 8}, {35, 23, 0, 0, 0, 4},  // Ab
    {37, 13, 0, 0, 0, 8}, {35, 20, 0, 0, 0, 4}, {32, 25, 0, 0, 0, 8}, {28, 20, 0, 0, 0, 4},  // Fm
    {33, 21, 0, 0, 0, 8}, {32, 28, 0, 0, 0, 4}, {30, 33, 0, 0, 0, 8}, {33, 28, 0, 0, 0, 4},  // Db
    {32, 11, 0, 0, 0, 8}, {30, 18, 0, 0, 0, 4}, {27, 23, 0, 0, 0, 8}, {23, 21, 0, 0, 0, 4},  // Eb7
    {28, 16, 0, 0, 0, 8}, {32, 23, 0, 0, 0, 4}, {35, 28, 0, 0, 0, 8}, {40, 23, 0, 0, 0, 4},  // Ab
    {39, 13, 0, 0, 0, 8}, {37, 20, 0, 0, 0, 4}, {35, 23, 0, 0, 0, 8}, {32, 20, 0, 0, 0, 4},  // Fm7
    {33, 18, 0, 0, 0, 8}, {30, 25, 0, 0, 0, 4}, {27, 11, 0, 0, 0, 8}, {30, 21, 0, 0, 0, 4},  // ii-V
    {28, 16, 0, 0, 0, 8}, {35, 23, 0, 0, 0, 4}, {40, 16, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 4},  // Ab
    // Middle part in F minor
    {37, 13, 0, 0, 0, 8}, {36, 20, 0, 0, 0, 4}, {37, 25, 0, 0, 0, 8}, {40, 20, 0, 0, 0, 4},  // Fm
    {39, 13, 0, 0, 0, 8}, {37, 20, 0, 0, 0, 4}, {36, 25, 0, 0, 0, 8}, {32, 20, 0, 0, 0, 4},  // Fm
    {33, 9, 0, 0, 0, 8}, {37, 21, 0, 0, 0, 4}, {40, 28, 0, 0, 0, 8}, {37, 21, 0, 0, 0, 4},   // Db
    {39, 8, 0, 0, 0, 8}, {36, 20, 0, 0, 0, 4}, {34, 24, 0, 0, 0, 8}, {32, 20, 0, 0, 0, 4},   // C7
    {37, 13, 0, 0, 0, 8}, {32, 20, 0, 0, 0, 4}, {28, 25, 0, 0, 0, 8}, {32, 20, 0, 0, 0, 4},  // Fm
    {33, 18, 0, 0, 0, 8}, {30, 25, 0, 0, 0, 4}, {25, 30, 0, 0, 0, 8}, {30, 25, 0, 0, 0, 4},  // Bbm
    {36, 8, 0, 0, 0, 8}, {39, 15, 0, 0, 0, 4}, {40, 18, 0, 0, 0, 8}, {39, 24, 0, 0, 0, 4},   // C7
    {35, 11, 0, 0, 0, 8}, {33, 18, 0, 0, 0, 4}, {30, 23, 0, 0, 0, 8}, {27, 18, 0, 0, 0, 4},  // Eb7
    // The theme returns
    {35, 16, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 4}, {32, 23, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 4},  // Ab
    {37, 13, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 4}, {32, 20, 0, 0, 0, 8}, {28, 0, 0, 0, 0, 4},  // Fm
    {33, 21, 0, 0, 0, 8}, {32, 0, 0, 0, 0, 4}, {30, 28, 0, 0, 0, 8}, {33, 0, 0, 0, 0, 4},  // Db
    {33, 21, 0, 0, 0, 8}, {31, 0, 0, 0, 0, 4}, {28, 28, 0, 0, 0, 8}, {24, 0, 0, 0, 0, 4},  // Dbm
    {32, 11, 0, 0, 0, 8}, {35, 0, 0, 0, 0, 4}, {28, 23, 0, 0, 0, 8}, {32, 0, 0, 0, 0, 4},  // Ab/Eb
    {30, 11, 0, 0, 0, 8}, {33, 0, 0, 0, 0, 4}, {27, 18, 0, 0, 0, 8}, {30, 0, 0, 0, 0, 4},  // Eb7
    // Turn-around
    {28, 16, 0, 0, 0, 8}, {32, 23, 0, 0, 0, 4}, {35, 28, 0, 0, 0, 8}, {40, 35, 0, 0, 0, 4},  // Ab
    {39, 11, 0, 0, 0, 8}, {35, 18, 0, 0, 0, 4}, {33, 23, 0, 0, 0, 8}, {30, 27, 0, 0, 0, 4},  // Eb7
};

namespace {

constexpr uint16_t kFinalTuneLength = 120;
constexpr uint16_t kGameTuneLength = 144;

// Every note of both tunes has its noteTable entry and every duration is one the player expects.
constexpr bool tunesFitTheirFormats() {
  for (const auto& entry : finalTune) {
    if (entry[0] < 15 || entry[0] > 35 || entry[1] != 4) return false;
  }
  for (const auto& row : gameTune) {
    if (row[0] < 23 || row[0] > 40 || row[1] > 45) return false;
    if (row[2] != 0 || row[3] != 0 || row[4] != 0 || (row[5] != 4 && row[5] != 8)) return false;
  }
  return true;
}
static_assert(tunesFitTheirFormats());

InterruptHandler savedTimerVector = nullptr;

// Note k sounds noteTable[k + 5 + transpose]; 0 is a rest. A note past either end of the table
// (only reachable through transpose) is also played as a rest rather than read out of bounds.
void soundNote(uint8_t note) {
  int entry = note + 5 + transpose;
  if (note == 0 || entry < 1 || entry > 108) {
    speakerOff();
    return;
  }
  speakerTone(noteTable[entry]);
}

void stepFinalTune() {
  if (noteTicks == 0) {
    // Indices outside the tune (only 0 is possible besides the end) start it again.
    if (noteIndex > finalTuneLength || noteIndex == 0) noteIndex = 1;
    const uint8_t* entry = finalTune[noteIndex - 1];
    soundNote(entry[0]);
    noteTicks = entry[1];
    noteIndex = static_cast<uint16_t>(noteIndex + 1);
  }
  noteTicks = static_cast<int16_t>(noteTicks - 1);
}

void stepGameTune() {
  if (noteTicks <= 0) {
    noteVoice = static_cast<uint8_t>(noteVoice + 1);
    if (noteVoice > 2) {
      noteIndex = static_cast<uint16_t>(noteIndex + 1);
      noteVoice = 1;
      if (noteIndex > gameTuneLength) noteIndex = 1;
    }
    if (noteIndex > gameTuneLength || noteIndex == 0) noteIndex = 1;
    const uint8_t* row = gameTune[noteIndex - 1];
    currentNote = noteVoice == 1 ? row[0] : row[1];
    soundNote(currentNote);
    // The row's duration times 0.4, rounded to the nearest integer, halved.
    noteTicks = static_cast<int16_t>((row[5] * 4 + 5) / 10 / 2);
  } else {
    soundNote(currentNote);  // an effect may have taken the speaker since the last tick
    noteTicks = static_cast<int16_t>(noteTicks - 1);
  }
}

}  // namespace

volatile uint16_t tuneSelect;
volatile uint8_t musicOn;
volatile uint16_t noteIndex = 1;
int16_t noteTicks;
uint8_t noteVoice;
uint8_t currentNote;
int16_t transpose;
uint16_t finalTuneLength;
uint16_t gameTuneLength;

void installTimer() {
  noteVoice = 0;
  finalTuneLength = kFinalTuneLength;
  gameTuneLength = kGameTuneLength;
  transpose = 0;
  noteTicks = 0;
  tuneSelect = 0;
  noteIndex = 1;
  savedTimerVector = getInterruptVector(8);
  setInterruptVector(8, timerHandler);
}

void removeTimer() {
  setInterruptVector(8, savedTimerVector);
  speakerOff();
}

void timerHandler() {
  disableInterrupts();
  if (musicOn == 0) {
    noteIndex = 1;
    noteTicks = 0;
    speakerOff();
  } else if (tuneSelect == 1) {
    stepFinalTune();
  } else if (tuneSelect == 2) {
    stepGameTune();
  }
  if (tuneSelect > 2) speakerOff();
  outPort(0x20, 0x20);  // end of interrupt; the previous handler is not called
}

void setMusicTimerRate() {
  outPort(0x43, 0x36);  // channel 0, low then high byte, mode 3
  outPort(0x40, static_cast<uint8_t>(kMusicTimerDivisor & 0xFF));
  outPort(0x40, static_cast<uint8_t>(kMusicTimerDivisor >> 8));
}

void speakerTone(uint16_t frequency) {
  if (frequency <= 18) return;  // the divisor would not fit channel 2's 16 bits
  uint16_t divisor = static_cast<uint16_t>(1193181u / frequency);
  bool wasOff = (inPort(0x61) & 0x03) == 0;
  if (wasOff) outPort(0x43, 0xB6);  // channel 2, low then high byte, mode 3
  outPort(0x42, static_cast<uint8_t>(divisor & 0xFF));
  outPort(0x42, static_cast<uint8_t>(divisor >> 8));
  if (wasOff) outPort(0x61, static_cast<uint8_t>(inPort(0x61) | 0x03));
}

void speakerOff() { outPort(0x61, static_cast<uint8_t>(inPort(0x61) & 0xFC)); }
