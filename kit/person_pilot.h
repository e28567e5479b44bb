// SPDX-License-Identifier: GPL-2.0-or-later
// The playtest's default pilot: it plays as a person does. It acts on pictures of the screen as
// they were a reaction time (about 12 frames) before, and judges how things move only from a
// second picture 4 frames older still; it makes up its mind every 8 to 10 frames and holds the
// keys in between; it knows only roughly how far its own ship has flown since the picture, so it
// overshoots a target's column and corrects; it remembers the targets it has seen, lines up under
// the nearest and shoots along its column, takes a bonus that comes its way, and dodges only
// what it judges will come within a margin of its ship (shots and enemies flying straight on: it
// knows nothing of the enemies' scripts). It never hunts enemies. Its traits (reaction time,
// its sense of its own motion, its margin) and every choice it leaves to chance come from a
// seed, so one seed always plays the same game.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "kit/pilot.h"

namespace tcdata {

class PersonPilot : public Pilot {
 public:
  explicit PersonPilot(uint32_t seed);
  uint8_t nextKeys() override;

 private:
  struct Thing {  // one object as a picture shows it: x on the screen, y over the map
    int slot, x, y, w, h;
  };
  struct Picture {
    int mapY = 0, shipX = 0;
    std::vector<Thing> shots, enemies, bonuses;
    TargetsInView targets;
  };
  struct Moving {  // an object as judged from two pictures: where it is now and its velocity
    double x, y, vx, vy;
    int w, h;
    bool enemy;
  };
  static constexpr int kKept = 20;  // pictures remembered, newest first by age

  uint32_t chance(uint32_t n);  // 0..n-1 from the seed's sequence
  void takeIn(Picture& p) const;
  const Picture& aged(int age) const { return pictures_[(frame_ - age + kKept * 64) % kKept]; }
  uint8_t targetWish(int x, int mapY);
  bool bonusWish(const Picture& p, int x, int mapY, uint8_t& dirs) const;
  std::vector<Moving> judge(const Picture& p, const Picture& before, int age) const;
  long exposure(const std::vector<Moving>& things, int x, int mapY, int dir) const;
  uint8_t dodge(const std::vector<Moving>& things, int x, int mapY, uint8_t wanted) const;
  void decide();

  uint64_t random_;
  int reaction_;     // frames from a picture to the decision it leads to
  double ownSense_;  // the share of its own flight since the picture that it allows for
  int margin_;       // pixels around a shot's or enemy's box that it keeps clear of
  std::array<Picture, kKept> pictures_;
  std::array<std::array<int, 2>, kKept> flown_{};  // the ship's velocity (x, y) each frame
  int frame_ = 0;
  int nextDecision_ = 0;
  uint8_t dirs_ = kKeyUp;
  TargetMemory targets_;
  int goal_ = 0;
  int aimError_ = 0;  // pixels off the column it lines up with, new for every target
  int framesOnGoal_ = 0;
  int bannedCell_ = 0;
  int bannedUntil_ = 0;  // the frame from which the banned target may be chosen again
  bool upward_ = true;
  bool sweepUp_ = true;
};

}  // namespace tcdata
