// The host process around the machine: settings from the environment (TCGAME_*), the window or
// headless output, console lines, the command line, shutdown, and the run's side channels
// (trace, key recording). Nothing here is part of the game's own logic.
#pragma once
#include <cstdint>
#include <string>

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

// Reads the environment into hostSettings and starts the machine (window, audio, scripts).
// Returns false after printing a clear message when a setting or key script cannot be used.
bool hostStart(int argc, char** argv);
// Ends the process with the exit code, closing window, audio, WAV, trace and record cleanly; an
// exit code 0 becomes 1 when an output of the run (trace, record, capture, WAV) was not written.
[[noreturn]] void hostExit(int code);
// An output of the run could not be written: prints the line, and the run ends with exit code 1.
void hostReportOutputFailure(const std::string& line);
// What the host calls when the run must end from outside (window closed, SIGINT/SIGTERM,
// TCGAME_STOP_AT): the game's orderly shutdown (handlers removed, text mode, "best" written, exit 0).
void hostSetShutdownHandler(void (*handler)());

// The command line exactly as typed, without the program name.
int hostArgumentCount();
std::string hostArgument(int index);  // 1-based

// A line of text on standard output / on standard error.
void hostConsoleLine(const std::string& text);
void hostErrorLine(const std::string& text);

// Side channels of headless runs; each does nothing when its setting is empty.
bool hostTraceEnabled();
void hostTraceLine(const std::string& line);
void hostRecordKeyBits(uint8_t keys);

// Host side: the machine as at power-on (text mode, BIOS vectors, interrupts enabled, time 0,
// no key script, capture, trace or record); hostStart begins with it, and tests use it.
void hostResetMachine();
