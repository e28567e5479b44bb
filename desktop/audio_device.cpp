// SPDX-License-Identifier: GPL-2.0-or-later
// The audio device through SDL: 48000 Hz mono 16-bit, fed from an AudioQueue that the game
// thread fills as machine time advances. The settings file picks the device, the delay (20 ms:
// a device buffer of 256 samples, 5.3 ms, and the queue's cushion) and the loudness.
#include <SDL.h>
#include <dlfcn.h>

#include <memory>
#include <vector>

#include "desktop/audio_device.h"
#include "desktop/audio_queue.h"
#include "machine/audio_synth.h"
#include "machine/console.h"

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// SDL opens ALSA itself, whose library prints its own lines on stderr for every device it cannot
// find; the run says in one line of its own that it has no sound. The library is the one SDL
// loads (a process loads it once), so a handler set here is the one SDL's calls meet.
void quietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (alsa == nullptr) alsa = dlopen("libasound.so.2", RTLD_NOW);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  const auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(ignoreAlsaMessage);
}

// The device buffer for a delay: 256 samples at 20 ms, as a power of two.
Uint16 deviceBufferSamples(int latencyMs) {
  const int wanted = 256 * latencyMs / 20;
  Uint16 samples = 64;
  while (samples < 4096 && samples * 3 / 2 < wanted) samples = static_cast<Uint16>(samples * 2);
  return samples;
}

// Volume 0..100 as a gain out of 10000: its square, so that the steps sound even (50 is about
// a quarter of the amplitude, -12 dB).
int gainOf(int volume) { return volume * volume; }

std::string deviceList() {
  std::string names;
  for (int i = 0; i < SDL_GetNumAudioDevices(0); ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
  return names.empty() ? "none by name" : names;
}

class DeviceOutput : public AudioOutput {
 public:
  explicit DeviceOutput(const AudioDeviceOptions& options)
      : options_(options),
        queue_(AudioQueue::capacityFor(AudioQueue::policyForLatency(options.latencyMs)),
               AudioQueue::policyForLatency(options.latencyMs)),
        gain_(gainOf(options.volume)) {}
  ~DeviceOutput() override { close(); }

  bool open(std::string& error) {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("no audio device (") + SDL_GetError() + ")";
      return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = deviceBufferSamples(options_.latencyMs);
    want.callback = &DeviceOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants behind this format.
    const std::string& name = options_.device;
    if (!name.empty()) {
      device_ = SDL_OpenAudioDevice(name.c_str(), 0, &want, &have, 0);
      if (device_ == 0)
        printErrorLine("tcgame: the audio device \"" + name + "\" cannot be opened (" + SDL_GetError() +
                      "; SDL lists " + deviceList() + "); the default device plays");
    }
    if (device_ == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      error = std::string("no audio device (") + SDL_GetError() + ")";
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void write(const int16_t* samples, size_t count) override {
    // When the device has stopped taking samples the queue fills up; what does not fit is
    // dropped rather than held, so the game thread never waits for the device.
    if (gain_ == 10000) {
      queue_.push(samples, count);
      return;
    }
    scaled_.resize(count);
    for (size_t i = 0; i < count; ++i) scaled_[i] = static_cast<int16_t>(samples[i] * gain_ / 10000);
    queue_.push(scaled_.data(), count);
  }

  void close() override {
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
    if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
  }

 private:
  static void callback(void* self, Uint8* stream, int bytes) {
    static_cast<DeviceOutput*>(self)->queue_.pull(reinterpret_cast<int16_t*>(stream),
                                                  static_cast<size_t>(bytes) / 2);
  }

  const AudioDeviceOptions options_;
  AudioQueue queue_;
  const int gain_;                // out of 10000
  std::vector<int16_t> scaled_;   // the samples at that gain
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> openDeviceOutput(const AudioDeviceOptions& options, std::string& error) {
  auto output = std::make_unique<DeviceOutput>(options);
  if (!output->open(error)) return nullptr;
  return output;
}
