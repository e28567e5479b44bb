// SPDX-License-Identifier: GPL-2.0-or-later
// The browser build's audio device: the speaker's samples go to the page in small batches, and the
// page's AudioWorklet (web/speaker-worklet.js) plays them from its own queue. Until the player's
// first key or click lets the page start its audio, the page drops them.
#include <emscripten.h>

#include <memory>

#include "desktop/audio_device.h"

namespace {

// About 2.7 ms of sound a batch: short enough for the latency, long enough to keep the page's
// messages few.
constexpr size_t kBatchSamples = 128;

EM_JS(int, webAudioOpen, (), { return Module.tcgamePage && Module.tcgamePage.audioOpen() ? 1 : 0; });
EM_JS(void, webAudioPush, (const int16_t* samples, int count), {
  Module.tcgamePage.audioPush(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, webAudioClose, (), { Module.tcgamePage.audioClose(); });

class PageOutput : public AudioOutput {
 public:
  ~PageOutput() override { close(); }

  void write(const int16_t* samples, size_t count) override {
    while (count > 0) {
      const size_t n = count < kBatchSamples - filled_ ? count : kBatchSamples - filled_;
      for (size_t i = 0; i < n; ++i) batch_[filled_ + i] = samples[i];
      filled_ += n;
      samples += n;
      count -= n;
      if (filled_ == kBatchSamples) {
        webAudioPush(batch_, static_cast<int>(filled_));
        filled_ = 0;
      }
    }
  }

  void close() override {
    if (!open_) return;
    open_ = false;
    webAudioClose();
  }

 private:
  int16_t batch_[kBatchSamples];
  size_t filled_ = 0;
  bool open_ = true;
};

}  // namespace

std::unique_ptr<AudioOutput> openDeviceOutput(const AudioDeviceOptions& /*options*/, std::string& error) {
  if (webAudioOpen() == 0) {
    error = "this browser offers no Web Audio";
    return nullptr;
  }
  return std::make_unique<PageOutput>();
}
