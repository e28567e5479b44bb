// SPDX-License-Identifier: GPL-2.0-or-later
// Band-limited speaker synthesis: each level step adds the difference between a windowed-sinc
// integral and an ideal step to the samples around it (a BLEP), so the output is the ideal signal
// low-pass filtered just below half the sample rate, computed without oversampling.
#include "machine/audio_synth.h"

#include <algorithm>
#include <cmath>

namespace {

using Wide = unsigned __int128;

constexpr int kPhases = 256;  // table points per sample
constexpr int kTableSize = 2 * kBlepHalfWidth * kPhases + 1;
constexpr double kCutoff = 0.43;  // of the sample rate: 20.6 kHz, stop band from about 24 kHz

// The integral of a Blackman-Harris windowed sinc from -kBlepHalfWidth to x, at x = -W + i/kPhases,
// normalised to end at exactly 1.
const std::vector<double>& integratedKernel() {
  static const std::vector<double> table = [] {
    const double pi = std::acos(-1.0);
    auto kernel = [&](double x) {
      double u = x / kBlepHalfWidth;  // -1..1
      double window = 0.35875 + 0.48829 * std::cos(pi * u) + 0.14128 * std::cos(2 * pi * u) +
                      0.01168 * std::cos(3 * pi * u);
      double arg = 2 * kCutoff * x;
      double sinc = arg == 0 ? 1.0 : std::sin(pi * arg) / (pi * arg);
      return window * sinc;
    };
    std::vector<double> t(kTableSize + 1);
    double sum = 0;
    double previous = kernel(-kBlepHalfWidth);
    t[0] = 0;
    for (int i = 1; i < kTableSize; ++i) {
      double value = kernel(-kBlepHalfWidth + static_cast<double>(i) / kPhases);
      sum += (previous + value) * 0.5;
      previous = value;
      t[i] = sum;
    }
    for (double& v : t) v /= sum;
    t[kTableSize] = 1.0;  // guard for interpolation at the very end
    return t;
  }();
  return table;
}

// Interpolated integral at x in [-W, W].
double integralAt(double x) {
  const std::vector<double>& t = integratedKernel();
  double u = (x + kBlepHalfWidth) * kPhases;
  if (u <= 0) return 0.0;
  if (u >= kTableSize - 1) return 1.0;
  int i = static_cast<int>(u);
  double f = u - i;
  return t[i] + f * (t[i + 1] - t[i]);
}

// Sample position of a timer clock: whole samples and the fraction of one.
void samplePosition(uint64_t clock, uint64_t& whole, double& fraction) {
  Wide scaled = static_cast<Wide>(clock) * kSampleRate;
  whole = static_cast<uint64_t>(scaled / kPitHz);
  fraction = static_cast<double>(static_cast<uint64_t>(scaled % kPitHz)) / kPitHz;
}

}  // namespace

uint64_t pitClockFromNs(uint64_t ns) {
  return static_cast<uint64_t>(static_cast<Wide>(ns) * kPitHz / 1000000000u);
}

uint64_t nsFromPitClock(uint64_t clock) {
  return static_cast<uint64_t>((static_cast<Wide>(clock) * 1000000000u + kPitHz - 1) / kPitHz);
}

uint64_t sampleAtOrAfterClock(uint64_t clock) {
  return static_cast<uint64_t>((static_cast<Wide>(clock) * kSampleRate + kPitHz - 1) / kPitHz);
}

SpeakerSynth::SpeakerSynth(uint64_t startClock) : next_(sampleAtOrAfterClock(startClock)) {
  integratedKernel();  // build the table now rather than at the first step
}

void SpeakerSynth::step(uint64_t clock, int level, std::vector<int16_t>& out) {
  if (level == current_) return;
  double delta = level - current_;
  current_ = level;
  uint64_t whole;
  double fraction;
  samplePosition(clock, whole, fraction);
  // Samples up to whole - W lie outside this step's reach: hand them out first, which also keeps
  // every sample the step touches inside the ring.
  finalizeThrough(static_cast<int64_t>(whole) - kBlepHalfWidth, out);
  for (int j = -kBlepHalfWidth + 1; j <= kBlepHalfWidth; ++j) {
    int64_t n = static_cast<int64_t>(whole) + j;
    if (n < static_cast<int64_t>(next_)) continue;
    double x = j - fraction;
    double ideal = x >= 0 ? 1.0 : 0.0;
    residual_[n % kRing] += delta * (integralAt(x) - ideal);
  }
  uint64_t first = whole + (fraction > 0 ? 1 : 0);  // first sample at or after the step
  if (first < next_) {
    level_ += delta;  // only after flush: the step comes too late to be placed
  } else {
    levelDelta_[first % kRing] += delta;
  }
}

void SpeakerSynth::renderUntil(uint64_t clock, std::vector<int16_t>& out) {
  uint64_t whole;
  double fraction;
  samplePosition(clock, whole, fraction);
  finalizeThrough(static_cast<int64_t>(whole) - kBlepHalfWidth, out);
}

void SpeakerSynth::flush(uint64_t clock, std::vector<int16_t>& out) {
  finalizeThrough(static_cast<int64_t>(sampleAtOrAfterClock(clock)) - 1, out);
}

void SpeakerSynth::finalizeThrough(int64_t last, std::vector<int16_t>& out) {
  for (int64_t n = static_cast<int64_t>(next_); n <= last; ++n) {
    size_t i = static_cast<size_t>(n) % kRing;
    level_ += levelDelta_[i];
    double value = (level_ + residual_[i]) * kSpeakerAmplitude;
    levelDelta_[i] = 0;
    residual_[i] = 0;
    out.push_back(static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
    next_ = static_cast<uint64_t>(n) + 1;
  }
}
