// Golden runs: for each mission of the free data set a recorded play (a key script made from the
// reference pilot's keys, tests/golden/missionN.keys) and what the real program did with it
// (tests/golden/missionN.golden: the retrace it stops at, a hash of its whole trace, and hashes of
// the pictures captured at chosen retraces). tests/golden_test.cpp replays and compares them;
// tools/make-golden.sh makes them again on purpose when the game's behaviour changes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GoldenCapture {
  uint64_t retrace = 0;
  std::string hash;  // of the picture's RGB pixels
};

struct Golden {
  uint64_t stopAt = 0;
  std::string traceHash;
  std::vector<GoldenCapture> captures;
};

// tests/golden/missionN.keys and .golden in the source tree.
std::string goldenKeysPath(int mission);
std::string goldenPath(int mission);
// The key script's start: Enter on the title, which starts the game at the mission "cfg" names.
std::string goldenTitleKeys();

// Reads / writes a .golden file ("stop N", "trace HASH", "capture RETRACE HASH" lines; '#' comments).
bool readGolden(const std::string& path, Golden& golden, std::string& error);
void writeGolden(const std::string& path, int mission, const Golden& golden);

// The real program run headless on the virtual clock in a fresh directory whose "cfg" starts and
// ends the game at mission n, with the key script, a trace, and captures at the golden's
// retraces, stopped at its stop retrace. Fills the hashes of what it wrote (golden's retraces are
// kept); false with error set when the run failed.
bool runGolden(int mission, const std::string& keysPath, Golden& golden, std::string& error,
               std::vector<uint8_t>* record = nullptr, std::string* traceText = nullptr);

// A 64-bit FNV-1a hash in hexadecimal.
std::string goldenHash(const std::vector<uint8_t>& bytes);
