// tcgame-golden-pilot N KEYS: makes the recorded play of mission N for its golden run. KEYS holds
// the key byte of every frame the data kit's reference pilot played of the mission (`tcdata
// playtest DIR N --keys KEYS`); they become the key events of a key script, each frame's keys at
// the retrace before it. When that is depends on the play (most frames take one retrace, a bonus
// taken or a ship lost takes longer), so it is found by running: the program's trace of one try
// gives the retrace of every frame for the next, until a run with TCGAME_RECORD shows that the
// program read the keys as given (or no try gets further). Writes tests/golden/missionN.keys and
// missionN.golden (stop and capture retraces; tools/make-golden.sh then fills in the hashes).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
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
constexpr int kTries = 60;

uint64_t field(const std::string& line, const char* name) {
  const size_t at = line.find(name);
  return at == std::string::npos ? 0 : std::stoull(line.substr(at + std::strlen(name)));
}

// The retrace at which each frame of play showed its page, frame by frame from the first.
std::vector<uint64_t> playRetraces(const std::string& trace) {
  std::map<uint64_t, uint64_t> byFrame;
  std::istringstream lines(trace);
  uint64_t first = 0;
  bool started = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" screen=play ") == std::string::npos) continue;
    const uint64_t frame = field(line, " frame=");
    if (!started) first = frame;
    started = true;
    if (frame >= first && byFrame.count(frame) == 0) byFrame[frame] = field(line, "retrace=");
  }
  std::vector<uint64_t> retraces;
  for (uint64_t f = first; byFrame.count(f) != 0; ++f) retraces.push_back(byFrame[f]);
  return retraces;
}

// The title keys, then the makes and breaks that change the keys held, frame f's at at[f].
std::string keyScript(int mission, const std::vector<uint8_t>& keys, const std::vector<uint64_t>& at) {
  std::string text = "# Mission " + std::to_string(mission) +
                     ", played by the reference pilot of tcdata playtest (kit/pilot.h); made by\n"
                     "# tools/make-golden.sh.\n" +
                     goldenTitleKeys();
  uint8_t held = 0;
  for (size_t f = 0; f < keys.size(); ++f) {
    for (const auto& k : kKeys) {
      if ((keys[f] & k.bit) == (held & k.bit)) continue;
      text += std::to_string(at[f]) + ((keys[f] & k.bit) ? " +" : " -") + k.key + "\n";
    }
    held = keys[f];
  }
  return text;
}

struct Try {
  std::string script;
  size_t same = 0;  // frames whose keys the program read as given
  std::string trace;
};

Try run(int mission, const std::vector<uint8_t>& keys, const std::vector<uint64_t>& at, Golden& golden) {
  Try t;
  t.script = keyScript(mission, keys, at);
  std::ofstream(goldenKeysPath(mission)) << t.script;
  std::string error;
  std::vector<uint8_t> record;
  Golden tried = golden;
  runGolden(mission, goldenKeysPath(mission), tried, error, &record, &t.trace);
  while (t.same < record.size() && t.same < keys.size() && record[t.same] == keys[t.same]) ++t.same;
  return t;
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
  Golden golden;
  golden.stopAt = 4000;  // for the first try, which only starts the game
  std::vector<uint64_t> shown;  // retrace of each frame's page, from the last try
  Try best;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const Try previous = best;
    // Frame f's keys arrive at the retrace after frame f - 1 showed its page (or one earlier).
    for (uint64_t early : {0, 1}) {
      std::vector<uint64_t> at(keys.size());
      for (size_t f = 0; f < keys.size(); ++f) {
        const uint64_t before = f == 0 ? (shown.empty() ? 0 : shown[0] - 1)
                                : f - 1 < shown.size() ? shown[f - 1]
                                : (shown.empty() ? 0 : shown.back()) + (f - shown.size());
        at[f] = before + 1 - early;
      }
      if (attempt == 0) {
        // The first try only finds where play starts.
        const Try t = run(mission, {}, {}, golden);
        shown = playRetraces(t.trace);
        if (shown.empty()) {
          std::fprintf(stderr, "tcgame-golden-pilot: mission %d: the game did not start\n", mission);
          return 1;
        }
        golden.stopAt = shown.front() + 2 * keys.size() + 1000;  // room for the slow frames
        break;
      }
      const Try t = run(mission, keys, at, golden);
      if (t.same > best.same || best.script.empty()) best = t;
    }
    if (attempt == 0) continue;
    if (best.same == keys.size() || best.same == previous.same) break;
    shown = playRetraces(best.trace);
  }
  std::ofstream(goldenKeysPath(mission)) << best.script;
  const std::vector<uint64_t> played = playRetraces(best.trace);
  const uint64_t last = played.empty() ? 0 : played[std::min(played.size(), keys.size()) - 1];
  golden.stopAt = last + 70;  // a second after the last frame of the pilot
  const uint64_t start = played.empty() ? 0 : played.front();
  for (int q = 1; q <= 4; ++q) golden.captures.push_back({start + (last - start) * q / 4, ""});
  writeGolden(goldenPath(mission), mission, golden);
  std::printf("mission %d: %zu frames of the pilot, %zu of them read as given; the program %s the mission\n",
              mission, keys.size(), best.same,
              best.trace.find(" screen=complete ") != std::string::npos ? "won" : "did not win");
  return 0;
}
