// SPDX-License-Identifier: GPL-2.0-or-later
// The endless build: the playtest pilot of the data kit plays the hardest mission of the built
// free data set, is hit, and never loses a ship from the count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "kit/playtest.h"
#include "world/state.h"

namespace {

const std::string kDataSet = std::string(TCGAME_BUILD_DIR) + "/data/dataset";

TEST(MissionsEndlessBuild, IsTheEndlessVariant) { EXPECT_TRUE(kEndless); }

TEST(MissionsEndlessBuild, HitsNeverLowerTheShipCount) {
  ASSERT_EQ(chdir(kDataSet.c_str()), 0) << "no built data set in " << kDataSet;
  const tcdata::MissionReport r = tcdata::playtestMission(10);
  EXPECT_TRUE(r.won);
  EXPECT_GT(r.shipsLost(), 0) << "mission 10 hits the pilot";
  EXPECT_EQ(ships, 20);
  EXPECT_EQ(r.creditsUsed, 0);
}

}  // namespace
