// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's sound as samples: a level of -1, 0 or +1 that changes at exact moments on the
// interval timer's clock (1193181 Hz) becomes 48000 Hz mono 16-bit samples. Every step is drawn
// with a band-limited step (a windowed-sinc BLEP), so a square wave of any pitch has no aliasing
// whistle. A sample is final once no later step can reach it, kBlepHalfWidth samples after the
// last known moment. Also the exact conversions between machine nanoseconds, timer clocks and
// sample positions that the timer and the audio share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kPitHz = 1193181;
constexpr uint32_t kSampleRate = 48000;
constexpr int kBlepHalfWidth = 32;  // samples either side of a step that it touches
constexpr int kSpeakerAmplitude = 10000;

// Timer clock at or before machine time ns, and machine time of a timer clock (rounded up).
uint64_t pitClockFromNs(uint64_t ns);
uint64_t nsFromPitClock(uint64_t clock);
// The first sample (n at n / 48000 s) at or after a timer clock.
uint64_t sampleAtOrAfterClock(uint64_t clock);

class SpeakerSynth {
 public:
  // Samples start with the first one at or after startClock; the level starts at 0.
  explicit SpeakerSynth(uint64_t startClock);

  // The level becomes `level` at `clock`; samples the step can no longer reach go to out.
  // Clocks must not go backwards.
  void step(uint64_t clock, int level, std::vector<int16_t>& out);
  // Appends to out every sample that no step at `clock` or later can change any more.
  void renderUntil(uint64_t clock, std::vector<int16_t>& out);
  // Appends every sample before `clock` as if the level never changed again.
  void flush(uint64_t clock, std::vector<int16_t>& out);

  uint64_t nextSample() const { return next_; }

 private:
  static constexpr size_t kRing = 128;  // > 2 * kBlepHalfWidth + 2, a power of two
  void finalizeThrough(int64_t last, std::vector<int16_t>& out);

  uint64_t next_;  // first sample not yet handed out
  double level_ = 0;  // naive level of the samples handed out so far
  int current_ = 0;   // level after the last step
  double residual_[kRing] = {};  // band-limiting corrections of pending samples
  double levelDelta_[kRing] = {};  // naive level changes at pending samples
};
