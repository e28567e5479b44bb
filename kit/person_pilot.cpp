// SPDX-License-Identifier: GPL-2.0-or-later
// The person-like pilot: pictures kept for its reaction time, a decision every 8 to 10 frames
// from an old picture and its own rough sense of where the ship has got to since, and a dodge
// when something it saw is heading within its margin.
#include "kit/person_pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "world/map.h"
#include "world/state.h"

namespace tcdata {

namespace {

constexpr int kMotionFrames = 4;      // the older picture that motion is judged from
constexpr int kDecideMin = 8;         // frames between decisions: 8, 9 or 10
constexpr int kDecideSpread = 3;
constexpr int kHorizon = 20;          // frames ahead that a threat is looked for
constexpr int kAimSlack = 6;          // near enough to the column to fly along it
constexpr int kAimWobble = 5;         // each target is lined up this many pixels off at most
constexpr int kPassBeyond = 30;       // in line, the ship flies this far past the target's centre
constexpr int kGiveUpFrames = 900;    // frames on one target before trying another for a while
constexpr int kBanFrames = 300;
constexpr int kBonusAhead = 70;       // a bonus this near (ahead, behind, aside) is gone for
constexpr int kBonusBehind = 20;
constexpr int kBonusAside = 60;
constexpr int kInvisibleSafe = 20;    // invisible for at least this long: nothing can hit the ship
constexpr int kSameThing = 24;        // an object this near in the older picture is the same one

}  // namespace

PersonPilot::PersonPilot(uint32_t seed) : random_(0x9E3779B97F4A7C15ULL * (seed + 1)) {
  reaction_ = 11 + static_cast<int>(chance(3));          // 11..13 frames
  ownSense_ = 0.55 + 0.05 * static_cast<double>(chance(7));  // 0.55..0.85
  margin_ = 3 + static_cast<int>(chance(4));             // 3..6 pixels
}

uint32_t PersonPilot::chance(uint32_t n) {
  // splitmix64: the same numbers on every machine for a seed
  uint64_t z = (random_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<uint32_t>(z % n);
}

void PersonPilot::takeIn(Picture& p) const {
  p.mapY = viewTop();
  p.shipX = player.x;
  const auto look = [&p](const auto& table, int size, std::vector<Thing>& into) {
    into.clear();
    for (int i = 1; i <= std::decay_t<decltype(table)>::kUsable; ++i) {
      const GameObject& o = table.slot[i];
      if (table.active[i] && showsOnScreen(o, size, size)) into.push_back({i, o.x, o.y + p.mapY, o.width, o.height});
    }
  };
  look(enemyShots, kShotSprite, p.shots);
  look(enemies, kObjectSprite, p.enemies);
  look(bonuses, kObjectSprite, p.bonuses);
  p.targets.look(p.mapY);
}

// Towards the target it has chosen: across to its column (up or down as well when it is far
// ahead or behind), then along the column over it and back, firing all the while.
uint8_t PersonPilot::targetWish(int x, int mapY) {
  if (bannedCell_ != 0 && frame_ >= bannedUntil_) bannedCell_ = 0;
  if (goal_ == 0 || !targets_.knows(goal_) || framesOnGoal_ > kGiveUpFrames) {
    if (goal_ != 0 && targets_.knows(goal_)) {
      bannedCell_ = goal_;
      bannedUntil_ = frame_ + kBanFrames;
    }
    goal_ = targets_.nearest(x, mapY, bannedCell_);
    framesOnGoal_ = 0;
    aimError_ = static_cast<int>(chance(2 * kAimWobble + 1)) - kAimWobble;
  }
  if (goal_ == 0) {
    if (mapY <= kTopMapY + 10) sweepUp_ = false;
    if (mapY >= kBottomMapY - 30) sweepUp_ = true;
    return sweepUp_ ? kKeyUp : kKeyDown;
  }
  const int dx = aimX(goal_) + aimError_ - x;
  const int centre = centreLine(goal_);
  const int ship = mapY + kShipLine;
  if (std::abs(dx) > kAimSlack) {
    const uint8_t side = dx > 0 ? kKeyRight : kKeyLeft;
    if (centre < ship - kAheadLimit) return kKeyUp | side;
    if (centre > ship + kAheadLimit / 2) return kKeyDown | side;
    return side;
  }
  if (centre >= ship + kPassBeyond) upward_ = false;
  if (centre <= ship - kPassBeyond) upward_ = true;
  return upward_ ? kKeyUp : kKeyDown;
}

// Towards a bonus that the picture shows near the ship.
bool PersonPilot::bonusWish(const Picture& p, int x, int mapY, uint8_t& dirs) const {
  int best = -1;
  for (size_t i = 0; i < p.bonuses.size(); ++i) {
    const Thing& b = p.bonuses[i];
    const int above = mapY + kShipLine - b.y, aside = b.x - x;
    if (above > kBonusAhead || -above > kBonusBehind || std::abs(aside) > kBonusAside) continue;
    if (best < 0 || std::abs(above) + std::abs(aside) <
                        std::abs(mapY + kShipLine - p.bonuses[best].y) + std::abs(p.bonuses[best].x - x))
      best = static_cast<int>(i);
  }
  if (best < 0) return false;
  const Thing& b = p.bonuses[best];
  const int above = mapY + kShipLine - b.y, aside = b.x - x;
  dirs = above >= 0 ? kKeyUp : kKeyDown;
  if (aside > 6) dirs |= kKeyRight;
  if (aside < -6) dirs |= kKeyLeft;
  return true;
}

// What the picture at `age` shows, judged against the picture kMotionFrames older: each shot and
// enemy where it will be now, flying straight on at the speed the two pictures show (an object
// new in the later picture is taken to stand still over the map).
std::vector<PersonPilot::Moving> PersonPilot::judge(const Picture& p, const Picture& before, int age) const {
  std::vector<Moving> out;
  const auto add = [&](const std::vector<Thing>& now, const std::vector<Thing>& then, bool enemy) {
    for (const Thing& t : now) {
      double vx = 0, vy = 0;
      for (const Thing& o : then) {
        if (o.slot == t.slot && std::abs(o.x - t.x) <= kSameThing && std::abs(o.y - t.y) <= kSameThing) {
          vx = static_cast<double>(t.x - o.x) / kMotionFrames;
          vy = static_cast<double>(t.y - o.y) / kMotionFrames;
          break;
        }
      }
      out.push_back({t.x + vx * age, t.y + vy * age, vx, vy, t.w, t.h, enemy});
    }
  };
  add(p.shots, before.shots, false);
  add(p.enemies, before.enemies, true);
  return out;
}

// How badly flying dir from (x, mapY) for the horizon runs into what was judged: every frame of
// a hit counts, the sooner the more.
long PersonPilot::exposure(const std::vector<Moving>& things, int x, int mapY, int dir) const {
  long total = 0;
  int sx = x, my = mapY;
  for (int k = 1; k <= kHorizon; ++k) {
    sx = std::clamp(sx + kCompassVx[dir], kLeftX, kRightX);
    my = std::clamp(my + kCompassVy[dir], kTopMapY, kBottomMapY);
    const int sy = my + kShipLine;
    for (const Moving& t : things) {
      const double dx = t.x + t.vx * k - sx, dy = t.y + t.vy * k - sy;
      bool hit;
      if (t.enemy) {
        hit = std::abs(dx) < kRamDistance + margin_ && std::abs(dy) < kRamDistance + margin_;
      } else {
        hit = dx > -(t.w + margin_) && dx < kShipSize + margin_ && dy > -(t.h + margin_) && dy < kShipSize + margin_;
      }
      if (hit) total += kHorizon + 1 - k;
    }
  }
  return total;
}

// The wished direction when nothing judged comes within the margin on it; else the direction
// least exposed, the nearer the wish the better.
uint8_t PersonPilot::dodge(const std::vector<Moving>& things, int x, int mapY, uint8_t wanted) const {
  const int want = compassIndex(wanted);
  if (exposure(things, x, mapY, want) == 0) return wanted;
  long bestCost = 0;
  int best = want;
  for (int d = 0; d < 8; ++d) {
    const int turn = std::min(std::abs(d - want), 8 - std::abs(d - want));
    const long cost = 100 * exposure(things, x, mapY, d) + 10 * turn;
    if (d == 0 || cost < bestCost) {
      bestCost = cost;
      best = d;
    }
  }
  return kCompass[best];
}

void PersonPilot::decide() {
  const int age = reaction_ - 1 + static_cast<int>(chance(3));
  const Picture& p = aged(age);
  targets_.remember(p.targets);
  // Where the ship is now, as the person feels it: where the picture showed it, plus part of
  // the flight it has made since.
  double fx = 0, fy = 0;
  for (int a = 1; a <= age; ++a) {  // the frames flown since the picture was taken
    fx += flown_[(frame_ - a + kKept * 64) % kKept][0];
    fy += flown_[(frame_ - a + kKept * 64) % kKept][1];
  }
  const int x = p.shipX + static_cast<int>(std::lround(ownSense_ * fx));
  const int mapY = p.mapY + static_cast<int>(std::lround(ownSense_ * fy));
  uint8_t wanted = targetWish(x, mapY);
  bonusWish(p, x, mapY, wanted);
  if (shipVisible == 0 && invisTimer > kInvisibleSafe) {
    dirs_ = wanted;
  } else {
    dirs_ = dodge(judge(p, aged(age + kMotionFrames), age), x, mapY, wanted);
  }
  const int hold = kDecideMin + static_cast<int>(chance(kDecideSpread));
  framesOnGoal_ += hold;
  nextDecision_ = frame_ + hold;
}

uint8_t PersonPilot::nextKeys() {
  takeIn(pictures_[frame_ % kKept]);
  if (frame_ >= nextDecision_ && frame_ >= reaction_ + 1 + kMotionFrames) decide();
  const int i = compassIndex(dirs_);
  flown_[frame_ % kKept] = {kCompassVx[i], kCompassVy[i]};
  ++frame_;
  return keysFor(dirs_, true);
}

}  // namespace tcdata
