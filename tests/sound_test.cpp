// SPDX-License-Identifier: GPL-2.0-or-later
// The interval timer and speaker, the music on the timer tick, the sound effects and the audio
// output, driven in-process on the virtual clock and measured on WAV recordings.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "desktop/audio_queue.h"
#include "host/audio_output.h"
#include "host/host.h"
#include "io/effects.h"
#include "io/music.h"
#include "machine/audio_synth.h"
#include "machine/clock.h"
#include "machine/interrupts.h"
#include "machine/pit.h"
#include "machine/ports.h"
#include "tests/support/program_run.h"
#include "tests/support/sound_fixture.h"

namespace {

// Machine time is counted in nanoseconds, so this is one millisecond.
constexpr uint64_t kMs = 1000000;
// Tests that expect an exact level or silence keep this far from a change of the speaker, because
// the smoothed step spreads over the neighbouring samples.
constexpr size_t kEdge = kBlepHalfWidth + 2;  // samples a band-limited step reaches either side

// A note number in the tunes lies five below its entry in noteTable: note 28 reads entry 33. A
// tuning test that leaves out the 5 compares with the wrong pitch.
double noteFrequency(uint8_t note) { return speakerFrequency(noteTable[note + 5]); }

// ---- The timer --------------------------------------------------------------------------------

std::vector<uint64_t> tickTimes;
// Stands in for the timer interrupt handler and notes the machine time of each tick. The list
// outlives a test, so every user clears it before installing this handler.
void recordTick() { tickTimes.push_back(machineNow()); }

TEST(Timer, RunsAtThePowerOnRateUntilTheMusicRateIsSet) {
  SoundRun run(false);
  EXPECT_EQ(pitTimerDivisor(), 65536u);
  EXPECT_EQ(pitNextTickTime(), nsFromPitClock(pitClockFromNs(run.start()) + 65536));
  setMusicTimerRate();
  EXPECT_EQ(pitTimerDivisor(), 38400u);
  EXPECT_EQ(pitNextTickTime(), run.musicTickTime(1));
  // 38400 clocks at 1193181 Hz last about 32.183 ms, or roughly 31 ticks a second. The margin of 1
  // ns allows for rounding to whole nanoseconds.
  EXPECT_NEAR(static_cast<double>(run.musicTickTime(1) - run.start()), 1e9 * 38400 / 1193181, 1.0);
}

TEST(Timer, TickKFallsAtKTimesTheDivisorWithoutDrift) {
  SoundRun run(false);
  setMusicTimerRate();
  tickTimes.clear();
  setInterruptVector(8, recordTick);
  const uint64_t ticks = 3000;  // about 96.5 s
  machineAdvanceTo(run.musicTickTime(ticks));
  ASSERT_EQ(tickTimes.size(), ticks);
  // Ticks far apart are compared with the exact product, not with the tick before. An error of a
  // fraction of a nanosecond in each period would add up and show at tick 3000, though not at tick
  // 1.
  for (uint64_t k : {uint64_t{1}, uint64_t{2}, uint64_t{31}, uint64_t{1000}, ticks}) {
    double exact = static_cast<double>(k) * 38400 * 1e9 / 1193181;
    double at = static_cast<double>(tickTimes[k - 1] - run.start());
    // A tick falls on the exact time rounded up to a whole nanosecond, so it may be late by less
    // than 1 ns but not early. The 1e-3 covers only the rounding of the doubles.
    EXPECT_GE(at, exact - 1e-3) << "tick " << k;
    EXPECT_LT(at, exact + 1.0) << "tick " << k;
  }
}

TEST(Timer, TicksAreHeldWhileInterruptsAreDisabledAndRunWhenEnabled) {
  SoundRun run(false);
  setMusicTimerRate();
  tickTimes.clear();
  setInterruptVector(8, recordTick);
  disableInterrupts();
  // One millisecond past the first tick is well short of the second, 32 ms later, so exactly one
  // tick is pending when interrupts are enabled again.
  machineAdvanceTo(run.musicTickTime(1) + kMs);
  EXPECT_TRUE(tickTimes.empty());
  enableInterrupts();
  EXPECT_EQ(tickTimes.size(), 1u);
}

TEST(Timer, InstallAndRemoveSwapTheVectorAndSilenceTheSpeaker) {
  SoundRun run(false);
  InterruptHandler before = getInterruptVector(8);
  // Values unlike the ones expected below, so that the checks show installTimer resetting the
  // music state and not merely finding it at rest.
  noteVoice = 2;
  noteTicks = 5;
  noteIndex = 77;
  tuneSelect = 2;
  transpose = 3;
  installTimer();
  EXPECT_EQ(getInterruptVector(8), &timerHandler);
  EXPECT_EQ(noteVoice, 0);
  EXPECT_EQ(noteTicks, 0);
  // Rows are counted from 1, so the start of a tune is 1 and not 0. The array row for an index is
  // therefore noteIndex - 1.
  EXPECT_EQ(noteIndex, 1);
  EXPECT_EQ(tuneSelect, 0);
  EXPECT_EQ(transpose, 0);
  EXPECT_EQ(finalTuneLength, 120);
  EXPECT_EQ(gameTuneLength, 144);
  EXPECT_EQ(pitTimerDivisor(), 65536u) << "installTimer leaves the rate alone";
  // The tone is started only to give removeTimer something to silence; the assertion makes sure
  // the later check cannot pass because nothing was sounding.
  speakerTone(440);
  ASSERT_TRUE(pitSpeakerSounding());
  removeTimer();
  EXPECT_EQ(getInterruptVector(8), before);
  EXPECT_FALSE(pitSpeakerSounding());
}

TEST(Timer, AMachineResetPutsTheTimerBackToPowerOnAndFinishesTheRecording) {
  SoundRun run(true);
  setMusicTimerRate();
  speakerTone(500);
  machineAdvanceTo(run.start() + 100 * kMs);
  hostResetMachine();  // machine time 0 again
  EXPECT_EQ(machineNow(), 0u);
  EXPECT_EQ(pitTimerDivisor(), 65536u);
  EXPECT_EQ(pitNextTickTime(), nsFromPitClock(65536));
  EXPECT_FALSE(pitSpeakerSounding());
  // The recording is read without a call to finish: the reset itself must have completed the file.
  // 100 ms at 48000 samples a second make the 4800 samples expected.
  WavFile wav = readWav(run.wavPath());
  ASSERT_TRUE(wav.valid) << wav.problem;
  EXPECT_NEAR(static_cast<double>(wav.samples.size()), 4800, 1);
  tickTimes.clear();
  setInterruptVector(8, recordTick);
  // Ticks must count again from machine time 0 at the power-on divisor, with nothing left of the
  // 38400 rate or of the old phase.
  machineAdvanceTo(nsFromPitClock(2 * 65536));
  EXPECT_EQ(tickTimes, (std::vector<uint64_t>{nsFromPitClock(65536), nsFromPitClock(2 * 65536)}));
}

// ---- The speaker operations -------------------------------------------------------------------

TEST(Speaker, ToneSetsTheDivisorAndSwitchesOnOnlyWhenOff) {
  struct Case {
    uint16_t frequency;
    uint32_t divisor;
  };
  // The divisor is 1193181 divided by the frequency and cut to a whole number: 1193181 / 440 =
  // 2711.8 gives 2711. The two ends, 19 and 65535 Hz, give 62799 and 18.
  for (Case c : {Case{19, 62799}, Case{50, 23863}, Case{440, 2711}, Case{1000, 1193},
                 Case{8000, 149}, Case{65535, 18}}) {
    SoundRun run(false);
    // 0x0C sets bits 2 and 3. Sounding adds bits 0 and 1, the timer gate and the speaker data, for
    // 0x0F, and speakerOff must bring back 0x0C. The upper four bits are masked out of the
    // comparison.
    outPort(0x61, 0x0C);  // the other bits of port 61h are left alone
    speakerTone(c.frequency);
    EXPECT_TRUE(pitSpeakerSounding()) << c.frequency;
    EXPECT_EQ(pitSpeakerDivisor(), c.divisor) << c.frequency;
    EXPECT_EQ(inPort(0x61) & 0x0F, 0x0F) << c.frequency;
    speakerOff();
    EXPECT_FALSE(pitSpeakerSounding());
    EXPECT_EQ(inPort(0x61) & 0x0F, 0x0C) << "speakerOff clears bits 0 and 1 only";
  }
}

TEST(Speaker, EighteenHertzOrLessChangesNothing) {
  SoundRun run(false);
  // At 18 Hz the divisor would be 66287, too large for the timer's 16 bits, while 19 Hz gives
  // 62799 and fits. Such a call must neither start a silent speaker nor alter or stop a tone
  // already on.
  for (uint16_t f = 0; f <= 18; ++f) speakerTone(f);
  EXPECT_FALSE(pitSpeakerSounding());
  speakerTone(1000);
  for (uint16_t f = 0; f <= 18; ++f) speakerTone(f);
  EXPECT_TRUE(pitSpeakerSounding());
  EXPECT_EQ(pitSpeakerDivisor(), 1193u);
}

TEST(Speaker, ANewToneWhileOnTakesOverAtTheEndOfTheHalfCycle) {
  SoundRun run(true);
  speakerTone(100);  // 5 ms high, 5 ms low
  machineAdvanceTo(run.start() + 2 * kMs);
  speakerTone(1000);
  EXPECT_TRUE(pitSpeakerSounding());
  EXPECT_EQ(pitSpeakerDivisor(), 1193u);
  machineAdvanceTo(run.start() + 40 * kMs);
  WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  // The divisor for 100 Hz is 11931, and an odd count has its extra clock in the high half. That
  // half is 5966 clocks, about 5 ms, so the tone set at 2 ms is heard only from there.
  size_t edge = run.sampleIndex(run.start() + nsFromPitClock(5966));  // (11931 + 1) / 2 clocks
  for (size_t i = kEdge; i < edge - kEdge; ++i) ASSERT_EQ(wav.samples[i], kSpeakerAmplitude) << i;
  EXPECT_NEAR(toneFrequency(wav.samples, edge + kEdge, wav.samples.size()), speakerFrequency(1000),
              1.0);
}

// ---- The tables -------------------------------------------------------------------------------

TEST(Tables, NoteTableRunsFromC1ToB9) {
  struct Case {
    int entry;
    uint16_t hertz;
  };
  for (Case c : {Case{1, 33}, Case{10, 55}, Case{12, 62}, Case{13, 65}, Case{46, 440},
                 Case{49, 523}, Case{58, 880}, Case{61, 1046}, Case{73, 2092}, Case{97, 8368},
                 Case{108, 15808}}) {
    EXPECT_EQ(noteTable[c.entry], c.hertz) << c.entry;
  }
  // Entries rise strictly over nine octaves of twelve notes, 108 in all. Entry 46 is A4: three
  // full octaves, nine semitones and the starting 1.
  for (int i = 2; i <= 108; ++i) EXPECT_GT(noteTable[i], noteTable[i - 1]) << i;
}

TEST(Tables, TheTunesBeginWithTheirKnownRows) {
  const uint8_t bar[8] = {16, 20, 23, 28, 32, 23, 28, 32};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(finalTune[i][0], bar[i]);
    EXPECT_EQ(finalTune[i][1], 4);
  }
  const uint8_t rows[6][3] = {{28, 20, 8}, {35, 0, 8}, {28, 20, 8},
                              {35, 0, 8},  {24, 21, 8}, {31, 0, 8}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(gameTune[i][0], rows[i][0]) << i;
    EXPECT_EQ(gameTune[i][1], rows[i][1]) << i;
    // Only columns 0, 1 and 5 of a row are compared. Columns 0 and 1 are the two notes, and a 0 in
    // column 1 is a rest.
    EXPECT_EQ(gameTune[i][5], rows[i][2]) << i;
  }
}

TEST(Tables, TheGameTuneMelodyNeverRestsAndItsSecondVoiceSometimesDoes) {
  int rests = 0;
  for (const auto& row : gameTune) {
    EXPECT_GE(row[0], 23);
    EXPECT_LE(row[0], 40);
    EXPECT_LE(row[1], 45);
    // The comparison counts as 1 when the second note is 0. The bounds below require at least one
    // rest and at least one row with two notes.
    rests += row[1] == 0;
  }
  EXPECT_GT(rests, 0);
  EXPECT_LT(rests, 144);
}

// ---- Music, tick by tick ----------------------------------------------------------------------

// Installs the timer at the music rate from the run's start, with the music state given.
void startMusic(uint16_t tune, uint8_t on) {
  // installTimer clears the selected tune and the transposition and rewinds to row 1, so the tune
  // has to be chosen after it. A test that transposes must likewise set transpose after calling
  // startMusic.
  installTimer();
  setMusicTimerRate();
  tuneSelect = tune;
  musicOn = on;
}

// What the speaker does just after tick k: its divisor, or 0 when it is silent.
uint32_t afterTick(const SoundRun& run, uint64_t k) {
  // Stopping 1000 ns after the tick makes sure its handler has run. Time only moves forward, so
  // callers ask for ticks in rising order, and a tick number skipped over still runs on the way.
  machineAdvanceTo(run.musicTickTime(k) + 1000);
  return pitSpeakerSounding() ? pitSpeakerDivisor() : 0;
}

// Whole-number division, to match the divisor speakerTone sets; a rounded value would differ by
// one for many notes.
uint32_t divisorOf(uint8_t note) { return 1193181u / noteTable[note + 5]; }

TEST(Music, GameTuneFromRowOneAlternatesItsTwoNotesTwoTicksEach) {
  SoundRun run(false);
  startMusic(2, 1);
  std::vector<uint32_t> heard;
  for (uint64_t k = 1; k <= 12; ++k) heard.push_back(afterTick(run, k));
  uint32_t a = divisorOf(28), b = divisorOf(20), c = divisorOf(35), d = divisorOf(24),
           e = divisorOf(21), f = divisorOf(31);
  // Row 1 holds 28 and 20: ticks 1 and 2 sound the first note, ticks 3 and 4 the second. Row 2
  // holds 35 and 0, so ticks 7 and 8 are silent. Row 3 repeats row 1 from tick 9.
  EXPECT_EQ(heard, (std::vector<uint32_t>{a, a, b, b, c, c, 0, 0, a, a, b, b}));
  for (uint64_t k = 13; k <= 24; ++k) heard.push_back(afterTick(run, k));
  EXPECT_EQ(std::vector<uint32_t>(heard.begin() + 12, heard.end()),
            (std::vector<uint32_t>{c, c, 0, 0, d, d, e, e, f, f, 0, 0}));
  // 24 ticks at four to a row end row 6, and the index still names the row just played. It moves
  // on at the first tick of the next row.
  EXPECT_EQ(noteIndex, 6);
}

TEST(Music, GameTunePassTakes576TicksAndStartsAgainAtRowOne) {
  SoundRun run(false);
  startMusic(2, 1);
  std::vector<uint32_t> first, second;
  for (uint64_t k = 1; k <= 8; ++k) first.push_back(afterTick(run, k));
  // 144 rows of four ticks make 576. After the last of them the index still stands at 144, and
  // tick 577 takes it back to row 1.
  machineAdvanceTo(run.musicTickTime(576) + 1000);
  EXPECT_EQ(noteIndex, 144);
  for (uint64_t k = 577; k <= 584; ++k) second.push_back(afterTick(run, k));
  EXPECT_EQ(first, second);
}

TEST(Music, GameTuneSoundsItsNoteAgainOnEveryTickAfterAnEffect) {
  SoundRun run(false);
  startMusic(2, 1);
  afterTick(run, 1);
  speakerTone(3000);  // an effect takes the speaker between ticks 1 and 2
  EXPECT_EQ(pitSpeakerDivisor(), 1193181u / 3000);
  // Tick 2 falls within the same note as tick 1, so the handler has to set the tone on each tick
  // and not just when the note changes. Otherwise the effect would go on sounding until the next
  // note.
  EXPECT_EQ(afterTick(run, 2), divisorOf(28));
}

TEST(Music, FinalTuneFirstBarFourTicksANoteAndRepeatAfterEntry120) {
  SoundRun run(false);
  startMusic(1, 1);
  const uint8_t bar[8] = {16, 20, 23, 28, 32, 23, 28, 32};
  for (int i = 0; i < 8; ++i) {
    for (int t = 1; t <= 4; ++t) {
      EXPECT_EQ(afterTick(run, 4 * i + t), divisorOf(bar[i])) << "note " << i << " tick " << t;
    }
  }
  machineAdvanceTo(run.musicTickTime(480) + 1000);
  // 120 entries of four ticks end at tick 480. Unlike the game tune, the final tune moves its
  // index on as it starts a note, so 121 is already past the end and tick 481 begins again at
  // entry 1.
  EXPECT_EQ(noteIndex, 121);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(afterTick(run, 480 + 4 * i + 1), divisorOf(bar[i])) << "repeat, note " << i;
  }
}

TEST(Music, FinalTuneFromAnIndexLeftByTheGameTune) {
  SoundRun run(false);
  startMusic(1, 1);
  // Both tunes share noteIndex, and the game tune runs up to 144. The final tune has to catch an
  // index past its own 120 entries before it reads the table. After playing entry 1 it leaves 2.
  noteIndex = 130;  // above 120: the final tune starts at its first entry
  EXPECT_EQ(afterTick(run, 1), divisorOf(16));
  EXPECT_EQ(noteIndex, 2);
}

TEST(Music, MusicOffSilencesAndRewindsOnEveryTick) {
  // With the music off the selected tune makes no difference, so the values for nothing and for
  // silence are tried as well. Each tick rewinds, which means music switched on again starts at
  // row 1.
  for (uint16_t tune : {0, 1, 2, 3}) {
    SoundRun run(false);
    startMusic(tune, 0);
    noteIndex = 40;
    noteTicks = 3;
    for (uint64_t k = 1; k <= 6; ++k) {
      speakerTone(1500);  // a tone set between ticks
      EXPECT_EQ(afterTick(run, k), 0u) << "tune " << tune << " tick " << k;
      EXPECT_EQ(noteIndex, 1);
      EXPECT_EQ(noteTicks, 0);
    }
  }
}

TEST(Music, SilenceSelectedSilencesEveryTickWithMusicOn) {
  SoundRun run(false);
  startMusic(3, 1);
  for (uint64_t k = 1; k <= 6; ++k) {
    // The tone is set anew before each tick; without it the later rounds would find the speaker
    // already silent and prove nothing.
    speakerTone(700);
    EXPECT_EQ(afterTick(run, k), 0u) << k;
  }
}

TEST(Music, ANoteTransposedPastTheTableIsARest) {
  // The first note is 16, which reads entry 21. Shifted by 100 it would be entry 121, above the
  // last one at 108, and shifted by -60 it would be -39. Both must be rests and not reads outside
  // the table.
  for (int16_t shift : {int16_t{100}, int16_t{-60}}) {
    SoundRun run(false);
    startMusic(1, 1);
    transpose = shift;
    speakerTone(700);
    EXPECT_EQ(afterTick(run, 1), 0u) << shift;
  }
}

TEST(Music, NothingSelectedLeavesTheSpeakerAlone) {
  SoundRun run(false);
  // Tune 0 with the music on differs from tune 3 and from music off: the tick does not touch the
  // speaker, so a tone set by other code lasts across ticks.
  startMusic(0, 1);
  speakerTone(700);
  EXPECT_EQ(afterTick(run, 1), 1193181u / 700);
  EXPECT_EQ(afterTick(run, 2), 1193181u / 700);
}

TEST(Music, SwitchingTunesDoesNotRewind) {
  SoundRun run(false);
  startMusic(2, 1);
  // 20 ticks at four to a row finish row 5 exactly, so the resumed tune has to start a new row.
  // Stopping in mid-row would change what tick 31 is expected to do.
  for (uint64_t k = 1; k <= 20; ++k) afterTick(run, k);
  uint16_t reached = noteIndex;
  tuneSelect = 3;
  for (uint64_t k = 21; k <= 30; ++k) afterTick(run, k);
  EXPECT_EQ(noteIndex, reached);
  tuneSelect = 2;
  afterTick(run, 31);  // row `reached` had played both notes: the tune goes on with the next row
  EXPECT_EQ(noteIndex, reached + 1);
  // The array counts from 0, so gameTune[reached] is the row after `reached`. With reached at 5
  // that is row 6, whose first note is 31.
  EXPECT_EQ(currentNote, gameTune[reached][0]);
}

TEST(Music, TheHandlerEndsWithInterruptsDisabledAndSendsNoEnable) {
  SoundRun run(false);
  installTimer();
  musicOn = 1;
  tuneSelect = 2;
  // Interrupts are enabled first so that finding them disabled afterwards shows the handler did
  // it. They are enabled again at the end because a direct call has no interrupt return to restore
  // the flag.
  enableInterrupts();
  timerHandler();  // called directly, as the interrupt does with IF clear
  EXPECT_FALSE(interruptsEnabled());
  enableInterrupts();
}

// ---- Music on the recording -------------------------------------------------------------------

// The note heard between ticks a and b (1-based, b > a), as a frequency.
double heardBetween(const SoundRun& run, const WavFile& wav, uint64_t a, uint64_t b) {
  // Twice kEdge is cut off at both ends so that the smoothed change from or to the neighbouring
  // note does not disturb the measurement.
  return toneFrequency(wav.samples, run.sampleIndex(run.musicTickTime(a)) + 2 * kEdge,
                       run.sampleIndex(run.musicTickTime(b)) - 2 * kEdge);
}

TEST(MusicRecording, FinalTuneSoundsItsFirstBarAtTheNoteTableFrequencies) {
  SoundRun run(true);
  startMusic(1, 1);
  machineAdvanceTo(run.musicTickTime(490));
  WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  const uint8_t bar[8] = {16, 20, 23, 28, 32, 23, 28, 32};
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 8; ++i) {
      uint64_t first = 480 * pass + 4 * i + 1;
      // The run stops at tick 490, so the second pass has room for two notes only, starting at
      // ticks 481 and 485. The third would need tick 493.
      if (first + 4 > 490) break;
      double f = heardBetween(run, wav, first, first + 4);
      EXPECT_NEAR(f, noteFrequency(bar[i]), noteFrequency(bar[i]) * 0.002)
          << "pass " << pass << " note " << i;
    }
  }
  // Each note lasts 4 ticks, 128.7 ms: the pitch changes exactly at the tick between notes.
  size_t change = run.sampleIndex(run.musicTickTime(5));
  // 2400 samples are 50 ms, well inside the 128.7 ms of each note. Measuring right up to the step
  // on both sides would show a change that came early or late.
  EXPECT_NEAR(toneFrequency(wav.samples, change - 2400, change - kEdge), noteFrequency(16), 1.0);
  EXPECT_NEAR(toneFrequency(wav.samples, change + kEdge, change + 2400), noteFrequency(20), 1.0);
}

TEST(MusicRecording, GameTuneRowOneIsTwoNotesThenARest) {
  SoundRun run(true);
  startMusic(2, 1);
  machineAdvanceTo(run.musicTickTime(11));
  WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  EXPECT_NEAR(heardBetween(run, wav, 1, 3), noteFrequency(28), noteFrequency(28) * 0.002);
  EXPECT_NEAR(heardBetween(run, wav, 3, 5), noteFrequency(20), noteFrequency(20) * 0.002);
  EXPECT_NEAR(heardBetween(run, wav, 5, 7), noteFrequency(35), noteFrequency(35) * 0.002);
  EXPECT_TRUE(silentSpan(wav.samples, run.sampleIndex(run.musicTickTime(7)) + kEdge,
                         run.sampleIndex(run.musicTickTime(9)) - kEdge));
  EXPECT_NEAR(heardBetween(run, wav, 9, 11), noteFrequency(28), noteFrequency(28) * 0.002)
      << "row 3 sounds 28 again";
}

TEST(MusicRecording, WithMusicOffAToneSetBetweenTicksLastsLessThanATick) {
  SoundRun run(true);
  startMusic(2, 0);
  // Sound value 1 stands for effects without music. The order matters little here, since
  // startMusic has already switched the music off and applySoundValue keeps it off.
  soundValue = 1;
  applySoundValue();
  uint64_t effectAt = run.musicTickTime(2) + 10 * kMs;
  machineAdvanceTo(effectAt);
  playEffect(1200);
  machineAdvanceTo(run.musicTickTime(5));
  WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  // With the music off each tick silences the speaker. The effect begins 10 ms after tick 2 and so
  // lasts about 22 ms, until tick 3.
  size_t on = run.sampleIndex(effectAt), off = run.sampleIndex(run.musicTickTime(3));
  EXPECT_TRUE(silentSpan(wav.samples, 0, on - kEdge));
  EXPECT_NEAR(toneFrequency(wav.samples, on + kEdge, off - kEdge), speakerFrequency(1200), 2.0);
  EXPECT_TRUE(silentSpan(wav.samples, off + kEdge, wav.samples.size()))
      << "the next tick switches the effect off";
}

// ---- Sound setting and effects ----------------------------------------------------------------

TEST(Effects, SoundValueSetsBothFlagsAndOtherValuesLeaveThem) {
  struct Case {
    uint8_t value;
    int music, effects;  // -1: unchanged
  };
  // Values 0 to 3 act as two bits: bit 0 is effects, bit 1 is music. From 4 upward neither flag is
  // written, and starting from both 0 and 1 tells an untouched flag from one set to the same
  // value.
  for (Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 1, 0}, Case{3, 1, 1}, Case{4, -1, -1},
                 Case{5, -1, -1}, Case{255, -1, -1}}) {
    for (uint8_t before : {0, 1}) {
      musicOn = before;
      effectsOn = before;
      soundValue = c.value;
      applySoundValue();
      EXPECT_EQ(musicOn, c.music < 0 ? before : c.music) << int{c.value};
      EXPECT_EQ(effectsOn, c.effects < 0 ? before : c.effects) << int{c.value};
    }
  }
}

TEST(Effects, PlayEffectSoundsOnlyWithEffectsOnAndASoundValue) {
  struct Case {
    uint8_t value, effects;
    bool heard;
  };
  // Two conditions must hold: a sound value other than 0 and the effects flag. Value 2 with the
  // flag set is heard, so playEffect does not derive the flag from the value; that is the work of
  // applySoundValue.
  for (Case c : {Case{0, 1, false}, Case{0, 0, false}, Case{1, 1, true}, Case{1, 0, false},
                 Case{2, 1, true}, Case{2, 0, false}, Case{3, 1, true}, Case{4, 1, true}}) {
    SoundRun run(false);
    soundValue = c.value;
    effectsOn = c.effects;
    playEffect(500);
    EXPECT_EQ(pitSpeakerSounding(), c.heard) << int{c.value} << " " << int{c.effects};
  }
}

TEST(Effects, SoundValueZeroSilencesEveryEffectEvenWhenAScreenForcesThemOn) {
  SoundRun run(true);
  soundValue = 0;
  effectsOn = 1;  // the screens force effects on for their length
  for (uint16_t y = 250; y >= 78; --y) playEffect(static_cast<uint16_t>(y + 40));  // fly-in
  for (uint16_t i = 40; i <= 120; ++i) playEffect(static_cast<uint16_t>(i + 60));  // fly-out
  for (int a = 19; a >= 11; --a) playEffect(static_cast<uint16_t>((20 - a) * 100));  // pause panel
  for (int t = 0; t <= 10; ++t) playEffect(static_cast<uint16_t>((30 - t) * 20));  // shot
  playEffect(50);                                                                   // gun
  for (int t = 0; t <= 10; ++t) playEffect(static_cast<uint16_t>((20 - t) * 30));  // explosion
  for (uint32_t f = 900; f <= 3000; ++f) playEffect(static_cast<uint16_t>(f));       // extra ship
  for (uint32_t f = 1; f <= 5000; ++f) playEffect(static_cast<uint16_t>(f));         // bomb
  for (uint32_t f = 5000; f <= 8000; ++f) playEffect(static_cast<uint16_t>(f));      // super gun
  EXPECT_FALSE(pitSpeakerSounding());
  WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  // The sweeps make 10388 calls of 20 microseconds, about 208 ms or 9970 samples. The check
  // ensures that the silence below covers a real stretch of recording and not an empty file.
  EXPECT_GT(wav.samples.size(), 9000u) << "the calls took their machine time";
  EXPECT_TRUE(silentSpan(wav.samples, 0, wav.samples.size()));
}

TEST(Effects, ASweepFromOneHertzIsHeardFromNineteenUp) {
  SoundRun run(false);
  soundValue = 1;
  effectsOn = 1;
  // Frequencies up to 18 are ignored by speakerTone, so the sweep has a short silent start, and
  // its first sound has the divisor of 19 Hz.
  for (uint16_t f = 1; f <= 18; ++f) {
    playEffect(f);
    EXPECT_FALSE(pitSpeakerSounding()) << f;
  }
  playEffect(19);
  EXPECT_TRUE(pitSpeakerSounding());
  EXPECT_EQ(pitSpeakerDivisor(), 62799u);
}

TEST(Effects, EveryCallTakesTwentyMicrosecondsSoTheBombSweepTakesATenthOfASecond) {
  // A silent effect must take as long as a heard one, or the game would run faster with the sound
  // off. 5000 calls of 20000 ns are 100 ms for both values.
  for (uint8_t value : {0, 1}) {
    SoundRun run(false);
    soundValue = value;
    effectsOn = 1;
    uint64_t before = machineNow();
    for (uint32_t f = 1; f <= 5000; ++f) playEffect(static_cast<uint16_t>(f));
    EXPECT_EQ(machineNow() - before, 5000u * 20000u) << int{value};
  }
}

TEST(Effects, PlayEffectEnablesInterruptsAndTheTickRunsOnDuringASweep) {
  SoundRun run(false);
  startMusic(2, 1);
  soundValue = 3;
  effectsOn = 1;
  disableInterrupts();  // as a pick-up does before its effect
  // playEffect enables interrupts even though its caller had disabled them. Code that must stay
  // undisturbed cannot rely on them being off after this call.
  playEffect(900);
  EXPECT_TRUE(interruptsEnabled());
  // 2100 calls last 42 ms, longer than the 32 ms to the first tick and shorter than the 64 ms to
  // the second. One tick has therefore run, leaving the first voice on note 28.
  for (uint32_t f = 901; f <= 3000; ++f) playEffect(static_cast<uint16_t>(f));  // 42 ms
  EXPECT_EQ(noteVoice, 1) << "the first tick ran during the sweep";
  EXPECT_EQ(currentNote, 28);
}

TEST(EffectsRecording, TheBombSweepRisesInPitch) {
  SoundRun run(true);
  soundValue = 3;
  effectsOn = 1;
  for (uint32_t f = 1; f <= 5000; ++f) playEffect(static_cast<uint16_t>(f));
  speakerOff();
  WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  // 100 ms of sweep: after the first slow half cycle, each 10 ms is higher than the one before.
  double previous = 0;
  // The first audible tone, 19 Hz, holds the speaker high for about 26 ms before a newer divisor
  // takes over. Measuring begins at 40 ms, clear of that stretch.
  for (int tenth = 4; tenth < 10; ++tenth) {
    double f = toneFrequency(wav.samples, static_cast<size_t>(480 * tenth),
                             static_cast<size_t>(480 * (tenth + 1)));
    EXPECT_GT(f, previous) << tenth;
    // A call takes 20 microseconds and raises the pitch by 1 Hz, so the sweep gains 500 Hz in each
    // window of 10 ms. Window 4 is centred on 2250 Hz, and the margin is one window's rise.
    EXPECT_NEAR(f, 5000.0 * (tenth + 0.5) / 10, 5000.0 / 10) << tenth;
    previous = f;
  }
}

// ---- The recording itself ---------------------------------------------------------------------

void playSomething(SoundRun& run) {
  // Mixes music, an effect per frame and a long sweep, so that the recordings contain tones
  // changed both by ticks and between them. The whole lasts about 891 ms of machine time.
  startMusic(2, 1);
  soundValue = 3;
  effectsOn = 1;
  machineAdvanceTo(run.musicTickTime(7) + 3 * kMs);
  for (int frame = 0; frame < 30; ++frame) {
    playEffect(static_cast<uint16_t>(300 + 37 * frame));
    machineAdvanceTo(machineNow() + 14 * kMs);
  }
  for (uint32_t f = 900; f <= 3000; ++f) playEffect(static_cast<uint16_t>(f));
  machineAdvanceTo(machineNow() + 200 * kMs);
}

TEST(Recording, TheSameRunGivesTheSameBytes) {
  std::vector<char> bytes[2];
  for (auto& b : bytes) {
    SoundRun run(true);
    playSomething(run);
    run.finish();
    std::ifstream in(run.wavPath(), std::ios::binary);
    b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A WAV header of 44 bytes and two bytes a sample. The run makes about 42700 samples, so the
  // bound rules out two equal but empty or cut-off files.
  EXPECT_GT(bytes[0].size(), 44u + 2 * 40000);
  EXPECT_TRUE(bytes[0] == bytes[1]);
}

TEST(Recording, HeaderSaysMonoSixteenBitAt48000AndCoversTheRunsMachineTime) {
  SoundRun run(true);
  playSomething(run);
  // Taken before finish so that the length is compared with the machine time reached by the run
  // itself.
  uint64_t end = machineNow();
  WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bitsPerSample, 16);
  EXPECT_EQ(wav.sampleRate, 48000u);
  EXPECT_NEAR(static_cast<double>(wav.samples.size()),
              static_cast<double>(end - run.start()) * 48000 / 1e9, 1.0);
}

TEST(Recording, AToneStartsAtItsSample) {
  SoundRun run(true);
  // 10.123456 ms is sample 485.93, so the start has to be placed between samples instead of on a
  // whole one.
  uint64_t at = run.start() + 10 * kMs + 123456;  // between two samples
  machineAdvanceTo(at);
  speakerTone(1000);
  machineAdvanceTo(at + 20 * kMs);
  speakerOff();
  machineAdvanceTo(at + 30 * kMs);
  WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  double exact = static_cast<double>(at - run.start()) * 48000 / 1e9;
  // The search looks for the first sample of at least 5000 in size, which passes over the small
  // ripple a smoothed step has before it rises.
  size_t first = 0;
  while (first < wav.samples.size() && std::abs(wav.samples[first]) < 5000) ++first;
  EXPECT_NEAR(static_cast<double>(first), exact, 1.0);
  EXPECT_GT(wav.samples[first], 0) << "the wave starts on its high half";
}

TEST(Recording, AHighToneHasNoAliases) {
  SoundRun run(true);
  machineAdvanceTo(run.start() + kMs);
  speakerTone(7000);  // odd harmonics 35, 49, 63 kHz ... would fold back to 13, 1, 15 kHz
  machineAdvanceTo(run.start() + 400 * kMs);
  WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  double f = speakerFrequency(7000);
  // The window of 8192 samples starts 100 ms in, away from the start of the tone, and ends at
  // about 271 ms while the tone is still sounding.
  size_t begin = 48000 / 10, end = begin + 8192;
  double fundamental = toneMagnitude(wav.samples, begin, end, f);
  EXPECT_GT(fundamental, 0.3);
  // The real frequency is about 7019 Hz. Its third harmonic, near 21 kHz, lies below the 24 kHz
  // limit and belongs in the recording, so the test starts with the fifth.
  for (int harmonic : {5, 7, 9, 11}) {
    // A frequency above the limit folds to its distance from the nearest multiple of 48000. The
    // fifth harmonic is about 35093 Hz, nearest to 48000, so it would appear at 12907 Hz.
    double folded = std::fabs(48000.0 * std::round(harmonic * f / 48000) - harmonic * f);
    EXPECT_LT(toneMagnitude(wav.samples, begin, end, folded), fundamental * 1e-3)
        << "harmonic " << harmonic << " folded to " << folded << " Hz";
  }
}

TEST(Recording, ABadSettingOrPathRunsSilentlyAndSaysWhy) {
  struct Case {
    const char* setting;
    const char* says;
  };
  for (Case c : {Case{"loud", "TCGAME_AUDIO must be device, none or wav:FILE"},
                 Case{"wav:", "TCGAME_AUDIO must be"},
                 Case{"wav:/nonexistent-dir/x.wav", "cannot write the WAV file"}}) {
    SoundRun run(false);
    // Audio is stopped and started again so that the changed setting takes effect. Capturing
    // begins before the start, because that is where a bad setting is reported.
    audioStop();
    hostSettings.audio = c.setting;
    testing::internal::CaptureStderr();
    audioStart();
    // The speaker and the clock are used after the failed start to show that the machine still
    // runs with no output behind it.
    speakerTone(440);
    machineAdvanceTo(machineNow() + 10 * kMs);
    audioStop();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.says), std::string::npos) << c.setting << ": " << err;
    EXPECT_NE(err.find("running without sound"), std::string::npos) << err;
  }
}

TEST(Recording, TheDeviceIsNotUsedWithTheVirtualClock) {
  SoundRun run(false);
  audioStop();
  hostSettings.audio = "device";
  hostSettings.virtualClock = true;
  testing::internal::CaptureStderr();
  audioStart();
  audioStop();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("virtual clock"), std::string::npos) << err;
}

// ---- Whole runs of the program -----------------------------------------------------------------

// A headless run on the built-in data that starts a game at the title and fires for a while,
// recorded to dir/sound.wav.
ProgramResult recordedRun(const std::string& dir) {
  {
    // The inner block closes the stream, and so writes the file out, before the program is started
    // and reads it.
    std::ofstream keys(dir + "/keys.txt");
    keys << "250 +enter\n256 -enter\n700 +space\n900 -space\n";
  }
  return runProgram(TCGAME_BINARY, {},
                    {{"TCGAME_VIDEO", "none"},
                     {"TCGAME_AUDIO", "wav:" + dir + "/sound.wav"},
                     {"TCGAME_KEYS", dir + "/keys.txt"},
                     {"TCGAME_STOP_AT", "1000"}},
                    dir);
}

TEST(ProgramRun, TheSameKeyScriptGivesAByteIdenticalRecordingOfTheWholeRun) {
  std::vector<uint8_t> bytes[2];
  for (auto& b : bytes) {
    // Each run gets a fresh directory, so the second cannot find anything the first one left
    // behind, and the file compared must be its own.
    const TempDir dirFolder;
    const std::string& dir = dirFolder.path();
    ProgramResult r = recordedRun(dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    b = readBytes(dir + "/sound.wav");
  }
  EXPECT_TRUE(bytes[0] == bytes[1]);
}

TEST(ProgramRun, TheRecordingCoversTheRunAndHoldsTheEffects) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  ProgramResult r = recordedRun(dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  WavFile wav = readWav(dir + "/sound.wav");
  ASSERT_TRUE(wav.valid) << wav.problem;
  // Whole-number division gives 685 samples for a retrace, so 1000 retraces are 685000 samples, a
  // little over 14 seconds.
  const size_t retrace = 48000 / 70;
  EXPECT_GE(wav.samples.size(), 1000 * retrace) << "from machine time 0 to retrace 1000";
  EXPECT_LT(wav.samples.size(), 1010 * retrace);
  // Enter goes down at 250, so the first 200 retraces are certainly still the title. The crossings
  // are counted from 250 onward, where the game has been started.
  EXPECT_TRUE(silentSpan(wav.samples, 0, 200 * retrace)) << "the title is silent";
  EXPECT_GT(risingCrossings(wav.samples, 250 * retrace, wav.samples.size()), 100u)
      << "the mission intro and the shots sound";
}

TEST(ProgramRun, NoneWritesNothingAndRunsTheSame) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  ProgramResult r = runProgram(TCGAME_BINARY, {},
                               {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"},
                                {"TCGAME_STOP_AT", "100"}},
                               dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // An empty result from the search means that no message about sound was printed: asking for none
  // is a valid choice and not a failure.
  EXPECT_EQ(r.err.find("sound"), std::string::npos) << r.err;
}

// The run goes on without sound, but a WAV file asked for and not written ends it with code 1.
TEST(ProgramRun, AnUnwritableRecordingRunsSilentlySaysSoOnceAndEndsWithCodeOne) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  ProgramResult r = runProgram(TCGAME_BINARY, {},
                               {{"TCGAME_VIDEO", "none"},
                                {"TCGAME_AUDIO", "wav:" + dir + "/no-such-dir/sound.wav"},
                                {"TCGAME_STOP_AT", "100"}},
                               dir);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  size_t at = r.err.find("running without sound");
  ASSERT_NE(at, std::string::npos) << r.err;
  // The second search starts one character after the first match, so it succeeds only if the
  // message was printed twice.
  EXPECT_EQ(r.err.find("running without sound", at + 1), std::string::npos) << r.err;
}

// The device path on the real clock, with SDL's file-writing driver standing in for a sound card:
// what the game sounds reaches the device through the queue.
TEST(ProgramRun, TheDeviceOnTheRealClockGetsTheSound) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  {
    std::ofstream keys(dir + "/keys.txt");
    keys << "250 +enter\n256 -enter\n";
  }
  ProgramResult r = runProgram(TCGAME_BINARY, {},
                               {{"TCGAME_VIDEO", "none"},
                                {"TCGAME_CLOCK", "real"},
                                {"TCGAME_AUDIO", "device"},
                                {"SDL_AUDIODRIVER", "disk"},
                                {"SDL_DISKAUDIOFILE", dir + "/device.raw"},
                                {"TCGAME_KEYS", dir + "/keys.txt"},
                                {"TCGAME_STOP_AT", "560"}},
                               dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // SDL may be built without the disk driver, and the program then reports that there is no
  // device. That is skipped, while any other loss of sound fails at the next check.
  if (r.err.find("no audio device") != std::string::npos) {
    GTEST_SKIP() << "this SDL has no disk audio driver: " << r.err;
  }
  EXPECT_EQ(r.err.find("running without sound"), std::string::npos) << r.err;
  std::vector<uint8_t> raw = readBytes(dir + "/device.raw");
  std::vector<int16_t> samples(raw.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // The device file is raw 16-bit samples with the low byte first. Joining the bytes by hand
    // gives the same result whatever the byte order of the host.
    samples[i] = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
  }
  // 560 retraces at about 70 a second are 8 seconds. Asking for just 5 leaves room for the uneven
  // timing of a real clock.
  EXPECT_GT(samples.size(), 48000u * 5);
  EXPECT_GT(risingCrossings(samples, 0, samples.size()), 50u) << "the mission intro's fly-in";
}

// ---- The band-limited synthesiser -------------------------------------------------------------

TEST(Synth, LevelsAreExactAwayFromStepsAndStepsAreSmooth) {
  SpeakerSynth synth(0);
  std::vector<int16_t> out;
  // 1193181 divides by 3 without a remainder, 397727, so the first step falls on sample 16000
  // itself and can be checked at its midpoint.
  const uint64_t third = kPitHz / 3;  // a third of a second: sample 16000 exactly
  const size_t n = 16000;
  synth.step(third, 1, out);
  // Seven clocks are about 0.28 of a sample, so this step falls between samples. That is why the
  // range checked after it starts one sample later than the others.
  synth.step(third * 2 + 7, -1, out);
  synth.step(third * 3, 0, out);
  synth.flush(third * 4, out);
  ASSERT_EQ(out.size(), 4 * n);
  EXPECT_TRUE(silentSpan(out, 0, n - kBlepHalfWidth));
  for (size_t i = n + kBlepHalfWidth; i < 2 * n - kBlepHalfWidth; ++i) {
    ASSERT_EQ(out[i], kSpeakerAmplitude) << i;
  }
  for (size_t i = 2 * n + kBlepHalfWidth + 1; i < 3 * n - kBlepHalfWidth; ++i) {
    ASSERT_EQ(out[i], -kSpeakerAmplitude) << i;
  }
  EXPECT_TRUE(silentSpan(out, 3 * n + kBlepHalfWidth, out.size()));
  EXPECT_EQ(out[n], kSpeakerAmplitude / 2) << "a step on a sample is half way there";
  EXPECT_EQ(out[3 * n], -kSpeakerAmplitude / 2);
  for (size_t i = n - 10; i < n + 10; ++i) {
    // An unsmoothed step would jump by the full amplitude between two samples. The limit of 0.7
    // requires it to be spread over several.
    EXPECT_LT(std::abs(out[i + 1] - out[i]), kSpeakerAmplitude * 0.7) << i;
  }
}

TEST(Synth, RenderUntilHandsOutOnlySamplesNoLaterStepCanChange) {
  SpeakerSynth a(0), b(0);
  std::vector<int16_t> outA, outB;
  uint64_t t = kPitHz / 10;
  a.renderUntil(t, outA);
  // A step at or after time t still alters samples up to kBlepHalfWidth before it, so that many
  // are held back until more time has passed. Handing them out early would make the output depend
  // on how often it is fetched.
  EXPECT_EQ(outA.size(), 4800u - kBlepHalfWidth);
  a.step(t, 1, outA);
  a.flush(2 * t, outA);
  b.step(t, 1, outB);
  b.flush(2 * t, outB);
  // The step at exactly t is the hardest case: `a` has already rendered up to it and `b` has not,
  // yet both must give the same samples.
  EXPECT_EQ(outA, outB);
}

TEST(Synth, ClockConversionsAreExact) {
  EXPECT_EQ(pitClockFromNs(1000000000ull), kPitHz);
  EXPECT_EQ(nsFromPitClock(kPitHz), 1000000000ull);
  EXPECT_EQ(sampleAtOrAfterClock(kPitHz), 48000u);
  // One clock past the second is sample 48000.04, which is rounded up to 48001.
  EXPECT_EQ(sampleAtOrAfterClock(kPitHz + 1), 48001u);
  // A day in nanoseconds times 1193181 is about 1.03e20, more than 64 bits can hold, so the
  // conversion cannot multiply first in plain 64-bit arithmetic.
  uint64_t hours = 3600ull * 24 * 1000000000ull;  // a day of machine time
  EXPECT_EQ(pitClockFromNs(hours), 3600ull * 24 * kPitHz);
  // Going to nanoseconds and back must return the same clock. Tick times rest on this: one clock
  // lost on each conversion would shift them.
  EXPECT_EQ(pitClockFromNs(nsFromPitClock(123456789)), 123456789u);
}

// ---- The device queue -------------------------------------------------------------------------

std::vector<int16_t> ramp(size_t n, int16_t from = 1) {
  // Neighbouring samples all differ, so a comparison with a ramp shows samples lost, repeated or
  // out of order, which a constant level would hide.
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(from + i);
  return v;
}

TEST(Queue, PlaysOnlyOnceACushionHasBuiltUp) {
  AudioQueue q(4096);
  std::vector<int16_t> out(256);
  auto in = ramp(200);
  q.push(in.data(), in.size());
  q.pull(out.data(), out.size());
  EXPECT_TRUE(silentSpan(out, 0, out.size()));
  // The silent pull must take nothing from the queue. The second pull then starts at value 1, so
  // waiting for the cushion delays the sound without losing its beginning.
  EXPECT_EQ(q.queued(), 200u);
  in = ramp(200, 201);
  q.push(in.data(), in.size());
  q.pull(out.data(), out.size());
  EXPECT_EQ(out, ramp(256));
}

TEST(Queue, AShortBlipIsStillHeard) {
  AudioQueue q(4096);
  std::vector<int16_t> sound(400, 0);
  // 48 samples are 1 ms. The blip has to come out at the same places, 100 to 147, with its level
  // unchanged and no fade applied to it.
  for (size_t i = 100; i < 148; ++i) sound[i] = 9000;  // 1 ms
  q.push(sound.data(), sound.size());
  std::vector<int16_t> out(256);
  q.pull(out.data(), out.size());
  EXPECT_EQ(std::vector<int16_t>(out.begin() + 100, out.begin() + 148),
            std::vector<int16_t>(48, 9000));
}

TEST(Queue, AShortfallFadesOutAndBuildsTheCushionAgain) {
  AudioQueue q(4096);
  std::vector<int16_t> in(400, 8000), out(512);
  q.push(in.data(), in.size());
  q.pull(out.data(), out.size());
  EXPECT_EQ(out[399], 8000);
  EXPECT_LT(out[400], 8000);
  EXPECT_GT(out[400], 0);
  EXPECT_LT(out[511], out[400]);
  // The device asks for 512 samples and 400 are there, so 112 are made up. They fall gradually
  // from the last level, because a sudden drop to 0 would click.
  EXPECT_EQ(q.paddedSamples(), 112u);
  q.push(in.data(), 100);
  q.pull(out.data(), 256);
  // After a shortfall the queue is back in its waiting state: 100 samples are below the cushion,
  // so they stay queued and the pull takes none of them.
  EXPECT_EQ(q.queued(), 100u) << "waits for the cushion again";
}

TEST(Queue, ADeviceSlowerThanTheMachineDropsTheExcess) {
  AudioQueue q(8192);
  std::vector<int16_t> out(256);
  // 263 against 256 leaves 7 samples over in each round, 14000 in 2000 rounds. Without dropping,
  // the queue would fill up and the sound would lag further and further behind.
  auto chunk = ramp(263);  // a little more each time than the device takes
  size_t maxQueued = 0;
  for (int i = 0; i < 2000; ++i) {
    q.push(chunk.data(), chunk.size());
    q.pull(out.data(), out.size());
    maxQueued = std::max(maxQueued, q.queued());
  }
  EXPECT_GT(q.droppedSamples(), 0u);
  EXPECT_LT(maxQueued, 1000u) << "the delay stays about 20 ms at most";
}

TEST(Queue, BurstsOfAFrameSettleWithoutFurtherDropsOrGaps) {
  AudioQueue q(8192);
  std::vector<int16_t> out(256);
  // 48000 / 70 is 685.7, rounded up to 686 samples.
  auto frame = ramp(686);  // one retrace at 70 Hz
  // The device takes 256 samples every 5.33 ms, the game renders a frame every 14.3 ms.
  double deviceTime = 0, frameTime = 0;
  uint64_t dropped = 0, padded = 0;
  size_t maxQueued = 0;
  for (int i = 0; i < 6000; ++i) {
    // The first 1000 rounds are for settling and may drop or pad. The counters noted here must not
    // change during the remaining 5000.
    if (i == 1000) {
      dropped = q.droppedSamples();
      padded = q.paddedSamples();
    }
    // Whichever side is due first acts, with both clocks counted in samples. They run at the same
    // rate on average, so any later drop or gap would come from the bursts and not from drift.
    if (frameTime <= deviceTime) {
      q.push(frame.data(), frame.size());
      frameTime += 686.0;
    } else {
      q.pull(out.data(), out.size());
      deviceTime += 256.0;
    }
    if (i > 1000) maxQueued = std::max(maxQueued, q.queued());
  }
  EXPECT_EQ(q.droppedSamples(), dropped);
  EXPECT_EQ(q.paddedSamples(), padded);
  EXPECT_LE(maxQueued, 686u + 256u + 128u) << "a frame, a device buffer and the slack";
}

TEST(Queue, AStallIsCaughtUpAtOnce) {
  AudioQueue q(8192);
  std::vector<int16_t> out(256);
  auto burst = ramp(4000);
  q.push(burst.data(), burst.size());
  q.pull(out.data(), out.size());
  // Without catching up, 4000 - 256 = 3744 samples would remain, 78 ms of delay. A single pull
  // must bring this below 1440, which is 30 ms.
  EXPECT_LT(q.queued(), 1440u);
  EXPECT_GT(q.droppedSamples(), 0u);
}

TEST(Queue, AFullQueueTakesOnlyWhatFits) {
  AudioQueue q(1024);
  auto in = ramp(1500);
  // push returns how many samples it took. Here 1024 of 1500 fit and the other 476 are left with
  // the caller, who must look at the result to notice.
  EXPECT_EQ(q.push(in.data(), in.size()), 1024u);
  EXPECT_EQ(q.queued(), 1024u);
}

}  // namespace
