// The audio device through SDL: 48000 Hz mono 16-bit, a device buffer of 256 samples (5.3 ms),
// fed from an AudioQueue that the game thread fills as machine time advances.
#include <SDL.h>

#include <memory>

#include "host/audio_output.h"
#include "host/audio_queue.h"
#include "host/audio_synth.h"

namespace {

constexpr int kDeviceBufferSamples = 256;

class DeviceOutput : public AudioOutput {
 public:
  ~DeviceOutput() override { close(); }

  bool open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("no audio device (") + SDL_GetError() + ")";
      return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceBufferSamples;
    want.callback = &DeviceOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants behind this format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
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
    queue_.push(samples, count);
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

  AudioQueue queue_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> openDeviceOutput(std::string& error) {
  auto output = std::make_unique<DeviceOutput>();
  if (!output->open(error)) return nullptr;
  return output;
}
