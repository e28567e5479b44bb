// SPDX-License-Identifier: GPL-2.0-or-later
// The mission loader: every array from its place in the file, the cell records, the palette,
// targetsLeft, the map image in display memory, the start values, and bad mission files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/sprites.h"
#include "machine/vga.h"
#include "tests/support/world1_fixture.h"
#include "world/map.h"
#include "world/state.h"

namespace {

// A test fills in mission, and load writes its bytes under the mission's file name before calling
// loadMission, so changes made after load have no effect until the next one.
class MissionLoad : public World1Test {
 protected:
  EnteredTempDir dir;
  World1Mission mission;

  void load(uint8_t n = 1) {
    dir.write(missionFileName(n), mission.bytes());
    loadMission(n);
  }
  // Rising bytes make a shifted or shortened copy visible at some index.
  static std::array<uint8_t, 40> script(uint8_t first) {
    std::array<uint8_t, 40> s{};
    for (int k = 0; k < 40; ++k) s[k] = static_cast<uint8_t>(first + k);
    return s;
  }
};

TEST_F(MissionLoad, ReadsEveryArrayFromItsPlaceInTheFile) {
  for (int i = 0; i < 320; ++i) {
    // Tiles stay within the bank or are 255, since loading also draws them. The other arrays use
    // different factors and offsets, so reading one array from another's place gives wrong values.
    mission.tile[i] = static_cast<uint8_t>(i % 7 == 0 ? 255 : i % kWorld1Blocks);
    mission.shotDirs[i] = static_cast<uint8_t>(i * 3 + 1);
    mission.targetHp[i] = static_cast<uint8_t>(i * 5 + 2);
    mission.spawnPeriod[i] = static_cast<uint8_t>(i * 7 + 3);
    mission.shotSpeed[i] = static_cast<uint8_t>(i * 11 + 4);
    mission.aimed[i] = static_cast<uint8_t>(i * 13 + 5);
    mission.shotKind[i] = static_cast<uint8_t>(i * 17 + 6);
    mission.targetLink[i] = static_cast<uint16_t>(i * 263 + 0x0100);  // both bytes vary
  }
  load();
  for (int c = 1; c <= 320; ++c) {
    SCOPED_TRACE(c);
    // The file arrays count from 0 and the game's tables from 1, so cell c comes from element c -
    // 1.
    EXPECT_EQ(mapTile[c], mission.tile[c - 1]);
    EXPECT_EQ(mapShotDirs[c], mission.shotDirs[c - 1]);
    // Hit points are held signed; the cast compares the raw byte, such as 152 in the file against
    // -104 in the table.
    EXPECT_EQ(static_cast<uint8_t>(mapTargetHp[c]), mission.targetHp[c - 1]);
    EXPECT_EQ(mapSpawnPeriod[c], mission.spawnPeriod[c - 1]);
    EXPECT_EQ(mapShotSpeed[c], mission.shotSpeed[c - 1]);
    EXPECT_EQ(mapAimed[c], mission.aimed[c - 1]);
    EXPECT_EQ(mapShotKind[c], mission.shotKind[c - 1]);
    EXPECT_EQ(mapTargetLink[c], mission.targetLink[c - 1]);
  }
}

TEST_F(MissionLoad, AFileWithoutRecordsClearsEveryCellRow) {
  // The non-zero fill makes the zeros below the loader's own work.
  std::memset(cellRow, 0xA5, sizeof cellRow);
  ASSERT_EQ(mission.bytes().size(), 2936u);
  load();
  for (int c = 1; c <= 320; ++c)
    for (int b = 0; b < kCellRowBytes; ++b) ASSERT_EQ(cellRow[c][b], 0) << "cell " << c << " byte " << b;
}

TEST_F(MissionLoad, ARecordFillsBytes0To39OfItsCellAndALaterOneWins) {
  // Cells 1 and 320 are the ends of the valid range. Cell 17 comes twice and keeps the bytes
  // starting at 200, because records are applied in file order.
  mission.records.push_back({17, script(1)});
  mission.records.push_back({320, script(100)});
  mission.records.push_back({17, script(200)});
  mission.records.push_back({1, script(50)});
  load();
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(cellRow[17][k], static_cast<uint8_t>(200 + k));
    EXPECT_EQ(cellRow[320][k], static_cast<uint8_t>(100 + k));
    EXPECT_EQ(cellRow[1][k], static_cast<uint8_t>(50 + k));
  }
  // A cell row is longer than a record's 40 bytes; byte 40 and the neighbouring cells show that
  // the copy stops in time.
  EXPECT_EQ(cellRow[17][40], 0);
  EXPECT_EQ(cellRow[16][0], 0);
  EXPECT_EQ(cellRow[18][0], 0);
}

TEST_F(MissionLoad, RecordsNamingNoCellOfTheMapAreSkipped) {
  for (uint16_t cell : {0, 321, 1000, 65535}) mission.records.push_back({cell, script(9)});
  // A valid record after the skipped ones proves that their 40 bytes are still read past;
  // otherwise this one would be taken from the wrong place.
  mission.records.push_back({5, script(70)});
  load();
  EXPECT_EQ(cellRow[5][0], 70);
  for (int c = 0; c <= 320; ++c) {
    if (c == 5) continue;
    for (int b = 0; b < kCellRowBytes; ++b) ASSERT_EQ(cellRow[c][b], 0) << "cell " << c << " byte " << b;
  }
}

TEST_F(MissionLoad, ARecordCutShortByTheEndOfTheFileIsSkipped) {
  mission.records.push_back({8, script(30)});
  mission.records.push_back({9, script(60)});
  std::vector<uint8_t> bytes = mission.bytes();
  // A record is a two-byte cell number and 40 bytes, 42 in all. Each cut therefore damages only
  // the last record, and 41 leaves a single byte of it.
  for (size_t cut : {1u, 2u, 20u, 41u}) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> shortened(bytes.begin(), bytes.end() - static_cast<long>(cut));
    dir.write("mapl2", shortened);
    loadMission(2);
    EXPECT_EQ(cellRow[8][39], 30 + 39);
    for (int b = 0; b < kCellRowBytes; ++b) ASSERT_EQ(cellRow[9][b], 0);
  }
}

TEST_F(MissionLoad, CountsTargetsWithHitPoints1To127Only) {
  const uint8_t hp[] = {1, 127, 128, 200, 255, 0, 5};
  // The values land in cells 1, 21, 41 and so on. Read as signed bytes, 128, 200 and 255 become
  // -128, -56 and -1, so just 1, 127 and 5 count as targets.
  for (size_t i = 0; i < sizeof hp; ++i) mission.targetHp[i * 20] = hp[i];
  targetsLeft = 99;
  load();
  EXPECT_EQ(targetsLeft, 3);
  EXPECT_EQ(mapTargetHp[1 + 40], -128);
  EXPECT_EQ(mapTargetHp[1 + 60], -56);
  EXPECT_EQ(mapTargetHp[1 + 80], -1);
}

TEST_F(MissionLoad, TakesTheMissionColoursFromTheFile) {
  for (int i = 0; i < 48; ++i) mission.palette[i] = static_cast<uint8_t>(i * 5);
  load();
  // The file holds eight-bit colour parts and the display takes six bits, hence the shift: 235
  // becomes 58.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(targetPalette[i], (i * 5) >> 2) << i;
}

TEST_F(MissionLoad, DrawsEveryBlockIntoTheMapImageRowByRow) {
  for (int c = 1; c <= 320; ++c) mission.tile[c - 1] = static_cast<uint8_t>((c * 7) % kWorld1Blocks);
  mission.tile[0] = 0;      // block 0 is a real block
  mission.tile[44] = 255;   // no block
  mission.tile[319] = 255;
  mission.tile[200] = 60;   // a number with no block in the bank
  load();
  for (int c = 1; c <= 320; ++c) {
    const int row = (c - 1) / 10;
    const int column = (c - 1) % 10;
    const uint8_t tile = mission.tile[c - 1];
    const uint8_t want = tile < kWorld1Blocks ? world1BlockColour(tile) : 0;
    // A map row is 32 lines of 40 bytes, or 1280. Cell 45 gives row 4, column 4, so its block
    // begins at offset 25120, x 128.
    const int hits = world1CountColour(static_cast<uint16_t>(20000 + 1280 * row), 32 * column, 0, 32, 32, want);
    ASSERT_EQ(hits, 32 * 32) << "cell " << c;
  }
  EXPECT_EQ(drawPage, 0);
}

// A map drawn again from the same display state is put back from memory, exactly as drawing it
// again gives it (checked against a real drawing after another map took the memo's place).
TEST_F(MissionLoad, AMapDrawnAgainIsPutBackExactlyAsDrawn) {
  for (int c = 1; c <= 320; ++c) mission.tile[c - 1] = static_cast<uint8_t>((c * 11 + 3) % kWorld1Blocks);
  const VgaState start = vga;
  // The whole display state is put back before each load, since the memo depends on the display as
  // well as on the tiles.
  const auto loadFrom = [&](const VgaState& state) {
    vga = state;
    load();
    return vga;
  };
  const VgaState drawn = loadFrom(start);
  mission.tile[5] = static_cast<uint8_t>((mission.tile[5] + 1) % kWorld1Blocks);
  const VgaState other = loadFrom(start);
  // Adding kWorld1Blocks - 1 before the remainder steps the tile back by one without going below
  // zero, which restores the first map exactly.
  mission.tile[5] = static_cast<uint8_t>((mission.tile[5] + kWorld1Blocks - 1) % kWorld1Blocks);
  const uint64_t recalledBefore = vgaRecalledDrawings();
  const VgaState drawnAgain = loadFrom(start);  // the memo holds the other map: drawn for real
  EXPECT_EQ(vgaRecalledDrawings(), recalledBefore);
  const VgaState recalled = loadFrom(start);
  EXPECT_EQ(vgaRecalledDrawings(), recalledBefore + 1) << "put back from memory";
  // The comparison covers the complete VgaState, registers included, so putting back the planes
  // alone would not be enough.
  EXPECT_EQ(std::memcmp(&recalled, &drawnAgain, sizeof recalled), 0);
  EXPECT_EQ(std::memcmp(&recalled, &drawn, sizeof recalled), 0);
  EXPECT_NE(std::memcmp(other.planes, drawn.planes, sizeof drawn.planes), 0) << "the other map differs";
  // A display that differs before the drawing (one byte of page 0) is drawn for real.
  VgaState changed = start;
  changed.planes[2][100] ^= 0x10;
  loadFrom(changed);
  EXPECT_EQ(vgaRecalledDrawings(), recalledBefore + 1);
}

TEST_F(MissionLoad, ClearsTheWholeOffScreenAreaFirst) {
  world1Fill(16000, 48000, 9);
  world1Fill(0, 16000, 5);
  load();
  // The three areas join up: 16000 plus 100 lines is 20000, 1024 map lines reach 60960, and 76
  // more end at 64000.
  EXPECT_EQ(world1CountColour(16000, 0, 0, 320, 100, 0), 320 * 100);  // above the map
  EXPECT_EQ(world1CountColour(60960, 0, 0, 320, 76, 0), 320 * 76);    // below it
  EXPECT_EQ(world1CountColour(20000, 0, 0, 320, 1024, 0), 320 * 1024);  // no blocks
  EXPECT_EQ(world1Pixel(0, 0, 0), 5);  // the pages stay
}

TEST_F(MissionLoad, GivesTheStartValues) {
  // Every field starts at a value different from the expected one, so a start value the loader
  // forgot would show.
  player = GameObject{};
  player.x = 3;
  player.y = 9;
  player.vx = 3;
  player.vy = 3;
  player.frame = 6;
  frameCount = 700;
  shotFrame = 11;
  invisTimer = 55;
  shipVisible = 0;
  shotPower = 3;
  scrollOffset = 12345;
  drawPage = 8000;
  load();
  EXPECT_EQ(int{player.x}, 150);
  EXPECT_EQ(int{player.y}, 75);
  EXPECT_EQ(int{frameCount}, 20);
  EXPECT_EQ(int{player.vx}, 0);
  EXPECT_EQ(int{player.vy}, -3);
  EXPECT_EQ(player.frame, 0);
  EXPECT_EQ(player.width, 16);
  EXPECT_EQ(player.height, 16);
  EXPECT_EQ(shotFrame, 9);
  EXPECT_EQ(drawPage, 0);
  EXPECT_EQ(invisTimer, 0);
  EXPECT_EQ(shipVisible, 1);
  EXPECT_EQ(shotPower, 1);
  EXPECT_EQ(scrollOffset, 12345);  // the mission screen sets it
}

TEST_F(MissionLoad, FileNamesHaveNoLeadingZeros) {
  EXPECT_EQ(missionFileName(1), "mapl1");
  EXPECT_EQ(missionFileName(10), "mapl10");
  World1Mission other;
  mission.targetHp[0] = 1;
  other.targetHp[0] = 1;
  // The two-target files carry the zero-padded names, so a count of 1 tells that the unpadded file
  // was read.
  other.targetHp[1] = 1;
  dir.write("mapl01", other.bytes());
  dir.write("mapl010", other.bytes());
  dir.write("mapl1", mission.bytes());
  dir.write("mapl10", mission.bytes());
  loadMission(1);
  EXPECT_EQ(targetsLeft, 1);
  loadMission(10);
  EXPECT_EQ(targetsLeft, 1);
}

using MissionLoadDeathTest = MissionLoad;

TEST_F(MissionLoadDeathTest, AMissingFileStopsTheProgramNamingIt) {
  dir.write("blocks.spr", std::vector<uint8_t>{0, 0, 0, 0});  // "best" is then kept in this directory
  // The load runs in a child process, whose memory is lost when it exits. Only its error text and
  // the files it leaves can be checked here.
  EXPECT_EXIT(loadMission(4), testing::ExitedWithCode(1), "mapl4");
  EXPECT_TRUE(std::filesystem::exists(dir.file("best")));
  EXPECT_EQ(readBytes(dir.file("best")).size(), 20u);
}

TEST_F(MissionLoadDeathTest, AFileShorterThanArraysAndPaletteStopsTheProgram) {
  dir.write("blocks.spr", std::vector<uint8_t>{0, 0, 0, 0});
  std::vector<uint8_t> bytes = mission.bytes();
  // One byte less than a mission without records is already fatal, unlike a cut inside a record,
  // which only drops that record.
  bytes.pop_back();
  dir.write("mapl7", bytes);
  EXPECT_EXIT(loadMission(7), testing::ExitedWithCode(1), "mapl7");
  EXPECT_TRUE(std::filesystem::exists(dir.file("best")));
}

}  // namespace
