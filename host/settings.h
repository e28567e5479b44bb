// SPDX-License-Identifier: GPL-2.0-or-later
// The host settings (TCGAME_*) and reading them from the environment into HostSettings, with a
// clear message naming the variable for every value that cannot be used. The values are read by
// the host process and by the front-ends it starts; the machine core gets what it needs through
// machine/machine_config.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HostSettings {
  bool headless = false;          // TCGAME_VIDEO=none
  bool virtualClock = false;      // TCGAME_CLOCK (default: virtual when headless)
  uint32_t hz = 70;               // TCGAME_HZ
  bool egaAdapter = false;        // TCGAME_ADAPTER=ega
  std::string audio = "device";   // TCGAME_AUDIO: device, none, wav:FILE
  std::string keysFile;           // TCGAME_KEYS
  std::string traceFile;          // TCGAME_TRACE
  std::string captureDir;         // TCGAME_CAPTURE
  std::string captureAt;          // TCGAME_CAPTURE_AT (comma list; empty = every retrace)
  int64_t stopAt = -1;            // TCGAME_STOP_AT
  std::string recordFile;         // TCGAME_RECORD
  std::string stateFile;          // TCGAME_STATE: the save state the run starts from
  bool builtinData = true;        // TCGAME_BUILTIN
  int scale = 3;                  // TCGAME_SCALE
  bool fullscreen = false;        // TCGAME_FULLSCREEN
  std::string filter = "sharp";   // TCGAME_FILTER: sharp, nearest, smooth
  std::string aspect = "4:3";     // TCGAME_ASPECT: 4:3, square
  bool vsync = true;              // TCGAME_VSYNC: 1, 0
  std::string configFile;         // TCGAME_CONFIG: FILE, none (empty: the default place)
  int volume = 100;               // the speaker's loudness, 0..100
  std::string audioDevice;        // SDL's name of the audio device (empty: the default one)
  int latencyMs = 20;             // the audio buffer's target fill
};

extern HostSettings hostSettings;

// lookup returns a variable's value or nullptr when unset; an empty value counts as unset.
using EnvironmentLookup = const char* (*)(const char* name);

// Fills settings from the environment; false when a value is invalid (errors says which).
bool readHostSettings(EnvironmentLookup lookup, HostSettings& settings, std::vector<std::string>& errors);
// The same over `base` instead of the defaults: what a variable leaves unset keeps base's value
// (the settings file's, under the environment).
bool readHostSettingsOver(EnvironmentLookup lookup, const HostSettings& base, HostSettings& settings,
                          std::vector<std::string>& errors);
// TCGAME_CAPTURE_AT: a comma list of retrace numbers; false when it is not one.
bool parseRetraceList(const std::string& text, std::vector<uint64_t>& retraces);
