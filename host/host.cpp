// SPDX-License-Identifier: GPL-2.0-or-later
// The host process: settings, start of the machine and its side channels, console, exit.
#include "host/host.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "desktop/bindings.h"
#include "desktop/icon.h"
#include "desktop/window.h"
#include "dos/services.h"
#include "host/audio_output.h"
#include "host/config.h"
#include "host/files.h"
#include "host/key_script.h"
#include "host/outputs.h"
#include "host/save_states.h"
#include "host/session.h"
#include "host/settings.h"
#include "machine/bios.h"
#include "machine/clock.h"
#include "machine/interrupts.h"
#include "machine/keyboard_controller.h"
#include "machine/machine_config.h"
#include "machine/machine_events.h"
#include "machine/pit.h"
#include "machine/vga.h"

namespace {

int argCount;
char** args;
FILE* traceFile;
FILE* recordFile;
bool traceFailed, recordFailed;
bool shuttingDown;
void (*shutdownHandler)();

// The end of a run asked for from outside (window closed, signal, TCGAME_STOP_AT): the game's
// orderly shutdown, then the exit; once only.
class RunEnd : public MachineFrontEnd {
 public:
  void runMustEnd() override {
    if (shuttingDown) return;
    shuttingDown = true;
    if (shutdownHandler != nullptr) shutdownHandler();
    hostExit(0);
  }
};

RunEnd runEnd;

// What the desktop sees of a run opens when the game first enters a graphics mode: the note on
// the data set, the window and the sound device. A command line that the game refuses, or a
// start-up that stops on a missing file, opens nothing and prints only the game's own lines.
class DesktopStart : public MachineFrontEnd {
 public:
  void videoModeSet(uint8_t mode) override {
    if (mode == 0x03 || started) return;
    started = true;
    open();
  }
  bool started = false;

 private:
  static void open();
};

DesktopStart desktopStart;

const char* environment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != '\0' ? v : nullptr;
}

void reportAll(const std::vector<std::string>& errors, const std::string& prefix) {
  for (const std::string& e : errors) printErrorLine("tcgame: " + prefix + e);
}

// Key scripts are text of a few bytes a key event; anything larger is not one.
constexpr uint64_t kLargestKeyScript = 16u << 20;

bool loadKeyScript(const std::string& path) {
  if (path.empty()) return true;
  std::vector<uint8_t> bytes;
  std::string why;
  if (!hostReadRegularFile(path, kLargestKeyScript, "a key script", bytes, why)) {
    printErrorLine("tcgame: TCGAME_KEYS: cannot use \"" + path + "\": " + why);
    return false;
  }
  std::vector<KeyEvent> events;
  std::vector<std::string> errors;
  if (!parseKeyScript(std::string(bytes.begin(), bytes.end()), events, errors)) {
    reportAll(errors, "TCGAME_KEYS: " + path + ": ");
    return false;
  }
  sessionSetKeyScript(std::move(events));
  return true;
}

bool openOutput(const char* variable, const std::string& path, FILE*& file) {
  if (path.empty()) return true;
  file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    printErrorLine(std::string("tcgame: ") + variable + ": cannot write \"" + path + "\": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool prepareCapture() {
  if (hostSettings.captureDir.empty()) return true;
  const std::string& dir = hostSettings.captureDir;
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    printErrorLine("tcgame: TCGAME_CAPTURE: cannot make the directory \"" + dir + "\": " + std::strerror(errno));
    return false;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    printErrorLine("tcgame: TCGAME_CAPTURE: \"" + dir + "\" is not a directory");
    return false;
  }
  std::vector<uint64_t> retraces;
  if (!hostSettings.captureAt.empty()) parseRetraceList(hostSettings.captureAt, retraces);
  sessionSetCapture(dir, std::move(retraces));
  return true;
}

// The outputs named by the settings are none of the run's inputs and no two are one file; said
// before any of them is opened.
bool outputsAreFree() {
  std::vector<std::string> ignored;
  protectRunInputs({{"the settings file", configFilePath(environment, hostSettings, ignored)},
                    {"the key script of TCGAME_KEYS", hostSettings.keysFile}});
  const std::string& audio = hostSettings.audio;
  return claimRunOutputs({{"TCGAME_TRACE", hostSettings.traceFile},
                          {"TCGAME_RECORD", hostSettings.recordFile},
                          {"TCGAME_AUDIO", audio.rfind("wav:", 0) == 0 ? audio.substr(4) : ""}});
}

// The signal that ended the run from outside, for its exit code.
volatile sig_atomic_t endingSignal;

void onSignal(int number) {
  if (endingSignal == 0) endingSignal = number;
  machineRequestShutdown();
}

// Every way a terminal or a user ends a run from outside goes through the game's shutdown, so
// "best" is saved: Ctrl+C, kill, the terminal closed (SIGHUP) and Ctrl+\ (SIGQUIT). A closed
// standard output or error is no reason to end: its lines are dropped (SIGPIPE ignored).
void installSignalHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(number, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

// The exit code of a run that ends well: 0, as for the game's own ways out, also after Ctrl+C
// or kill; a closed terminal and Ctrl+\ end with their signal's usual code (128 + the signal).
int orderlyExitCode() {
  if (endingSignal == SIGHUP || endingSignal == SIGQUIT) return 128 + endingSignal;
  return 0;
}

void reportOutput(bool& failed, const char* variable, const char* what) {
  if (failed) return;
  failed = true;
  reportOutputFailure(std::string("tcgame: ") + variable + ": " + what + ": " + std::strerror(errno));
}

// Closes a side file; a write the buffer held back that fails now is reported like any other.
void closeOutput(FILE*& file, bool& failed, const char* variable) {
  if (file == nullptr) return;
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  if (!flushed) reportOutput(failed, variable, "the file could not be written");
  if (std::fclose(file) != 0 && flushed) reportOutput(failed, variable, "the file could not be closed");
  file = nullptr;
}

void writeOrReport(FILE* file, const void* data, size_t size, bool& failed, const char* variable) {
  if (file == nullptr) return;
  if (std::fwrite(data, 1, size, file) != size) reportOutput(failed, variable, "the file could not be written");
}

// The window's look from the settings, with the ship of the built-in data set as its icon.
WindowLook windowLook() {
  WindowLook look;
  look.filter = hostSettings.filter;
  look.aspect = hostSettings.aspect;
  look.vsync = hostSettings.vsync;
  const BuiltinFile* ships = builtinFileNamed("ships.spr");
  const BuiltinFile* mission = builtinFileNamed("mapl1");
  const uint8_t* palette = mission != nullptr ? findMissionPalette(mission->data, mission->size) : nullptr;
  if (ships != nullptr && palette != nullptr)
    decodeShipIcon(std::vector<uint8_t>(ships->data, ships->data + ships->size), palette, look.icon);
  return look;
}

// The window's host keys are the host's keys in the same order.
void hostAction(HostAction action, bool down) {
  static_assert(static_cast<int>(HostKey::kSave) == kHostSave + 1 &&
                static_cast<int>(HostKey::kSlot0) == kHostQuickSlot + 1 &&
                static_cast<int>(HostKey::kSlot9) == static_cast<int>(kHostActions));
  saveStatesKey(static_cast<HostKey>(static_cast<int>(action) + 1), down);
}

}  // namespace

void hostInstallSystemServices() {
  installSystemServices({hostReadDataFile, hostWriteDataFile, hostArgumentCount, hostArgument, hostExit,
                         hostTraceEnabled, hostTraceLine, hostRecordKeyBits});
}

void hostResetMachine() {
  hostInstallSystemServices();
  audioStop();
  closeOutput(traceFile, traceFailed, "TCGAME_TRACE");
  closeOutput(recordFile, recordFailed, "TCGAME_RECORD");
  traceFailed = recordFailed = false;
  clearOutputFailure();
  shuttingDown = false;
  endingSignal = 0;
  machineConfig.retracesPerSecond = hostSettings.hz;
  machineConfig.egaAdapter = hostSettings.egaAdapter;
  machineSubscribe(&runEnd);
  machineResetClock();
  pitReset();
  interruptsReset();
  keyboardControllerReset();
  biosReset();
  sessionReset();
  sessionSetHostKeyHandler(saveStatesKey);
  bindingsSetHostActionHandler(hostAction);
  saveStatesStart(false, "");
  vgaSetMode(0x03);
}

bool hostStart(int argc, char** argv) {
  argCount = argc > 0 ? argc - 1 : 0;
  args = argv;
  std::vector<std::string> errors, notes;
  Bindings bindings;
  const bool settingsUsable = loadSettings(environment, hostSettings, bindings, errors, notes);
  for (const std::string& note : notes) printErrorLine(note);
  if (!settingsUsable) {
    reportAll(errors, "");
    return false;
  }
  bindingsUse(bindings);
  hostResetMachine();
  if (!outputsAreFree() || !loadKeyScript(hostSettings.keysFile) || !prepareCapture() ||
      !openOutput("TCGAME_TRACE", hostSettings.traceFile, traceFile) ||
      !openOutput("TCGAME_RECORD", hostSettings.recordFile, recordFile))
    return false;
  installSignalHandlers();
  saveStatesStart(!hostSettings.headless || sessionScriptUses(HostKey::kRewind), hostSettings.stateFile);
  if (!hostSettings.virtualClock) machineStartRealClock();
  // A WAV file covers the whole run from machine time 0; the sound device waits for the desktop.
  if (hostSettings.audio != "device") audioStart();
  desktopStart.started = false;
  machineSubscribe(&desktopStart);
  return true;
}

// The default settings file is written only once the window is open: a run that cannot start
// leaves nothing behind.
void DesktopStart::open() {
  if (!hostSettings.headless) {
    std::string error;
    if (!windowOpen(hostSettings.scale, hostSettings.fullscreen, error, windowLook())) {
      printErrorLine("tcgame: cannot open the window: " + error + "; TCGAME_VIDEO=none runs without one");
      hostExit(1);
    }
    // Opening took the desktop a moment of wall time that is none of the game's: the clock goes
    // on from here rather than running the missed retraces at full speed.
    if (!hostSettings.virtualClock) machineStartRealClock();
  }
  std::vector<std::string> notes;
  writeMissingSettingsFile(notes);
  for (const std::string& note : notes) printErrorLine(note);
  printErrorLine("tcgame: using " + hostDataSetDescription());
  if (hostSettings.audio == "device") audioStart();
}

[[noreturn]] void hostExit(int code) {
  windowClose();
  audioStop();  // finishes a WAV file
  closeOutput(traceFile, traceFailed, "TCGAME_TRACE");
  closeOutput(recordFile, recordFailed, "TCGAME_RECORD");
  std::fflush(stdout);
  std::fflush(stderr);
  if (code == 0) code = anyOutputFailed() ? 1 : orderlyExitCode();
  std::exit(code);
}

int hostArgumentCount() { return argCount; }
std::string hostArgument(int index) { return index >= 1 && index <= argCount ? args[index] : ""; }
void hostSetShutdownHandler(void (*handler)()) { shutdownHandler = handler; }
bool hostTraceEnabled() { return traceFile != nullptr; }
void hostTraceLine(const std::string& line) {
  const std::string text = line + '\n';
  writeOrReport(traceFile, text.data(), text.size(), traceFailed, "TCGAME_TRACE");
}
void hostRecordKeyBits(uint8_t keys) { writeOrReport(recordFile, &keys, 1, recordFailed, "TCGAME_RECORD"); }
