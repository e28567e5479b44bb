// The mission pilot and the in-process set-up of a mission.
#include "tests/support/missions_autopilot.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "flow/interludes.h"
#include "flow/main_loop.h"
#include "flow/startup.h"
#include "gfx/display.h"
#include "gfx/pictures.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "host/host.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "world/map.h"
#include "world/state.h"
#include "world/stars.h"

namespace {

constexpr int kShipLine = 75;      // the ship's screen line (player.y)
constexpr int kCell = 32;
constexpr int kAimOffset = 10;     // ship's left edge within the target's column
constexpr int kAimSlack = 2;       // close enough: the ship moves 3 pixels a frame
constexpr int kAheadLimit = 100;   // a target further ahead than this is flown towards first
constexpr int kShotReach = 10;     // a target whose centre is this far ahead is shot upwards
constexpr int kGiveUpFrames = 900; // frames on one goal before trying another for a while
constexpr int kBanFrames = 300;

int viewTop() { return static_cast<int>(scrollOffset) / 40 - 500; }  // mapY of the coming frame
int shipLine() { return viewTop() + kShipLine; }                      // map line of the ship
int aimX(int cell) { return kCell * ((cell - 1) % 10) + kAimOffset; }
int centreLine(int cell) { return kCell * ((cell - 1) / 10) + kCell / 2; }

// The velocity each direction byte gives (low four bits), as the player step's table does.
bool directionVelocity(uint8_t dirs, int& vx, int& vy) {
  switch (dirs) {
    case kKeyUp: vx = 0; vy = -3; return true;
    case kKeyDown: vx = 0; vy = 3; return true;
    case kKeyRight: vx = 3; vy = 0; return true;
    case kKeyLeft: vx = -3; vy = 0; return true;
    case kKeyUp | kKeyRight: vx = 3; vy = -3; return true;
    case kKeyUp | kKeyLeft: vx = -3; vy = -3; return true;
    case kKeyDown | kKeyLeft: vx = -3; vy = 3; return true;
    case kKeyDown | kKeyRight: vx = 3; vy = 3; return true;
    default: return false;
  }
}

// A level shot at the ship's line: true when a standing target lies in that row on side dx.
bool targetInLevelLine(int dx) {
  const int line = viewTop() + kShipLine - 8;
  const int row = line >= -15 ? (line + 16) / 32 : -1;
  if (row < 0 || row > 31) return false;
  const int column = player.x / kCell;
  for (int k = 0; k < 10; ++k) {
    if ((dx > 0 && k > column) || (dx < 0 && k < column)) {
      if (targetStands(10 * row + k + 1)) return true;
    }
  }
  return false;
}

constexpr int kTourLegs = 2;
constexpr int kTourTop = -60;      // the sightseeing flight turns back here (mapY) ...
constexpr int kTourBottom = 880;   // ... and ends here
constexpr int kTourCentre = 150;
constexpr int kTourSwing = 130;
constexpr double kTourPeriod = 40.0;
constexpr int kTourSlack = 6;
constexpr int kHuntNear = 8;       // enemies this far ahead on the screen ...
constexpr int kHuntFar = 66;       // ... up to this far are hunted
constexpr int kHuntWidth = 56;     // and no further off to the side

}  // namespace

bool targetStands(int cell) { return mapTargetLink[cell] != 0 || mapTargetHp[cell] > 0; }

int MissionPilot::chooseGoal() const {
  const int x = player.x;
  const int ship = shipLine();
  int best = 0;
  long bestCost = 0;
  for (int c = 1; c <= kMapCells; ++c) {
    if (!targetStands(c) || c == bannedCell_) continue;
    const int centre = centreLine(c);
    long vertical = 0;
    if (centre < ship - kAheadLimit) vertical = ship - kAheadLimit - centre;
    if (centre > ship - kShotReach) vertical = 2L * (centre - (ship - kShotReach));  // backwards
    const long cost = std::labs(aimX(c) - x) + vertical;
    if (best == 0 || cost < bestCost) {
      best = c;
      bestCost = cost;
    }
  }
  if (best == 0 && bannedCell_ != 0 && targetStands(bannedCell_)) best = bannedCell_;
  return best;
}

// Lines the ship up below the nearest enemy ahead and fires up at it.
bool MissionPilot::huntKeys(uint8_t& dirs, bool& fire) const {
  int best = 0;
  for (int e = 1; e <= kEnemySlots; ++e) {
    if (!enemyActive[e]) continue;
    const int ahead = kShipLine - enemies[e].y;
    if (ahead < kHuntNear || ahead > kHuntFar || std::abs(enemies[e].x - player.x) > kHuntWidth) continue;
    if (best == 0 || enemies[e].y > enemies[best].y) best = e;
  }
  if (best == 0) return false;
  const int dx = enemies[best].x + 2 - player.x;
  dirs = kKeyUp;
  if (dx > 4) dirs |= kKeyRight;
  if (dx < -4) dirs |= kKeyLeft;
  fire = dirs == kKeyUp;
  return true;
}

// The sightseeing flight: up to the top of the map and back to the bottom, weaving from side to
// side; fires while flying straight along a column that holds a standing target.
uint8_t MissionPilot::tourKeys(bool& fire) {
  ++tourFrames_;
  const int top = viewTop();
  // Odd legs fly up, even legs down; after the last leg the tour is over.
  if (tour_ % 2 == 1 && top <= kTourTop) ++tour_;
  if (tour_ % 2 == 0 && top >= kTourBottom) tour_ = tour_ == kTourLegs ? 0 : tour_ + 1;
  const uint8_t vertical = tour_ % 2 == 1 ? kKeyUp : kKeyDown;
  const int wantX = kTourCentre + static_cast<int>(kTourSwing * std::sin(tourFrames_ / kTourPeriod));
  const int dx = wantX - player.x;
  uint8_t dirs = vertical;
  if (dx > kTourSlack) dirs |= kKeyRight;
  if (dx < -kTourSlack) dirs |= kKeyLeft;
  fire = false;
  if (dirs == vertical) {
    const int column = player.x / kCell;
    for (int r = 0; r < 32 && !fire; ++r) fire = targetStands(10 * r + column + 1);
  }
  return dirs;
}

uint8_t MissionPilot::nextKeys() {
  if (bannedFrames_ > 0 && --bannedFrames_ == 0) bannedCell_ = 0;
  if (goal_ == 0 || !targetStands(goal_)) {
    goal_ = chooseGoal();
    framesOnGoal_ = 0;
  } else if (++framesOnGoal_ > kGiveUpFrames) {
    bannedCell_ = goal_;
    bannedFrames_ = kBanFrames;
    goal_ = chooseGoal();
    framesOnGoal_ = 0;
  }
  if (goal_ == 0) return kKeyUp;

  const int dx = aimX(goal_) - player.x;
  const int centre = centreLine(goal_);
  const int ship = shipLine();
  uint8_t dirs = 0;
  bool fire = false;
  if (hunt_ && huntKeys(dirs, fire)) {
    // the enemy first
  } else if (tour_ != 0) {
    dirs = tourKeys(fire);
  } else if (std::abs(dx) > kAimSlack) {
    const uint8_t side = dx > 0 ? kKeyRight : kKeyLeft;
    if (centre < ship - kAheadLimit) {
      dirs = kKeyUp | side;
    } else if (centre > ship + kAheadLimit / 2) {
      dirs = kKeyDown | side;
    } else {
      dirs = side;
      fire = targetInLevelLine(dx);
    }
  } else {
    dirs = centre <= ship - kShotReach ? kKeyUp : kKeyDown;
    fire = true;
  }
  uint8_t keys = static_cast<uint8_t>(dirs | (fire ? kKeySpace : 0));
  // The player step applies a direction only when the key byte changes; when the byte asked for
  // equals the last one but the ship flies elsewhere (as at a mission's start), change the Fire bit.
  int vx = 0, vy = 0;
  directionVelocity(dirs, vx, vy);
  if (keys == lastKeys && (player.vx != vx || player.vy != vy)) keys ^= kKeySpace;
  return keys;
}

std::string setUpGameInProcess() {
  hostSettings.headless = true;
  hostSettings.virtualClock = true;
  hostSettings.builtinData = false;
  egaMode = false;
  setVideoMode(0x0D);
  setUpTables();
  // The start-up values of everything that lives across missions.
  randomSeed = 0;
  spawnTick = 0;
  keyBits = 0;
  lastKeys = 0;
  fireDelay = 0;
  shotFrame = 9;
  drawPage = 0;
  shadowColour = 7;
  if (pictureBuffer == nullptr) allocatePictureBuffer();
  if (fileBuffer == nullptr) allocateFileBuffer();
  if (!loadSpriteBank("blocks.spr", blocksBank)) return "blocks.spr";
  if (!loadSpriteBank("ships.spr", shipsBank)) return "ships.spr";
  if (!loadFont()) return "vantr.fnt";
  for (int i = 1; i <= kStars; ++i) {
    starX[i] = static_cast<int16_t>(random(320));
    starY[i] = static_cast<uint8_t>(random(140));
  }
  return "";
}

std::string builtDataSetDir() {
  const std::string build = TCGAME_BUILD_DIR;
  for (const std::string& dir : {build + "/data/dataset", build + "/dataset"}) {
    if (access((dir + "/mapl1").c_str(), R_OK) == 0) return dir;
  }
  return build + "/data/dataset";
}

void startMissionInProcess(uint8_t n) {
  mission = n;
  loadMission(n);
  missionIntro(n);
  tuneSelect = 2;
  applySoundValue();
}

MissionRun flyMission(int maxFrames, bool demo) {
  MissionRun run;
  run.targetsAtStart = targetsLeft;
  MissionPilot pilot(demo);
  while (targetsLeft != 0 && run.frames < maxFrames) {
    const uint8_t keys = pilot.nextKeys();
    keyBits = keys;
    run.keys.push_back(keys);
    playFrame();
    ++run.frames;
  }
  run.won = targetsLeft == 0;
  return run;
}
