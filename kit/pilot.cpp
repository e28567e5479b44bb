// SPDX-License-Identifier: GPL-2.0-or-later
// The playtest's expert pilot: sight with a reaction time, a memory of targets, a wish for
// the frame (a bonus, an enemy ahead, the next target), and a check of the wish against what it
// foresees of the shots and enemies it saw.
#include "kit/pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gfx/display.h"
#include "io/keyboard.h"
#include "world/map.h"
#include "world/state.h"

namespace tcdata {

namespace {

// Targets.
constexpr int kAimSlack = 2;       // close enough: the ship moves 3 pixels a frame
constexpr int kPassBeyond = 30;    // in line, the ship flies this far past the target's centre
constexpr int kGiveUpFrames = 900; // frames on one target before trying another for a while
constexpr int kBanFrames = 300;
// Enemies ahead this far (lines above the ship) and no further off to the side are hunted.
constexpr int kHuntNear = 8;
constexpr int kHuntFar = 66;
constexpr int kHuntWidth = 110;
// Bonuses this far above or below the ship's line and off to the side are gone for.
constexpr int kBonusAbove = 110;
constexpr int kBonusBelow = 40;
constexpr int kBonusWidth = 150;

// Foresight.
constexpr int kHorizon = kPlanFrames;
constexpr int kSwerveFrames = 8;   // a swerve: another direction for this long, then the wish
constexpr int kShotMargin = 3;     // pixels kept clear of a shot's box
constexpr int kEnemyMargin = 8;    // and of an enemy's ram distance
constexpr double kQuarterTurnFrames = 12;
constexpr int kCloseGap = 8;       // a plan passing closer than this early on is less welcome
constexpr int kCloseFrames = 14;
constexpr int kInvisibleSafe = 20; // invisible for at least this long: nothing can hit the ship

// The objects of table that show in the play area (w x h: their sprites' size), as seen.
template <typename Table>
void lookAt(const Table& table, int w, int h, int mapY, std::vector<ExpertPilot::Seen>& into) {
  into.clear();
  for (int i = 1; i <= Table::kUsable; ++i) {
    const GameObject& o = table.slot[i];
    if (table.active[i] && showsOnScreen(o, w, h)) into.push_back({o.x, o.y + mapY, o.vx, o.vy, o.width, o.height});
  }
}

}  // namespace

bool showsOnScreen(const GameObject& o, int w, int h) {
  return o.x > -w && o.x < 320 && o.y > -h && o.y < kViewLines;
}

int compassIndex(uint8_t dirs) {
  for (int i = 0; i < 8; ++i)
    if (kCompass[i] == dirs) return i;
  return -1;
}

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int viewTop() { return static_cast<int>(scrollOffset) / 40 - 500; }
int aimX(int cell) { return kCell * ((cell - 1) % 10) + kAimOffset; }
int centreLine(int cell) { return kCell * ((cell - 1) / 10) + kCell / 2; }

void ExpertPilot::look(Sight& sight) const {
  sight.mapY = viewTop();
  lookAt(enemyShots, kShotSprite, kShotSprite, sight.mapY, sight.shots);
  lookAt(enemies, kObjectSprite, kObjectSprite, sight.mapY, sight.enemies);
  lookAt(bonuses, kObjectSprite, kObjectSprite, sight.mapY, sight.bonuses);
  sight.targets.look(sight.mapY);
}

void TargetsInView::look(int mapY) {
  standing.clear();
  firstRow = std::max(0, floorDiv(mapY, kCell));
  lastRow = std::min(31, floorDiv(mapY + kViewLines - 1, kCell));
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int k = 0; k < 10; ++k) {
      const int c = 10 * r + k + 1;
      if (mapTargetLink[c] != 0 || mapTargetHp[c] > 0) standing.push_back(c);
    }
  }
}

void TargetMemory::remember(const TargetsInView& view) {
  for (int r = view.firstRow; r <= view.lastRow; ++r)
    for (int k = 0; k < 10; ++k) known_[10 * r + k + 1] = false;
  for (int c : view.standing) known_[c] = true;
}

int TargetMemory::nearest(int x, int mapY, int banned) const {
  const int ship = mapY + kShipLine;
  int best = 0;
  long bestCost = 0;
  for (int c = 1; c <= kMapCells; ++c) {
    if (!known_[c] || c == banned) continue;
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
  if (best == 0 && banned != 0 && known_[banned]) best = banned;
  return best;
}

// Flies to the chosen target, lines the ship up with its column and fires along it; with no
// target known, flies up the map (and back down once the top is reached).
ExpertPilot::Wish ExpertPilot::targetWish() {
  if (bannedFrames_ > 0 && --bannedFrames_ == 0) bannedCell_ = 0;
  if (goal_ == 0 || !targets_.knows(goal_)) {
    goal_ = targets_.nearest(player.x, viewTop(), bannedCell_);
    framesOnGoal_ = 0;
  } else if (++framesOnGoal_ > kGiveUpFrames) {
    bannedCell_ = goal_;
    bannedFrames_ = kBanFrames;
    goal_ = targets_.nearest(player.x, viewTop(), bannedCell_);
    framesOnGoal_ = 0;
  }
  Wish w;
  const int top = viewTop();
  if (goal_ == 0) {
    if (top <= kTopMapY + 10) sweep_ = 1;
    if (top >= kBottomMapY - 30) sweep_ = 0;
    w.dirs = sweep_ == 0 ? kKeyUp : kKeyDown;
    w.fire = true;
    return w;
  }
  const int dx = aimX(goal_) - player.x;
  const int centre = centreLine(goal_);
  const int ship = top + kShipLine;
  if (std::abs(dx) > kAimSlack) {
    const uint8_t side = dx > 0 ? kKeyRight : kKeyLeft;
    if (centre < ship - kAheadLimit) {
      w.dirs = kKeyUp | side;
    } else if (centre > ship + kAheadLimit / 2) {
      w.dirs = kKeyDown | side;
    } else {
      w.dirs = side;
      // A level shot: fire when a known target stands in the ship's row on that side.
      const int line = ship - 8;
      const int row = line >= -15 ? (line + 16) / 32 : -1;
      const int column = player.x / kCell;
      for (int k = 0; k < 10 && row >= 0 && row <= 31 && !w.fire; ++k)
        w.fire = ((dx > 0 && k > column) || (dx < 0 && k < column)) && targets_.knows(10 * row + k + 1);
    }
  } else {
    // In line: pass over the target and back, shooting ahead, so that the ship never hovers
    // where the target's gun or hangar puts its shots and enemies.
    if (centre >= ship + kPassBeyond) upward_ = false;
    if (centre <= ship - kPassBeyond) upward_ = true;
    w.dirs = upward_ ? kKeyUp : kKeyDown;
    w.fire = true;
  }
  return w;
}

// Goes for a bonus it can reach: up (or down) towards its line while closing in from the side.
bool ExpertPilot::bonusWish(const Sight& sight, Wish& w) const {
  const int top = viewTop();
  const int age = kReactionFrames;
  int bestDistance = 0;
  bool found = false;
  for (const Seen& b : sight.bonuses) {
    const int bx = b.x + b.vx * age;
    const int by = b.y + b.vy * age - top;  // on the screen now
    const int dx = bx - player.x - 3;       // centre on centre
    const int above = kShipLine - by;
    if (above > kBonusAbove || -above > kBonusBelow || std::abs(dx) > kBonusWidth) continue;
    if (std::abs(dx) > std::abs(above) + 24) continue;  // it would pass before the ship got there
    const int distance = std::abs(dx) + std::abs(above);
    if (found && distance >= bestDistance) continue;
    found = true;
    bestDistance = distance;
    uint8_t dirs = 0;
    if (above > 4) dirs = kKeyUp;
    if (above < -kShipSize + 4) dirs = kKeyDown;
    if (dx > 2) dirs |= kKeyRight;
    if (dx < -2) dirs |= kKeyLeft;
    if (dirs == 0) dirs = kKeyUp;
    w.dirs = dirs;
    w.fire = (dirs & (kKeyLeft | kKeyRight)) == 0;
  }
  return found;
}

// Lines the ship up below the nearest enemy ahead and fires up at it.
bool ExpertPilot::huntWish(const Sight& sight, Wish& w) const {
  const int top = viewTop();
  const int age = kReactionFrames;
  bool found = false;
  int bestY = 0, bestX = 0;
  for (const Seen& e : sight.enemies) {
    const int ex = e.x + e.vx * age;
    const int ey = e.y + e.vy * age - top;
    const int ahead = kShipLine - ey;
    if (ahead < kHuntNear || ahead > kHuntFar || std::abs(ex - player.x) > kHuntWidth) continue;
    if (!found || ey > bestY) {
      found = true;
      bestY = ey;
      bestX = ex;
    }
  }
  if (!found) return false;
  const int dx = bestX + 2 - player.x;
  w.dirs = kKeyUp;
  if (dx > 4) w.dirs |= kKeyRight;
  if (dx < -4) w.dirs |= kKeyLeft;
  w.fire = true;
  return true;
}

ExpertPilot::Wish ExpertPilot::wish(const Sight& sight) {
  Wish target = targetWish();  // keeps the goal up to date every frame
  Wish w;
  if (bonusWish(sight, w) || huntWish(sight, w)) return w;
  return target;
}

// Where each enemy seen may be t frames after the sight (t = 0..kForesight): flying straight on,
// or swinging round either way as the scripts' turns do (a quarter turn in about
// kQuarterTurnFrames frames). Three paths an enemy.
std::vector<ExpertPilot::Path> ExpertPilot::foreseeEnemies(const Sight& sight) {
  std::vector<Path> paths;
  for (const Seen& o : sight.enemies) {
    for (const double side : {0.0, 1.0, -1.0}) {
      const double w = side * 1.5707963 / kQuarterTurnFrames, c = std::cos(w), sn = std::sin(w);
      double x = o.x, y = o.y, vx = o.vx, vy = o.vy;
      Path& path = paths.emplace_back();
      for (int t = 0; t <= kForesight; ++t) {
        path[t] = {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
        x += vx;
        y += vy;
        const double nvx = vx * c - vy * sn, nvy = vx * sn + vy * c;
        vx = nvx;
        vy = nvy;
      }
    }
  }
  return paths;
}

// The cost of a plan: direction first for swerve frames, then the wished direction, to the
// horizon. Each frame the ship would be hit (by a shot flown on straight, or by an enemy on any of
// its paths) costs the more the sooner it comes; then turning away from the wish, a swerve, a
// change of direction, and passing close to a shot.
long ExpertPilot::planCost(const Sight& sight, const std::vector<Path>& enemyPaths, int first, int swerve,
                     int want) const {
  int sx = player.x, mapY = viewTop();
  long exposure = 0;
  int closest = 1 << 20;
  for (int k = 1; k <= kHorizon; ++k) {
    const int dir = k <= swerve ? first : want;
    sx = std::clamp(sx + kCompassVx[dir], kLeftX, kRightX);
    mapY = std::clamp(mapY + kCompassVy[dir], kTopMapY, kBottomMapY);
    const int sy = mapY + kShipLine;
    const int t = kReactionFrames + k;
    bool hit = false;
    for (const Seen& s : sight.shots) {
      const int dx = s.x + s.vx * t - sx, dy = s.y + s.vy * t - sy;
      if (dx > -(s.w + kShotMargin) && dx < kShipSize + kShotMargin && dy > -(s.h + kShotMargin) &&
          dy < kShipSize + kShotMargin) {
        hit = true;
        break;
      }
      if (k <= kCloseFrames) {
        const int gx = dx >= kShipSize ? dx - kShipSize : (dx <= -s.w ? -s.w - dx : 0);
        const int gy = dy >= kShipSize ? dy - kShipSize : (dy <= -s.h ? -s.h - dy : 0);
        closest = std::min(closest, std::max(gx, gy));
      }
    }
    for (size_t e = 0; e < enemyPaths.size() && !hit; ++e) {
      const int dx = enemyPaths[e][t][0] - sx, dy = enemyPaths[e][t][1] - sy;
      hit = std::abs(dx) < kRamDistance + kEnemyMargin && std::abs(dy) < kRamDistance + kEnemyMargin;
    }
    if (hit) exposure += kHorizon + 1 - k;
  }
  const int turn = std::min(std::abs(first - want), 8 - std::abs(first - want));
  const int current = compassIndex(static_cast<uint8_t>(lastKeys & 0x0F));
  long cost = 100 * exposure + 10 * turn + (swerve == kHorizon ? 0 : 3) + (first == current ? 0 : 1);
  if (exposure == 0 && closest < kCloseGap) cost += 2 * (kCloseGap - closest);
  return cost;
}

// The direction to fly: the wished one when what the pilot saw leaves it clear for the coming
// frames, else the nearest direction (or a short swerve before the wish) that is clear, else the
// one least exposed.
uint8_t ExpertPilot::safeDirection(const Sight& sight, uint8_t wanted) const {
  if (shipVisible == 0 && invisTimer > kInvisibleSafe) return wanted;
  const int want = compassIndex(wanted);
  const std::vector<Path> enemyPaths = foreseeEnemies(sight);
  long bestCost = 0;
  int bestDir = want;
  bool haveBest = false;
  for (int d = 0; d < 8; ++d) {
    for (int swerve : {kHorizon, kSwerveFrames}) {
      if (d == want && swerve != kHorizon) continue;
      const long cost = planCost(sight, enemyPaths, d, swerve, want);
      if (!haveBest || cost < bestCost) {
        haveBest = true;
        bestCost = cost;
        bestDir = d;
      }
    }
  }
  return kCompass[bestDir];
}

uint8_t ExpertPilot::nextKeys() {
  look(sights_[seen_ % kReactionFrames]);
  ++seen_;
  // The oldest page kept is the one the pilot reacts to now; before it has seen that many, it has
  // seen nothing yet.
  static const Sight kNothing;
  const Sight& sight = seen_ < kReactionFrames ? kNothing : sights_[seen_ % kReactionFrames];
  targets_.remember(sight.targets);
  const Wish w = wish(sight);
  const uint8_t dirs = safeDirection(sight, w.dirs);
  const bool fire = dirs == w.dirs ? w.fire : (dirs & (kKeyUp | kKeyDown)) != 0;
  return keysFor(dirs, fire);
}

uint8_t keysFor(uint8_t dirs, bool fire) {
  uint8_t keys = static_cast<uint8_t>(dirs | (fire ? kKeySpace : 0));
  const int i = compassIndex(dirs);
  if (keys == lastKeys && (player.vx != kCompassVx[i] || player.vy != kCompassVy[i])) keys ^= kKeySpace;
  return keys;
}

}  // namespace tcdata
