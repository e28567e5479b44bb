// A scripted pilot for whole missions of the real data set. Each frame it reads the game state
// (the ship, the view, the map's ground targets) and gives the key byte the frame should read; it
// flies to the next ground target, lines the ship up with the target's column and fires along it,
// backing down the map for targets it has passed. It also sets the game up in-process the way the
// program does before a mission, and runs whole missions frame by frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class MissionPilot {
 public:
  // demo: the demo's style of play: a flight up the whole map and back, weaving across it
  // and shooting what comes into line, then target by target; enemies ahead are hunted throughout.
  explicit MissionPilot(bool demo = false) : hunt_(demo), tour_(demo ? 1 : 0) {}
  // The key byte (Up 01h, Down 02h, Right 04h, Left 08h, Space 10h) for the coming frame.
  uint8_t nextKeys();
  // The cell (1..320) the pilot is flying at, 0 when no target is left.
  int goal() const { return goal_; }

 private:
  int chooseGoal() const;
  bool huntKeys(uint8_t& dirs, bool& fire) const;
  uint8_t tourKeys(bool& fire);
  bool hunt_;
  int tour_;  // the leg of the sightseeing flight, 0 when it is over
  int tourFrames_ = 0;
  int goal_ = 0;
  int framesOnGoal_ = 0;
  int bannedCell_ = 0;
  int bannedFrames_ = 0;
};

// True while cell c (1..320) belongs to a ground target that stands.
bool targetStands(int cell);

// The program's set-up before the first mission, in this process: the machine headless on the
// virtual clock in display mode 0Dh, the object tables and templates, the work buffers, sprite
// banks and font read from the data files of the current directory (the built-in set is off).
// Returns an empty string when it worked, else what was missing.
std::string setUpGameInProcess();

// The data set the build compiled from data/ (the directory holding its files).
std::string builtDataSetDir();

// What the program does from loading mission n up to its first frame: loadMission, the mission
// screen (which clears the tables, sets 20 ships and the scroll) and the game's tune.
void startMissionInProcess(uint8_t n);

struct MissionRun {
  bool won = false;       // targetsLeft reached 0
  int frames = 0;         // frames played
  int targetsAtStart = 0;
  std::vector<uint8_t> keys;  // the key byte of every frame played
};

// Plays mission n (already started) with the pilot until targetsLeft is 0 or maxFrames have run,
// writing keyBits before each frame as the keyboard handler would.
MissionRun flyMission(int maxFrames, bool demo = false);
