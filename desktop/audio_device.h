// SPDX-License-Identifier: GPL-2.0-or-later
// The sound device: where a run's speaker samples go to be heard. The desktop's is SDL's audio
// device (desktop/audio_device.cpp); the browser build puts the page's AudioWorklet behind the
// same interface (web/web_audio.cpp). host/audio_output.h chooses among the outputs of a run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Somewhere the speaker's samples (48000 Hz mono 16-bit) go, in order.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void write(const int16_t* samples, size_t count) = 0;
  virtual void close() = 0;
};

// The player's choices for the device (the settings file's [sound]).
struct AudioDeviceOptions {
  int volume = 100;       // the speaker's loudness, 0..100
  std::string device;     // the device's name as SDL lists it (empty: the default one)
  int latencyMs = 20;     // the buffer's target fill
};

// The sound device; nullptr with `error` set when it cannot be opened.
std::unique_ptr<AudioOutput> openDeviceOutput(const AudioDeviceOptions& options, std::string& error);
