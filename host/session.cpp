// SPDX-License-Identifier: GPL-2.0-or-later
// The side channels' work at every retrace.
#include "host/session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "desktop/png_file.h"
#include "host/outputs.h"
#include "host/settings.h"
#include "machine/clock.h"
#include "machine/console.h"
#include "machine/keyboard_controller.h"
#include "machine/machine_events.h"
#include "machine/vga.h"

namespace {

// Does the timed work of a run at each retrace: it writes a capture if one is due, then delivers
// script events, then asks for shutdown at the stop retrace. The session functions fill the state
// below, which the retrace handler reads, and sessionReset subscribes that handler to the machine,
// so none of this happens before its first call. One index walks the script forwards, so events
// have to be in retrace order.
std::vector<KeyEvent> script;
void (*hostKeyHandler)(HostKey key, bool down) = nullptr;
size_t nextScriptEvent;
std::string captureDir;
std::vector<uint64_t> captureAt;  // sorted; empty: every retrace
bool captureFailed;
uint32_t picture[320 * 200];

bool captureWanted(uint64_t number) {
  if (captureDir.empty() || captureFailed) return false;
  return captureAt.empty() || std::binary_search(captureAt.begin(), captureAt.end(), number);
}

// A capture's name is refused when something other than a file stands there, or when it is
// one of the run's own files; the reason, or "".
std::string captureRefusal(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
  const std::string clash = runFileAt(path);
  return clash.empty() ? "" : "the same file as " + clash;
}

// The first picture that cannot be written ends the capture, said once; the run goes on and
// ends with exit code 1.
void writeCapture(uint64_t number) {
  char name[32];
  // Retrace 70 becomes /000070.png; a number above six digits just makes the name longer, and even
  // 20 digits fit the buffer.
  std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(number));
  const std::string path = captureDir + name;
  std::string error = captureRefusal(path);
  if (error.empty() && writePngFile(path, picture, 320, 200, error)) return;
  captureFailed = true;
  reportOutputFailure("tcgame: TCGAME_CAPTURE: cannot write " + path + ": " + error + "; the capture stops here");
}

class SideChannels : public MachineFrontEnd {
 public:
  void retraceStarted(uint64_t number) override {
    // The capture comes before this retrace's keys and before the stop, so a run that stops at a
    // captured retrace still gets its picture.
    if (captureWanted(number)) {
      vgaScanOut(picture);
      writeCapture(number);
    }
    // Events left over from earlier retraces go out now as well, and those sharing a number go out
    // together in script order.
    while (nextScriptEvent < script.size() && script[nextScriptEvent].retrace <= number) {
      const KeyEvent& e = script[nextScriptEvent++];
      if (e.hostKey != HostKey::kNone && hostKeyHandler != nullptr) hostKeyHandler(e.hostKey, e.down);
      else keyboardControllerPush(e.scanCode);
    }
    // The sign is tested before the cast: -1 means no stop, and cast it would be a huge retrace
    // number.
    if (hostSettings.stopAt >= 0 && static_cast<uint64_t>(hostSettings.stopAt) == number) machineRequestShutdown();
  }
};

SideChannels sideChannels;

}  // namespace

void sessionSetKeyScript(std::vector<KeyEvent> events) {
  script = std::move(events);
  nextScriptEvent = 0;
}

void sessionSetCapture(const std::string& dir, std::vector<uint64_t> retraces) {
  captureDir = dir;
  captureAt = std::move(retraces);
  // captureWanted searches by halving, which needs ascending order; duplicates do no harm.
  std::sort(captureAt.begin(), captureAt.end());
  captureFailed = false;
}

void sessionSetHostKeyHandler(void (*handler)(HostKey key, bool down)) { hostKeyHandler = handler; }

void sessionSkipKeysBefore(uint64_t retrace) {
  while (nextScriptEvent < script.size() && script[nextScriptEvent].retrace < retrace) ++nextScriptEvent;
}

bool sessionScriptUses(HostKey key) {
  for (const KeyEvent& e : script)
    if (e.hostKey == key) return true;
  return false;
}

void sessionReset() {
  sessionSetKeyScript({});
  sessionSetCapture("", {});
  machineSubscribe(&sideChannels);
}

bool sessionWriteShownPicture(const std::string& path) {
  vgaScanOut(picture);
  std::string error;
  return writePngFile(path, picture, 320, 200, error);
}
