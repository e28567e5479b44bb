// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing the audio output from TCGAME_AUDIO, and the WAV file writer.
#include "host/audio_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/settings.h"
#include "machine/audio_synth.h"
#include "machine/console.h"
#include "machine/machine_events.h"
#include "machine/pit.h"

namespace {

// Machine samples reach AudioFrontEnd through samplesReady and go on to the one open output, here
// a WAV writer or the sound device. audioStart opens the output before it subscribes and turns the
// speaker samples on; audioStop undoes this in reverse, so nothing is delivered without an output
// behind it. A WAV file begins with a header of zero sizes, grows block by block, and has its
// header rewritten at close.
constexpr uint32_t kWavHeaderBytes = 44;
// RIFF sizes are 32 bits: the data stops growing a little before 4 GiB (about 12 hours).
constexpr uint64_t kWavMaxDataBytes = 0xFFFFFFFFull - kWavHeaderBytes;

// Writes the low byte first whatever the host's byte order: 48000 (0xBB80) in four bytes becomes
// 80 BB 00 00.
void putLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

class WavOutput : public AudioOutput {
 public:
  WavOutput(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  ~WavOutput() override { close(); }

  void write(const int16_t* samples, size_t count) override {
    // After one failure later samples are dropped, so the failure is reported once.
    if (file_ == nullptr || failed_) return;
    uint8_t bytes[2 * 1024];
    while (count > 0) {
      size_t n = count < 1024 ? count : 1024;
      // Checked before each block goes out, so dataBytes_ always fits the header's 32-bit field,
      // and so does 36 more for the RIFF size.
      if (dataBytes_ + 2 * n > kWavMaxDataBytes) {
        fail("the file has reached the largest size a WAV file can hold");
        return;
      }
      for (size_t i = 0; i < n; ++i) putLe(bytes + 2 * i, static_cast<uint16_t>(samples[i]), 2);
      if (std::fwrite(bytes, 2, n, file_) != n) {
        fail(std::strerror(errno));
        return;
      }
      // Only whole blocks count; bytes of a block cut short stay outside the size in the header.
      dataBytes_ += 2 * n;
      samples += n;
      count -= n;
    }
  }

  // Safe to call twice: audioStop closes the output, then the destructor calls this again and
  // finds file_ null.
  void close() override {
    if (file_ == nullptr) return;
    uint8_t header[kWavHeaderBytes];
    fillHeader(header, static_cast<uint32_t>(dataBytes_));
    bool ok = std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof header, file_) == sizeof header;
    // fclose stands first in the condition so that the file is closed even when rewriting the
    // header failed.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok && !failed_) reportOutputFailure("tcgame: could not finish the WAV file " + path_);
  }

  static void fillHeader(uint8_t* h, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the data, so 96000 bytes
    // (one second) give 96036.
    putLe(h + 4, 36 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLe(h + 16, 16, 4);                // fmt chunk size
    putLe(h + 20, 1, 2);                 // PCM
    putLe(h + 22, 1, 2);                 // mono
    putLe(h + 24, kSampleRate, 4);
    putLe(h + 28, kSampleRate * 2, 4);   // bytes per second
    putLe(h + 32, 2, 2);                 // bytes per frame
    putLe(h + 34, 16, 2);                // bits per sample
    std::memcpy(h + 36, "data", 4);
    putLe(h + 40, dataBytes, 4);
  }

 private:
  void fail(const std::string& why) {
    failed_ = true;
    reportOutputFailure("tcgame: WAV file " + path_ + ": " + why + "; the rest of the run is not recorded");
  }

  std::FILE* file_;
  std::string path_;
  uint64_t dataBytes_ = 0;
  bool failed_ = false;
};

// Hands the machine's samples to the output.
class AudioFrontEnd : public MachineFrontEnd {
 public:
  void samplesReady(const int16_t* samples, size_t count) override {
    if (!output) return;
    if (!silent) return output->write(samples, count);
    // As many zeros as there were samples, so the output keeps its length in time.
    quiet.assign(count, 0);
    output->write(quiet.data(), count);
  }
  std::unique_ptr<AudioOutput> output;
  bool silent = false;
  std::vector<int16_t> quiet;
};

AudioFrontEnd audioFrontEnd;

}  // namespace

void audioSetSilent(bool silent) { audioFrontEnd.silent = silent; }

void audioStart() {
  audioStop();
  static bool stopAtExit = false;
  // Registered once however often audio restarts; audioStop does nothing when no output is open.
  if (!stopAtExit) {
    // A run that ends without hostExit still gets a WAV file with the right sizes.
    std::atexit(audioStop);
    stopAtExit = true;
  }
  audioFrontEnd.output = openAudioOutput(hostSettings.audio, hostSettings.virtualClock);
  if (!audioFrontEnd.output) return;
  machineSubscribe(&audioFrontEnd);
  speakerSamplesStart();
}

void audioStop() {
  if (!audioFrontEnd.output) return;
  // Must come before unsubscribing, or these samples would not reach the output.
  speakerSamplesStop();  // the last samples, up to now
  machineUnsubscribe(&audioFrontEnd);
  audioFrontEnd.output->close();
  audioFrontEnd.output.reset();
}

std::unique_ptr<AudioOutput> openWavOutput(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write the WAV file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  uint8_t header[kWavHeaderBytes];
  WavOutput::fillHeader(header, 0);  // sizes are put right at close
  // Takes up the first 44 bytes, so that samples follow it and close can overwrite it in place.
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) {
    error = "cannot write the WAV file " + path + ": " + std::strerror(errno);
    std::fclose(file);
    return nullptr;
  }
  return std::make_unique<WavOutput>(file, path);
}

std::unique_ptr<AudioOutput> openAudioOutput(const std::string& setting, bool virtualClock) {
  std::string error;
  std::unique_ptr<AudioOutput> output;
  if (setting == "none") return nullptr;
  if (setting == "device") {
    if (virtualClock) {
      error = "the virtual clock runs faster than real time, so the audio device is not used "
              "(TCGAME_AUDIO=wav:FILE records the sound)";
    } else {
      output = openDeviceOutput({hostSettings.volume, hostSettings.audioDevice, hostSettings.latencyMs}, error);
    }
  } else if (setting.rfind("wav:", 0) == 0 && setting.size() > 4) {
    output = openWavOutput(setting.substr(4), error);
  } else {
    error = "TCGAME_AUDIO must be device, none or wav:FILE, not \"" + setting + "\"";
  }
  if (output == nullptr) {
    // A WAV file asked for and not made is an output of the run that failed: exit code 1.
    const std::string line = "tcgame: " + error + "; running without sound";
    // A bare "wav:" fails the length test above and gets the bad-setting message, but still counts
    // as a failed output here.
    if (setting.rfind("wav:", 0) == 0) reportOutputFailure(line);
    else printErrorLine(line);
  }
  return output;
}
