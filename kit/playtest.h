// SPDX-License-Identifier: GPL-2.0-or-later
// `tcdata playtest`: plays the missions of a data set with a pilot (kit/person_pilot.h, kit/pilot.h),
// running the game's own code in this process, headless, and reports what happened in each.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tcdata {

// Which pilot flies: the person-like one (the default) with a seed, or the expert.
enum class PilotKind { person, expert };
struct PilotChoice {
  PilotKind kind = PilotKind::person;
  uint32_t seed = 1;
};
constexpr int kDefaultSeeds = 5;  // the person-like pilot's seeds 1..5 unless told

// Ten minutes of play at 70 frames a second: a mission the pilot has not won by then is lost.
constexpr int kPlaytestFrameLimit = 42000;
constexpr uint8_t kPlaytestCredits = 255;  // credits in hand, so that a costly mission plays on

struct MissionReport {
  int mission = 0;
  bool won = false;
  int targets = 0;       // ground targets at the start
  int frames = 0;        // frames played
  int timePoints = 0;    // the mission's time points (missionTime)
  int shotHits = 0;      // ships lost to enemy shots
  int rams = 0;          // ships lost to enemies ramming the ship
  int creditsUsed = 0;   // credits the mission took under the game's rules (20 ships each)
  int hitsSoonAfter = 0; // hits that came 10 frames or fewer after the one before
  double shotsMean = 0;  // enemy shots on the screen, average over the frames
  int shotsPeak = 0;
  double enemiesMean = 0;  // enemies on the screen
  int enemiesPeak = 0;
  std::array<int, 4> dropped{};  // bonuses dropped, by kind: extra ship, invisibility, bomb, super gun
  std::array<int, 4> taken{};
  std::vector<uint8_t> keys;  // the key byte of every frame played
  int shipsLost() const { return shotHits + rams; }
};

// Plays mission n of the data set in the current directory with the pilot from a fresh start
// (the game as the program starts it, 20 ships, credits enough) until it is won or frameLimit
// frames have run.
// demo: played as the demo game plays (its frame, which reads the key byte for the next frame
// halfway), so that the keys replay as the demo. Throws Error when a file is missing.
MissionReport playtestMission(int n, bool demo = false, int frameLimit = kPlaytestFrameLimit,
                              const PilotChoice& pilot = {});

struct GameReport {
  bool won = false;
  int missionsWon = 0;
  int shipsLost = 0;
  int creditsLeft = 0;
};

// Plays the whole game as "cfg" (first mission, last mission, credits) sets it, in one run: the
// missions one after the other with the random numbers and the credits going on, each mission
// started by its mission screen (20 ships), until the last is won or no ship and no credit is left.
GameReport playtestGame(const std::array<int, 3>& cfg, const PilotChoice& pilot = {});

// The runs of one mission, one a seed (one for the expert pilot), and their figures: the median
// (the middle run of the sorted figures; the upper middle for an even count) and the worst.
struct MissionRuns {
  int mission = 0;
  std::vector<MissionReport> runs;
  int median(int (*figure)(const MissionReport&)) const;
  int worst(int (*figure)(const MissionReport&)) const;
  int won() const;  // runs won
  bool wonByMedian() const;  // more than half the runs won
  const MissionReport& medianRun() const;  // the run whose ships lost are the median
};

// How well shots and enemies stand apart from a mission's ground, on each display path: the least
// luminance difference (0..255) between the colours they are drawn in and the map's main colours.
struct Contrast {
  int vga = 0, ega = 0;
};
constexpr int kContrastFloor = 60;  // every mission of the free set keeps at least this much

// Everything the playtest's table shows.
struct PlaytestResult {
  PilotKind pilot = PilotKind::person;
  std::vector<MissionRuns> missions;
  std::vector<GameReport> games;      // the whole game in one run, one a seed; empty: not played
  std::vector<Contrast> contrast;     // one a mission of `missions`; empty: not measured
};

// Plays the missions (of the data set in the current directory) with the pilot, each with seeds
// 1..seeds (the expert: once); the whole game in one run with each seed as well when wholeGame.
// The contrast is measured from the files. Throws Error when a file is missing.
PlaytestResult runPlaytest(const std::vector<int>& missions, PilotKind pilot, int seeds, bool wholeGame,
                           const std::array<int, 3>& cfg);

// The table: a row a mission, then the ships lost, the hits that came in bursts, the whole game
// the missions' credits add up to, the whole game in one run and the contrast floor.
void printPlaytest(const PlaytestResult& result, const std::array<int, 3>& cfg, std::ostream& out);

// The par time of a mission the pilot won in timePoints: rounded up to the next ten above.
int parTime(int timePoints);

struct PlaytestOptions {
  PilotKind pilot = PilotKind::person;
  int seeds = kDefaultSeeds;  // for the person-like pilot
  int demoSeconds = 0;        // above 0: the mission is played as the demo game, for at most that long
};

struct PlaytestFiles {
  std::string keys;  // the keys of the one mission played, one byte a frame
  std::string par;   // par times (best.txt) from the pilot's median times of all ten missions
};

// The command: plays missions (all of 1..10 with a mission file when empty) of the data set in
// dir, prints the table and writes the files asked for ("" for none; the keys are the first
// seed's). Returns the exit code: 0 when every run of every mission was won (always 0 for a demo).
int playtest(const std::string& dir, const std::vector<int>& missions, const PlaytestFiles& files,
             const PlaytestOptions& options, std::ostream& out);

}  // namespace tcdata
