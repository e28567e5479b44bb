// tcgame-golden-pilot N KEYS: makes the recorded play of mission N for its golden run. KEYS holds
// the key byte of every frame the data kit's reference pilot played of the mission (`tcdata
// playtest DIR N --keys KEYS`); they become key events of a key script, one frame a retrace from the
// first frame of play of the real program (found in a first run's trace), and runs with
// TCGAME_RECORD tell how many frames the program read those key bytes as given. Writes
// tests/golden/missionN.keys and missionN.golden (stop and capture retraces; tools/make-golden.sh
// then fills in the hashes).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/golden_run.h"
#include "tests/support/program_run.h"

namespace {

constexpr struct {
  uint8_t bit;
  const char* key;
} kKeys[] = {{0x01, "up"}, {0x02, "down"}, {0x04, "right"}, {0x08, "left"}, {0x10, "space"}};

// The retrace of the first frame of play, from the trace of a run that only starts the game.
uint64_t firstPlayRetrace(int mission) {
  const std::string keys = "/tmp/tcgame-golden-title-" + std::to_string(getpid());
  std::ofstream(keys) << goldenTitleKeys();
  Golden golden;
  golden.stopAt = 4000;
  std::string error, trace;
  runGolden(mission, keys, golden, error, nullptr, &trace);
  std::remove(keys.c_str());
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" screen=play ") != std::string::npos) return std::stoull(line.substr(line.find('=') + 1));
  return 0;
}

// The title keys, then each frame's key byte as the makes and breaks that change the keys held, at
// firstRetrace for the first frame and one retrace later for each next one.
std::string keyScript(int mission, const std::vector<uint8_t>& keys, uint64_t firstRetrace) {
  std::string text = "# Mission " + std::to_string(mission) +
                     ", played by the reference pilot of tcdata playtest (kit/pilot.h), one frame a\n"
                     "# retrace; made by tools/make-golden.sh.\n" +
                     goldenTitleKeys();
  uint8_t held = 0;
  for (size_t f = 0; f < keys.size(); ++f) {
    for (const auto& k : kKeys) {
      if ((keys[f] & k.bit) == (held & k.bit)) continue;
      text += std::to_string(firstRetrace + f) + ((keys[f] & k.bit) ? " +" : " -") + k.key + "\n";
    }
    held = keys[f];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tcgame-golden-pilot MISSION KEYS\n");
    return 2;
  }
  const int mission = std::atoi(argv[1]);
  const std::vector<uint8_t> keys = readBytes(argv[2]);
  if (mission < 1 || mission > 10 || keys.empty()) {
    std::fprintf(stderr, "tcgame-golden-pilot: no keys for mission %s in %s\n", argv[1], argv[2]);
    return 1;
  }
  const uint64_t first = firstPlayRetrace(mission);
  if (first == 0) {
    std::fprintf(stderr, "tcgame-golden-pilot: mission %d: the game did not start\n", mission);
    return 1;
  }

  // Which retrace a frame's keys must come at is found by trying: the script whose keys the program
  // read longest as the pilot gave them is kept. Where the program's play parts from the pilot's
  // (the two are not always the same game: a lost ship clears the keys), it plays on with the
  // pilot's keys as they stand: still one fixed play, which is all a golden run needs.
  Golden golden;
  golden.stopAt = first + keys.size() + 70;
  for (int q = 1; q <= 4; ++q) golden.captures.push_back({first + keys.size() * q / 4, ""});
  std::string best;
  size_t bestSame = 0;
  bool bestWon = false;
  for (int64_t early : {0, 1, 2}) {
    const std::string script = keyScript(mission, keys, first - early);
    std::ofstream(goldenKeysPath(mission)) << script;
    Golden tried = golden;
    std::string error, trace;
    std::vector<uint8_t> record;
    if (!runGolden(mission, goldenKeysPath(mission), tried, error, &record, &trace)) {
      std::fprintf(stderr, "tcgame-golden-pilot: mission %d: %s\n", mission, error.c_str());
      return 1;
    }
    size_t same = 0;
    while (same < record.size() && same < keys.size() && record[same] == keys[same]) ++same;
    if (best.empty() || same > bestSame) {
      best = script;
      bestSame = same;
      bestWon = trace.find(" screen=complete ") != std::string::npos;
    }
  }
  std::ofstream(goldenKeysPath(mission)) << best;
  writeGolden(goldenPath(mission), mission, golden);
  std::printf("mission %d: %zu frames of the pilot; the program read %zu of them as given and %s; play from "
              "retrace %llu\n",
              mission, keys.size(), bestSame, bestWon ? "won" : "did not win",
              static_cast<unsigned long long>(first));
  return 0;
}
