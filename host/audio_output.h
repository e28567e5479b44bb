// SPDX-License-Identifier: GPL-2.0-or-later
// The audio front-end: where the speaker's samples go (TCGAME_AUDIO): nowhere, a WAV file (16-bit
// PCM mono 48000 Hz, sizes written at close) or the sound device (desktop/audio_device.h).
// It listens to the machine's samplesReady while it runs.
#pragma once
#include <memory>
#include <string>

#include "desktop/audio_device.h"

// The output the setting names ("device", "none", "wav:FILE"), or nullptr for "none" and for an
// output that cannot be used; in that case the run goes on silently and says why on stderr
// (audioStart opens the output once a run, so that is said once).
// With a virtual clock machine time runs faster than real time, so "device" stays silent too.
std::unique_ptr<AudioOutput> openAudioOutput(const std::string& setting, bool virtualClock);

// Starts the output that hostSettings.audio names and turns the speaker signal on for it; on a
// bad setting or without a device says so once on stderr and the run goes on silently.
// audioStop finishes the output (a WAV file gets its sizes) and turns the signal off.
void audioStart();
void audioStop();
// While silent the output gets silence in place of the speaker's samples (rewinding time).
void audioSetSilent(bool silent);

// The WAV file; nullptr with `error` set when it cannot be opened.
std::unique_ptr<AudioOutput> openWavOutput(const std::string& path, std::string& error);
