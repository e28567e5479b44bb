// `tcdata playtest`: plays the missions of a data set with the reference pilot (kit/pilot.h),
// running the game's own code in this process, headless, and reports what happened in each.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tcdata {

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

// Plays mission n of the data set in the current directory from a fresh start (the game as the
// program starts it, 20 ships, credits enough) until it is won or frameLimit frames have run.
// demo: played as the demo game plays (its frame, which reads the key byte for the next frame
// halfway), so that the keys replay as the demo. Throws Error when a file is missing.
MissionReport playtestMission(int n, bool demo = false, int frameLimit = kPlaytestFrameLimit);

struct GameReport {
  bool won = false;
  int missionsWon = 0;
  int shipsLost = 0;
  int creditsLeft = 0;
};

// Plays the whole game as "cfg" (first mission, last mission, credits) sets it, in one run: the
// missions one after the other with the random numbers and the credits going on, each mission
// started by its mission screen (20 ships), until the last is won or no ship and no credit is left.
GameReport playtestGame(const std::array<int, 3>& cfg);

// The table of reports, the whole game their credits add up to, and (when given) the whole game
// played in one run.
void printPlaytest(const std::vector<MissionReport>& reports, const std::array<int, 3>& cfg, const GameReport* game,
                   std::ostream& out);

// The par time of a mission the pilot won in timePoints: rounded up to the next ten above.
int parTime(int timePoints);

struct PlaytestFiles {
  std::string keys;  // the keys of the one mission played, one byte a frame
  std::string par;   // par times (best.txt) from the pilot's times of all ten missions
};

// The command: plays missions (all of 1..10 with a mission file when empty) of the data set in
// dir, prints the table and writes the files asked for ("" for none). demoSeconds above 0: the
// mission is played as the demo game, for at most that long. Returns the exit code: 0 when every
// mission played was won (always 0 for a demo).
int playtest(const std::string& dir, const std::vector<int>& missions, const PlaytestFiles& files,
             int demoSeconds, std::ostream& out);

}  // namespace tcdata
