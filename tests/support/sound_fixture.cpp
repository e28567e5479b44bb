// SPDX-License-Identifier: GPL-2.0-or-later
// Sound test runs and WAV readers.
#include "tests/support/sound_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/audio_output.h"
#include "host/host.h"
#include "io/effects.h"
#include "io/music.h"
#include "machine/audio_synth.h"
#include "machine/clock.h"
#include "machine/interrupts.h"
#include "machine/pit.h"
#include "tests/support/machine_fixture.h"

namespace {

// Runs the machine's sound in process and measures what it recorded. SoundRun resets the machine,
// timer and music state, starts audio output and, when asked, directs it to a temporary WAV file;
// finish stops the output and passes the file through readWav. The measuring functions then work
// on spans of the samples, with sampleIndex and musicTickTime turning machine times into places to
// look. Machine, music and host settings are global, so one run must end before the next begins.
constexpr uint64_t kSecond = 1000000000ull;

// Builds the value from the highest byte down, so bytes 34 12 read as 0x1234. There is no range
// check: the caller must know that at + bytes lies within b.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

void quietTimer() {}

// Numbers the recordings within one process; together with the process id in the name it keeps
// concurrent test processes and successive runs off each other's files.
int runCounter = 0;

}  // namespace

WavFile readWav(const std::string& path) {
  WavFile wav;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened gives an empty vector and ends here too. Past this point the
  // fixed header offsets, up to byte 43, can be read without further checks.
  if (b.size() < 44) {
    wav.problem = "shorter than a WAV header";
    return wav;
  }
  // Finding "data" at byte 36 means a 16-byte format chunk with nothing after it, so a WAV with
  // extra chunks before its data is refused.
  if (std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " ||
      std::string(b.begin() + 36, b.begin() + 40) != "data") {
    wav.problem = "not a canonical PCM WAV header";
    return wav;
  }
  wav.riffSize = le(b, 4, 4);
  wav.format = static_cast<uint16_t>(le(b, 20, 2));
  wav.channels = static_cast<uint16_t>(le(b, 22, 2));
  wav.sampleRate = le(b, 24, 4);
  wav.bitsPerSample = static_cast<uint16_t>(le(b, 34, 2));
  wav.dataSize = le(b, 40, 4);
  // The RIFF size leaves out its own first 8 bytes: 200 bytes of data make a 244-byte file with a
  // RIFF size of 236. On a mismatch the header fields stay filled in, but samples is empty and
  // valid stays false.
  if (wav.dataSize != b.size() - 44 || wav.riffSize != b.size() - 8) {
    wav.problem = "header sizes do not match the file";
    return wav;
  }
  for (size_t i = 44; i + 1 < b.size(); i += 2) {
    wav.samples.push_back(static_cast<int16_t>(le(b, i, 2)));
  }
  wav.valid = true;
  return wav;
}

SoundRun::SoundRun(bool record) {
  // Output left from an earlier run ends before the machine beneath it is reset.
  audioStop();
  resetMachineForTest();  // machine time 0, interrupts enabled, virtual clock
  pitReset();
  setInterruptVector(8, quietTimer);
  start_ = machineNow();
  musicOn = 0;
  tuneSelect = 0;
  noteIndex = 1;
  noteTicks = 0;
  noteVoice = 0;
  currentNote = 0;
  transpose = 0;
  soundValue = 0;
  effectsOn = 0;
  if (record) {
    wavPath_ = "/tmp/tcgame-sound-" + std::to_string(getpid()) + "-" +
               std::to_string(++runCounter) + ".wav";
    hostSettings.audio = "wav:" + wavPath_;
  } else {
    hostSettings.audio = "none";
  }
  audioStart();
}

SoundRun::~SoundRun() {
  // After finish the output is already stopped. Otherwise it has to stop here, before the file is
  // removed below.
  if (!finished_) audioStop();
  setInterruptVector(8, quietTimer);
  enableInterrupts();
  if (!wavPath_.empty()) std::remove(wavPath_.c_str());
}

// Output stops before the file is read, since readWav refuses a file whose header sizes disagree
// with its length. A run without a recording returns an empty WavFile: valid is false and problem
// is blank.
WavFile SoundRun::finish() {
  audioStop();
  finished_ = true;
  return wavPath_.empty() ? WavFile{} : readWav(wavPath_);
}

// Multiplies before dividing so the fraction of a second survives, then rounds down. The
// arithmetic is unsigned, so a time before start_ would wrap to a huge index.
size_t SoundRun::sampleIndex(uint64_t ns) const {
  return static_cast<size_t>((ns - start_) * kSampleRate / kSecond);
}

// Adds the k periods in timer clocks and converts to nanoseconds once, so rounding does not build
// up from tick to tick.
uint64_t SoundRun::musicTickTime(uint64_t k) const {
  return nsFromPitClock(pitClockFromNs(start_) + k * kMusicTimerDivisor);
}

// A sample below -2000 arms the counter and the next one above 2000 counts, so -3000, 500, -100,
// 3000 is one crossing. A span that starts high counts nothing until it has been low.
size_t risingCrossings(const std::vector<int16_t>& s, size_t begin, size_t end) {
  size_t count = 0;
  bool low = false;
  for (size_t i = begin; i < end && i < s.size(); ++i) {
    if (s[i] < -2000) low = true;
    if (low && s[i] > 2000) {
      ++count;
      low = false;
    }
  }
  return count;
}

double toneFrequency(const std::vector<int16_t>& s, size_t begin, size_t end) {
  std::vector<double> crossings;
  bool low = false;
  // Starts one past begin because each step also reads s[i - 1], which must stay inside the span.
  for (size_t i = begin + 1; i < end && i < s.size(); ++i) {
    if (s[i] < -2000) low = true;
    if (low && s[i - 1] < 0 && s[i] >= 0) {
      // Places the zero on the line between the two samples: -100 followed by 300 gives i - 1 +
      // 0.25. The divisor cannot be 0, as the first is negative and the second is not.
      crossings.push_back(static_cast<double>(i - 1) +
                          static_cast<double>(s[i - 1]) / (s[i - 1] - s[i]));
      low = false;
    }
  }
  if (crossings.size() < 3) return 0;
  return (crossings.size() - 1) * static_cast<double>(kSampleRate) /
         (crossings.back() - crossings.front());
}

// An empty span, or one that starts past the end of s, also counts as silent.
bool silentSpan(const std::vector<int16_t>& s, size_t begin, size_t end) {
  for (size_t i = begin; i < end && i < s.size(); ++i) {
    if (s[i] != 0) return false;
  }
  return true;
}

// The window length comes from end - begin, so the span should lie within s and hold at least two
// samples. The window halves the average weight, so a full-scale sine at f sums to about n / 4,
// and dividing by that gives about 1.
double toneMagnitude(const std::vector<int16_t>& s, size_t begin, size_t end, double f) {
  const double pi = std::acos(-1.0);
  double w = 2 * pi * f / kSampleRate;
  double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  size_t n = 0;
  for (size_t i = begin; i < end && i < s.size(); ++i, ++n) {
    // A Hann window keeps the leakage of the strong components away from the weak ones.
    double hann = 0.5 - 0.5 * std::cos(2 * pi * static_cast<double>(n) / (end - begin - 1));
    double s0 = s[i] / 32768.0 * hann + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Rounding can push a power near 0 slightly below it, hence the clamp before the square root.
  double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return std::sqrt(std::max(power, 0.0)) / (n / 4.0);
}

// The inner division is between integers and drops the remainder as the timer's divisor must: 1000
// gives divisor 1193 and so about 1000.15 Hz. A request of 0 would divide by zero.
double speakerFrequency(uint16_t requested) {
  return 1193181.0 / (1193181u / requested);
}

namespace {

// Where samples cross `threshold` between index i - 1 and i, interpolated.
double crossing(const std::vector<int16_t>& s, size_t i, double threshold) {
  const double a = s[i - 1] - threshold, b = s[i] - threshold;
  return b == a ? static_cast<double>(i) : static_cast<double>(i - 1) + a / (a - b);
}

}  // namespace

std::vector<SpeakerStep> speakerSteps(const std::vector<int16_t>& s) {
  // A sample beyond half the amplitude is at a level; a level of 0 holds once the samples stay
  // near 0 for longer than a band-limited step reaches (kBlepHalfWidth samples either side).
  constexpr double kHalf = kSpeakerAmplitude / 2.0;
  constexpr size_t kQuiet = static_cast<size_t>(kBlepHalfWidth) + 8;
  std::vector<SpeakerStep> steps;
  int level = 0;
  size_t leftLevelAt = 0;  // first sample below half the amplitude since the level was reached
  for (size_t i = 1; i < s.size(); ++i) {
    const int zone = s[i] > kHalf ? 1 : (s[i] < -kHalf ? -1 : 0);
    if (zone != 0 && zone != level) {
      // Out of silence the step is centred at half the amplitude; a swing between the two levels
      // is centred at 0.
      const double threshold = level == 0 ? zone * kHalf : 0.0;
      size_t j = i;  // back to where the samples crossed the threshold
      while (j > 1 && (s[j - 1] - threshold) * zone > 0) --j;
      steps.push_back({crossing(s, j, threshold), zone});
      level = zone;
      leftLevelAt = 0;
    } else if (zone == 0 && level != 0) {
      // 0 can mark "still at the level" because i starts at 1. A swing passes through the middle
      // zone too, but reaches the other level before kQuiet samples have gone by.
      if (leftLevelAt == 0) leftLevelAt = i;
      bool quiet = i - leftLevelAt >= kQuiet;
      // The latest samples must also be under a quarter of the amplitude; the min keeps k at 1 or
      // more near the start.
      for (size_t k = i + 1 - std::min<size_t>(i, kBlepHalfWidth / 2); quiet && k <= i; ++k)
        quiet = std::abs(s[k]) < kSpeakerAmplitude / 4;
      if (quiet) {
        // The step is dated to where the samples left the level, not to where the silence was
        // confirmed.
        steps.push_back({crossing(s, leftLevelAt, level * kHalf), 0});
        level = 0;
        leftLevelAt = 0;
      }
    } else {
      leftLevelAt = 0;
    }
  }
  return steps;
}

// Converts to double first, so the fraction of a sample is kept for comparison with
// SpeakerStep::at.
double samplePosition(uint64_t ns) { return static_cast<double>(ns) * kSampleRate / kSecond; }
