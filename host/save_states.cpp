// SPDX-License-Identifier: GPL-2.0-or-later
// The host's side of save states and rewind.
#include "host/save_states.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "desktop/bindings.h"
#include "desktop/png_file.h"
#include "desktop/window.h"
#include "dos/run_states.h"
#include "dos/services.h"
#include "host/audio_output.h"
#include "host/files.h"
#include "host/rewind_history.h"
#include "host/session.h"
#include "host/state_file.h"
#include "machine/console.h"
#include "machine/machine_state.h"
#include "machine/vga.h"

#ifndef TCGAME_VERSION
#define TCGAME_VERSION "unknown"
#endif

namespace {

// Rewind speeds up by one frame a step for every second the key is held, to four.
constexpr int kMostRewindSpeed = 4;
constexpr int kMomentsPerSpeedStep = 70;

struct Requests {
  bool save = false;
  bool load = false;
  bool rewindHeld = false;
  int slot = 0;
};

Requests requests;
int rewindMoments = 0;  // moments the rewind key has been held
bool rewinding = false;
std::unique_ptr<RewindHistory> history;
std::vector<uint8_t> stateNow;
std::vector<uint8_t> handedBack;
// How the state handed back arrives, as the trace names it.
enum class Arrival { kLoad, kRewind, kResume };
Arrival arrival = Arrival::kLoad;
const char* arrivalName(Arrival a) { return a == Arrival::kLoad ? "load" : a == Arrival::kRewind ? "rewind" : "resume"; }
std::string startFile;
uint64_t startNextRetrace = 0;
bool writePictures = true;
// The newest moment whose state stateNow holds.
bool haveMoment = false;
uint64_t momentRetrace = 0;
uint8_t momentMission = 0;
uint16_t momentFrame = 0;
uint64_t momentNextRetrace = 0;

std::string slotName(int slot) { return slot == 0 ? "quick" : "slot" + std::to_string(slot); }

// The data set in use: every file of the built-in set's names as the game would read it now, but
// "cfg" (the start settings, which a state's own mission and credits stand in for) and "best".
uint64_t dataHash() {
  static const uint64_t hash = [] {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    uint32_t count = 0;
    const BuiltinFile* files = builtinFiles(&count);
    for (uint32_t i = 0; i < count; ++i) {
      const std::string name = files[i].name;
      if (name == "best" || name == "cfg") continue;
      std::vector<uint8_t> bytes;
      const bool found = hostReadDataFile(name, bytes);
      for (char c : name) mix(static_cast<uint8_t>(c));
      mix(found ? 1 : 0);
      for (uint8_t b : bytes) mix(b);
    }
    return h;
  }();
  return hash;
}

void writePicture(const std::string& path) {
  static uint32_t picture[320 * 200];
  vgaScanOut(picture);
  std::string error;  // writePngFile writes beside the name and renames, so no partial picture stays
  if (!writePngFile(path, picture, 320, 200, error))
    printErrorLine("tcgame: the picture of the state was not written: " + path + " (" + error + ")");
}

void save(const RunMoment& moment) {
  moment.take(stateNow);
  StateFileHeader header{TCGAME_VERSION, dataHash(), moment.mission, moment.frame, runNextRetrace()};
  const std::string path = saveStatePath(requests.slot);
  std::string why;
  if (!hostReplaceFile(path, writeStateFile(header, stateNow), why)) {
    printErrorLine("tcgame: the state was not saved to " + path + ": " + why);
    return;
  }
  if (writePictures) writePicture(path.substr(0, path.size() - 8) + ".png");
  printErrorLine("tcgame: saved " + slotName(requests.slot) + " (mission " + std::to_string(moment.mission) +
                 ", frame " + std::to_string(moment.frame) + ")");
}

// The state in a file, checked all through; nullptr (and one line) when it cannot be loaded.
const std::vector<uint8_t>* readState(const std::string& path, const RunMoment& moment, StateFileHeader& header) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!hostReadRegularFile(path, 128u << 20, "a save state", bytes, why)) {
    printErrorLine("tcgame: cannot load " + path + ": " + why);
    return nullptr;
  }
  const StateFileRefusal refusal = readStateFile(bytes, dataHash(), header, handedBack);
  if (refusal != StateFileRefusal::kNone) {
    printErrorLine(stateFileRefusalText(refusal, path));
    return nullptr;
  }
  if (!moment.check(handedBack)) {
    printErrorLine("tcgame: " + path + " was saved by tcgame " + header.programVersion +
                   " and does not fit this program; nothing was loaded");
    return nullptr;
  }
  return &handedBack;
}

const std::vector<uint8_t>* load(const RunMoment& moment) {
  StateFileHeader header;
  const std::vector<uint8_t>* state = readState(saveStatePath(requests.slot), moment, header);
  if (state != nullptr) {
    arrival = Arrival::kLoad;
    if (history) history->clear();
  }
  return state;
}

// While the key is held each moment goes back 1..4 frames; the frame then plays on from there.
const std::vector<uint8_t>* rewindStep() {
  ++rewindMoments;
  const int speed = std::min(kMostRewindSpeed, 1 + rewindMoments / kMomentsPerSpeedStep);
  bool went = false;
  for (int i = 0; i < speed && history->back(handedBack); ++i) went = true;
  if (!went) return nullptr;
  arrival = Arrival::kRewind;
  return &handedBack;
}

void setRewinding(bool on) {
  if (on == rewinding) return;
  rewinding = on;
  rewindMoments = 0;
  audioSetSilent(on);
}

// Within a second of the newest moment the run is still in play (or the pause panel).
bool inPlay() {
  constexpr uint64_t kInPlay = 70;
  return haveMoment && runRetraceCount() <= momentRetrace + kInPlay;
}

void noteMoment(const RunMoment& moment) {
  haveMoment = true;
  momentRetrace = runRetraceCount();
  momentMission = moment.mission;
  momentFrame = moment.frame;
  momentNextRetrace = runNextRetrace();
}

const std::vector<uint8_t>* atMoment(const RunMoment& moment) {
  noteMoment(moment);
  if (requests.save) {
    requests.save = false;
    save(moment);
  }
  if (requests.load) {
    requests.load = false;
    if (const std::vector<uint8_t>* state = load(moment)) return state;
  }
  if (!history) return nullptr;
  setRewinding(requests.rewindHeld);
  if (rewinding) {
    const std::vector<uint8_t>* back = rewindStep();
    if (back != nullptr) stateNow = *back;
    return back;
  }
  moment.takeOver(stateNow);
  history->push(stateNow);
  return nullptr;
}

const std::vector<uint8_t>* atStart(const RunMoment& moment) {
  if (startFile.empty()) return nullptr;
  StateFileHeader header;
  const std::vector<uint8_t>* state = readState(startFile, moment, header);
  if (state == nullptr) return nullptr;
  arrival = Arrival::kResume;
  startNextRetrace = header.nextRetrace;
  return state;
}

// A run that starts from a state continues that run: its retrace count and its key script.
void arrived(const RunMoment& moment) {
  if (arrival == Arrival::kResume) {
    machineContinueRunAt(startNextRetrace);
    sessionSkipKeysBefore(startNextRetrace);
  }
  // The player's hands are where they are now, not where they were in the state.
  if (windowIsOpen()) bindingsResendHeld();
  if (systemServices().traceEnabled())
    systemServices().traceLine("retrace=" + std::to_string(runRetraceCount()) + " state=" + arrivalName(arrival) +
                  " mission=" + std::to_string(moment.mission) + " frame=" + std::to_string(moment.frame));
}

}  // namespace

void saveStatesKey(HostKey key, bool down) {
  switch (key) {
    case HostKey::kNone: return;
    case HostKey::kSave:
    case HostKey::kLoad:
      if (!down) return;
      // Outside play (the title, the screens between missions) there is no moment to take or go to.
      if (!inPlay()) return printErrorLine("tcgame: states are saved and loaded in play and in the pause panel");
      (key == HostKey::kSave ? requests.save : requests.load) = true;
      return;
    case HostKey::kRewind: requests.rewindHeld = down; return;
    default:
      if (!down) return;
      requests.slot = static_cast<int>(key) - static_cast<int>(HostKey::kSlot0);
      printErrorLine("tcgame: " + slotName(requests.slot) + " selected for F5 and F9");
  }
}

bool saveStatesResumeFile(std::vector<uint8_t>& file) {
  // stateNow holds the current moment only while rewind keeps history (else the last F5's).
  if (!inPlay() || !history || stateNow.empty()) return false;
  file = writeStateFile({TCGAME_VERSION, dataHash(), momentMission, momentFrame, momentNextRetrace}, stateNow);
  return true;
}

void saveStatesSetPictures(bool write) { writePictures = write; }

void saveStatesStart(bool rewind, const std::string& file) {
  requests = Requests{};
  haveMoment = false;
  rewinding = false;
  history = rewind ? std::make_unique<RewindHistory>(kRewindBudget) : nullptr;
  startFile = file;
  installRunStateServices({atMoment, atStart, arrived});
}

std::string saveStatesDirectory() {
  const std::string data = hostUserDataDirectory();
  return (data.empty() ? std::string("./tcgame") : data) + "/states";
}

std::string saveStatePath(int slot) { return saveStatesDirectory() + "/" + slotName(slot) + ".tcstate"; }

size_t rewindFrames() { return history ? history->frames() : 0; }
size_t rewindBytes() { return history ? history->bytes() : 0; }
