// SPDX-License-Identifier: GPL-2.0-or-later
// In-process sound runs: a fresh machine (time 0) with the interval timer, speaker and music state
// at their start, optionally recorded
// to a WAV file through TCGAME_AUDIO=wav:FILE, and readers for what a recording holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WavFile {
  bool valid = false;
  std::string problem;  // why it is not valid
  uint16_t format = 0, channels = 0, bitsPerSample = 0;
  uint32_t sampleRate = 0, riffSize = 0, dataSize = 0;
  std::vector<int16_t> samples;
};
WavFile readWav(const std::string& path);

class SoundRun {
 public:
  // Resets the machine to time 0 and the timer, speaker, interrupt 8 and the music and effect
  // state to a known start, and starts the WAV recording when asked.
  explicit SoundRun(bool record);
  ~SoundRun();

  // Ends the recording (if any) and reads it back.
  WavFile finish();

  uint64_t start() const { return start_; }
  // Index in the recording of the sample at machine time ns (ns at or after start()).
  size_t sampleIndex(uint64_t ns) const;
  // Machine time of channel 0 tick k (k >= 1) once setMusicTimerRate ran at start().
  uint64_t musicTickTime(uint64_t k) const;
  const std::string& wavPath() const { return wavPath_; }

 private:
  uint64_t start_ = 0;
  std::string wavPath_;
  bool finished_ = false;
};

// Frequency of a square wave in samples[begin, end) from its rising zero crossings (with a little
// hysteresis, positions interpolated between samples); 0 when there are fewer than three.
double toneFrequency(const std::vector<int16_t>& samples, size_t begin, size_t end);
// Number of rising zero crossings in samples[begin, end).
size_t risingCrossings(const std::vector<int16_t>& samples, size_t begin, size_t end);
// True when every sample in [begin, end) is 0.
bool silentSpan(const std::vector<int16_t>& samples, size_t begin, size_t end);
// Magnitude of the frequency f (Hz) in samples[begin, end), relative to full scale (Goertzel).
double toneMagnitude(const std::vector<int16_t>& samples, size_t begin, size_t end, double f);
// A step of the speaker's level in a recording: where the band-limited step is centred (a
// fractional sample index: the zero crossing of a swing between the two levels, or the half-way
// point of a step into or out of silence) and the level after it: -1, +1, or 0 (silence).
struct SpeakerStep {
  double at;
  int level;
};
// Every step of a recording of the speaker (levels kSpeakerAmplitude, -kSpeakerAmplitude and 0;
// tones below about 10 kHz, whose half periods are a few samples at least).
std::vector<SpeakerStep> speakerSteps(const std::vector<int16_t>& samples);
// Sample position of machine time ns in a recording that started at machine time 0.
double samplePosition(uint64_t ns);
// The square wave frequency the speaker gives for a requested frequency: 1193181 / divisor.
double speakerFrequency(uint16_t requested);
