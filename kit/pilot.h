// SPDX-License-Identifier: GPL-2.0-or-later
// The pilots of the playtest, and what both of them see. Pilot is what the playtest flies with:
// each frame it takes in the page just shown and gives the key byte for the coming frame.
// ExpertPilot (`--pilot expert`) plays better than a person: it sees only what the shown page
// shows (ships, shots, enemies, bonuses, the ground targets in view), and only as it was
// kReactionFrames frames before (its reaction time); it remembers the targets it has seen, flies
// to them and shoots along their column, hunts enemies ahead, picks up bonuses, and keeps clear
// of the shots and enemies it saw by foreseeing their flight (shots straight on, enemies straight
// on or swinging round either way), weighing every direction every frame. It knows its own ship
// as it flies it. Everything it does follows from the game state, so it plays the same game every
// time for a given data set. The person-like pilot is kit/person_pilot.h.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "io/keyboard.h"
#include "world/state.h"

namespace tcdata {

constexpr int kReactionFrames = 12;  // about 170 ms at 70 frames a second
constexpr int kPlanFrames = 24;      // how far ahead each way to fly is weighed
constexpr int kShotSprite = 4;       // the size of the enemy shots' sprites
constexpr int kObjectSprite = 16;    // and of the enemies' and bonuses' (at most)

// The screen and the map as both pilots see them.
constexpr int kShipLine = 75;  // the ship's screen line (player.y)
constexpr int kShipSize = 16;
constexpr int kCell = 32;
constexpr int kViewLines = 150;
constexpr int kTopMapY = -74;  // the view's limits over the map (the scroll's limits)
constexpr int kBottomMapY = 928;
constexpr int kLeftX = -1;  // the ship's limits on the screen
constexpr int kRightX = 308;
constexpr int kAimOffset = 10;  // the ship's left edge within a target's column
constexpr int kRamDistance = 15;
// The eight directions clockwise from Up, as key bits, with their velocities.
constexpr uint8_t kCompass[8] = {kKeyUp,   kKeyUp | kKeyRight,  kKeyRight, kKeyDown | kKeyRight,
                                 kKeyDown, kKeyDown | kKeyLeft, kKeyLeft,  kKeyUp | kKeyLeft};
constexpr int kCompassVx[8] = {0, 3, 3, 3, 0, -3, -3, -3};
constexpr int kCompassVy[8] = {-3, -3, 0, 3, 3, 3, 0, -3};

int compassIndex(uint8_t dirs);  // 0..7, or -1 for no single direction
int floorDiv(int a, int b);
int viewTop();                   // the map line at the top of the coming frame's view
int aimX(int cell);              // where the ship's left edge lines up with a cell's column
int centreLine(int cell);        // the map line through a cell's centre

// True when an object with a w x h sprite at its place shows in the play area.
bool showsOnScreen(const GameObject& o, int w, int h);

constexpr int kAheadLimit = 100;  // a target further ahead than this is flown towards first
constexpr int kShotReach = 10;    // a target whose centre is this far ahead is shot upwards

// The ground targets that a page shows standing: the rows in view and the standing cells in them.
struct TargetsInView {
  std::vector<int> standing;
  int firstRow = 0, lastRow = -1;
  void look(int mapY);  // the page whose view starts at map line mapY
};

// The targets a pilot has seen standing and not seen fallen since, by cell 1..320.
class TargetMemory {
 public:
  void remember(const TargetsInView& view);
  bool knows(int cell) const { return known_[cell]; }
  // The target to go for from (x, mapY): the nearest across, those far ahead or behind the
  // ship's line costing more; not `banned` unless it is the only one. 0: none known.
  int nearest(int x, int mapY, int banned) const;

 private:
  std::array<bool, 321> known_{};
};

class Pilot {
 public:
  virtual ~Pilot() = default;
  // Takes in the page just shown and returns the key byte (Up 01h, Down 02h, Right 04h, Left 08h,
  // Space 10h) for the coming frame.
  virtual uint8_t nextKeys() = 0;
};

// The key byte that flies dirs with fire held or not. The player step applies a direction only
// when the key byte changes: when the byte asked for equals the last one but the ship flies
// elsewhere (as at a mission's start), the Fire bit is changed.
uint8_t keysFor(uint8_t dirs, bool fire);

class ExpertPilot : public Pilot {
 public:
  uint8_t nextKeys() override;

  struct Seen {  // one object as seen: x on the screen, y over the map, velocity over the map
    int x, y, vx, vy, w, h;
  };

 private:
  struct Sight {  // one shown page
    int mapY = 0;
    std::vector<Seen> shots, enemies, bonuses;
    TargetsInView targets;
  };
  struct Wish {  // what the pilot wants to do this frame
    uint8_t dirs = 0;
    bool fire = false;
  };

  void look(Sight& sight) const;
  Wish wish(const Sight& sight);
  Wish targetWish();
  bool bonusWish(const Sight& sight, Wish& w) const;
  bool huntWish(const Sight& sight, Wish& w) const;
  static constexpr int kForesight = kReactionFrames + kPlanFrames;  // frames foreseen from a sight
  using Path = std::array<std::array<int, 2>, kForesight + 1>;  // a map position each frame
  static std::vector<Path> foreseeEnemies(const Sight& sight);
  long planCost(const Sight& sight, const std::vector<Path>& enemyPaths, int first, int swerve, int want) const;
  uint8_t safeDirection(const Sight& sight, uint8_t wanted) const;

  std::array<Sight, kReactionFrames> sights_;
  int seen_ = 0;  // pages taken in
  TargetMemory targets_;
  int goal_ = 0;
  int framesOnGoal_ = 0;
  int bannedCell_ = 0;
  int bannedFrames_ = 0;
  bool upward_ = true;  // in line with the target: passing it upwards (else downwards)
  int sweep_ = 0;  // with no target known: 0 flying up, 1 flying down
};

}  // namespace tcdata
