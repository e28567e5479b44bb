// SPDX-License-Identifier: GPL-2.0-or-later
// The fuzz targets' machine and working directory.
#include "fuzz/fuzz_machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "flow/run_state.h"
#include "flow/startup.h"
#include "flow/title.h"
#include "gfx/pictures.h"
#include "host/files.h"
#include "host/host.h"
#include "host/session.h"
#include "machine/clock.h"
#include "machine/interrupts.h"
#include "machine/machine_config.h"
#include "machine/machine_state.h"
#include "world/state.h"

namespace {

// Empty until fuzzStartMachine has entered the directory, so it doubles as the started flag there
// and tells removeWorkDir whether there is anything to delete. Files are written under bare names,
// so they land here only while the process stays in this directory.
std::string workDir;

// Runs at normal exit only: std::abort skips atexit handlers, so a failed fuzzCheck leaves the
// directory and its last input on disk.
void removeWorkDir() {
  if (workDir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(workDir, ignored);
}

void writeBytes(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s in %s\n", name.c_str(), workDir.c_str());
    std::abort();
  }
}

}  // namespace

void fuzzStartMachine() {
  if (!workDir.empty()) return;
  // In memory when the system has a tmpfs at /dev/shm: every input is written as a file.
  std::error_code ignored;
  // A /dev/shm that exists but cannot be written falls back to the system's temporary directory.
  const std::string base = std::filesystem::is_directory("/dev/shm", ignored) && access("/dev/shm", W_OK) == 0
                               ? "/dev/shm"
                               : std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/tcgame-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern names the real directory afterwards.
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("fuzz: working directory");
    std::abort();
  }
  workDir = pattern;
  std::atexit(removeWorkDir);
  uint32_t count = 0;
  const BuiltinFile* files = builtinFiles(&count);
  for (uint32_t i = 0; i < count; ++i) writeBytes(files[i].name, files[i].data, files[i].size);
  fuzzResetMachine();
}

void fuzzResetMachine(bool ega) {
  // Beginning from the defaults keeps any setting changed for an earlier input from carrying over.
  hostSettings = HostSettings{};
  hostSettings.headless = true;
  hostSettings.virtualClock = true;
  hostSettings.builtinData = false;
  hostSettings.audio = "none";
  hostSettings.egaAdapter = ega;
  hostResetMachine();
}

void fuzzResetGame(bool ega) {
  fuzzResetMachine(ega);
  randomSeed = 0;
  startUp();
  readStartSettings();
}

void fuzzStartGameOnce() {
  static bool started = false;
  fuzzStartMachine();
  if (!started) fuzzResetGame();
  started = true;
  randomSeed = 0;
}

namespace {

struct Snapshot {
  std::vector<uint8_t> state;
  InterruptHandler vectors[2] = {};  // 8 and 9: the snapshot holds none (they are the program's)
  uint16_t bestTimes[11] = {};       // kept by the run, not the state: as start-up read them
};
std::map<int, Snapshot> snapshots;

// A loaded state does not bring its handlers along, so it fits only while the ones installed match
// those present when it was taken. Otherwise the caller starts up again and replaces the snapshot.
bool vectorsAsIn(const Snapshot& s) {
  return getInterruptVector(8) == s.vectors[0] && getInterruptVector(9) == s.vectors[1];
}

}  // namespace

// Snapshots are found by key alone, not by ega, so a caller using both adapters needs a key for
// each: mission_play_fuzz.cpp passes 2 * n + ega, which makes mission 3 keys 6 and 7.
void fuzzStartFromSnapshot(int key, void (*prepare)(int key), bool ega) {
  fuzzStartMachine();
  auto found = snapshots.find(key);
  if (found != snapshots.end() && vectorsAsIn(found->second)) {
    sessionSetKeyScript({});
    // This path skips fuzzResetMachine, so the adapter is set in both places by hand.
    hostSettings.egaAdapter = machineConfig.egaAdapter = ega;
    fuzzCheck(loadRunState(found->second.state) != ResumePoint::kNone, "a snapshot of this process loads");
    std::memcpy(bestTimes, found->second.bestTimes, sizeof bestTimes);
    return;
  }
  fuzzResetGame(ega);
  prepare(key);
  Snapshot& s = snapshots[key];
  s.vectors[0] = getInterruptVector(8);
  s.vectors[1] = getInterruptVector(9);
  std::memcpy(s.bestTimes, bestTimes, sizeof bestTimes);
  takeRunStateAt(ResumePoint::kPlayFrame, s.state);
}

// Throws std::out_of_range for a key without a snapshot.
const std::vector<uint8_t>& fuzzSnapshot(int key) { return snapshots.at(key).state; }

void fuzzWriteFile(const std::string& name, const uint8_t* data, size_t size) { writeBytes(name, data, size); }

void fuzzRestoreFile(const std::string& name) {
  uint32_t count = 0;
  const BuiltinFile* files = builtinFiles(&count);
  for (uint32_t i = 0; i < count; ++i)
    if (name == files[i].name) return writeBytes(name, files[i].data, files[i].size);
  // A name outside the built-in set had no file at the start, so restoring it means deleting it.
  std::filesystem::remove(name);
}

bool fuzzFileHolds(const uint8_t* data, size_t size, const char* tag) {
  const std::string_view held(reinterpret_cast<const char*>(data), std::min<size_t>(size, kFileBufferSize));
  return held.find(tag) != std::string_view::npos;
}

void fuzzPressKeyIn(uint64_t retraces, uint8_t scanCode, uint64_t hold) {
  const uint64_t at = runRetraceCount() + retraces;  // key scripts count the run's retraces
  // Setting bit 7 turns a make code into its break code: at retrace 100, (3, 0x1C, 2) gives 0x1C
  // at 103 and 0x9C at 105.
  sessionSetKeyScript({{at, scanCode}, {at + hold, static_cast<uint8_t>(scanCode | 0x80)}});
}

// A 32-bit FNV-1a hash of the input; an empty one keeps the starting constant.
FuzzStream::FuzzStream(const uint8_t* data, size_t size) : state_(2166136261u) {
  for (size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 16777619u;
}

uint32_t FuzzStream::next() {
  state_ = state_ * 1103515245u + 12345u;
  // The low bits of such a generator repeat quickly, so the lowest eight are dropped, leaving
  // 24-bit results.
  return state_ >> 8;
}

// Uses a stream of its own, so a caller's FuzzStream over the same input begins with the very
// number tested here.
bool fuzzOneIn(const uint8_t* data, size_t size, uint32_t n) { return FuzzStream(data, size).next() % n == 0; }

void fuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: property broken: %s\n", what);
  std::abort();
}
