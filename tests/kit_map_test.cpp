// SPDX-License-Identifier: GPL-2.0-or-later
// Missions as Tiled maps: `tcdata map export` then `import` gives every mission file back byte for
// byte (the free set's and hostile ones the check accepts), Tiled itself saves the map unchanged,
// Tiled's tmxrasterizer draws the map the game pre-renders (its own loader, in display memory),
// and a broken map is named by file, line and object while the output stays as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "gfx/sprites.h"
#include "kit/build.h"
#include "kit/check.h"
#include "kit/tmx.h"
#include "tests/support/gfx_fixture.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/world1_fixture.h"
#include "world/map.h"

namespace {

using kitfixture::TempDir;
using tcdata::Bytes;
using tcdata::Issues;
using tcdata::Mission;

// The data set made by the build is the reference for the comparisons here; the tests read it and
// write their own results to temporary folders.
const std::string kDataSet = std::string(TCGAME_BUILD_DIR) + "/data/dataset";
const std::string kTcdata = TCDATA_BINARY;

std::string mapFile(int n) { return kDataSet + "/mapl" + std::to_string(n); }

// A helper that returns a value cannot use ASSERT, so a read error marks the test as failed and
// the mission is returned all the same.
Mission freeMission(int n) {
  Issues issues;
  const Mission m = tcdata::readMission(tcdata::readFile(mapFile(n)), "mapl" + std::to_string(n), issues);
  EXPECT_FALSE(issues.hasErrors()) << issues.text();
  return m;
}

// The number of sprites in the set's blocks.spr. The map writer and the map reader in the hostile
// round trip are both given it, so that they agree on the size of the tileset.
int blockCount() {
  Issues issues;
  return static_cast<int>(tcdata::readSpriteBank(tcdata::readFile(kDataSet + "/blocks.spr"), "blocks.spr", issues)
                              .sprites.size());
}

std::string textOf(const std::string& path) {
  const Bytes b = tcdata::readFile(path);
  return std::string(b.begin(), b.end());
}

int lineAt(const std::string& text, size_t pos) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// The shell's own lookup answers with exit code 0 when the program is on the PATH; the Tiled tests
// skip themselves otherwise.
bool installed(const std::string& program) {
  return kitfixture::run("command -v " + program + " >/dev/null").exitCode == 0;
}

// ------------------------------------------------------------------ round trips

TEST(KitMap, TheTenFreeMissionsComeBackByteForByte) {
  // One folder serves all ten missions, since each output's name carries the mission number.
  TempDir dir;
  for (int n = 1; n <= 10; ++n) {
    const std::string name = "mapl" + std::to_string(n);
    const auto exported = kitfixture::run(kTcdata + " map export " + mapFile(n) + " " + dir.path() + " --names " +
                                          TCGAME_SOURCE_DIR "/data/sprites/blocks.txt");
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    // The import writes to the bare name in the temporary folder, so the comparison below is
    // between two separate files.
    const auto imported = kitfixture::run(kTcdata + " map import " + dir.file(name + ".tmx") + " " + dir.file(name));
    ASSERT_EQ(imported.exitCode, 0) << imported.output;
    EXPECT_EQ(tcdata::readFile(dir.file(name)), tcdata::readFile(mapFile(n))) << name;
    // The tileset picture beside the map, and the tile names as tile properties.
    const tcdata::IndexedImage tileset = tcdata::readIndexedPng(dir.file(name + "-blocks.png"));
    EXPECT_EQ(tileset.width, 320);
    // One palette entry is sampled to show that the picture carries this mission's colours.
    EXPECT_EQ(tileset.palette[3], freeMission(n).palette[3]);
    const std::string map = textOf(dir.file(name + ".tmx"));
    // The pattern ends at the value's closing quote, so it does not depend on what follows in the
    // tag.
    EXPECT_NE(map.find("<property name=\"name\" value=\"ground\""), std::string::npos);
    // The free set's scripts read as ops: none needs bytes as they stand.
    EXPECT_EQ(map.find("  byte "), std::string::npos) << name;
  }
}

// Missions the kit's check accepts although the text sources never write them.
struct HostileCase {
  // The label goes into the failure messages; change edits a mission of the free set in place, so
  // each case is a real mission with a few fields bent.
  const char* what;
  std::function<void(Mission&)> change;
};

// Record cells count from 1, while the arrays of a mission are indexed from 0. The row holds the
// kind, the hit points, then at most 38 script bytes. Casting to a byte lets a negative kind
// through: -5 is stored as 251.
void addRecord(Mission& m, int cell, int kind, int hp, const std::vector<uint8_t>& script) {
  tcdata::CellRecord r;
  r.cell = static_cast<uint16_t>(cell);
  r.row[0] = static_cast<uint8_t>(kind);
  r.row[1] = static_cast<uint8_t>(hp);
  std::copy(script.begin(), script.end(), r.row.begin() + 2);
  m.records.push_back(r);
}

// The position in this table picks the mission a case starts from: the first changes mission 1,
// the second mission 2, and so on.
const HostileCase kHostile[] = {
    {"two records for one cell, records out of cell order",
     [](Mission& m) {
       // Cell 300 comes before and after cell 3. A map that kept one record per cell, or sorted
       // them, would lose bytes here.
       addRecord(m, 300, 6, 2, {20, 0, 2});
       addRecord(m, 3, 5, 1, {10, 1, 1});
       addRecord(m, 300, 7, 9, {5, 0, 1, 0xFE, 0, 0, 4});
     }},
    {"negative hit points on a cell that is no target, a target of 127",
     [](Mission& m) {
       m.targetHp[40] = -7;
       m.targetHp[41] = 127;
       m.link[41] = 0;
     }},
    {"a multi-cell target of scattered cells with hit points of their own, one linked to itself",
     [](Mission& m) {
       // The link is a cell number from 1, so 101 names index 100 as the main cell. The hit points
       // differ from cell to cell: 2, 4, 5 and 6 for indexes 100, 102, 121 and 122.
       for (int c : {100, 102, 121, 122}) {
         m.targetHp[c] = static_cast<int8_t>(c % 9 + 1);
         m.link[c] = 101;
       }
       // Index 150 is cell 151, so this single cell is its own main cell; an ordinary single
       // target has link 0.
       m.targetHp[150] = 4;
       m.link[150] = 151;
     }},
    {"gun fields that never fire: speed without directions, kind 0, aimed 7, a period alone",
     [](Mission& m) {
       m.shotSpeed[200] = 9;
       m.shotKind[201] = 0;
       m.aimed[202] = 7;
       m.spawnPeriod[203] = 250;
       m.shotDirs[204] = 0xFF;
       m.shotKind[204] = 3;
     }},
    {"scripts the ops cannot spell: jumps into data, fire chained to a turn, stop -5, a cut-off op",
     [](Mission& m) {
       // Jump operands are positions in the row, where the script starts at 2. The first jump goes
       // to 6, over the data bytes 200 and 7, to the move 10 0 2; the jump at 9 then returns to 6.
       addRecord(m, 7, 5, 0, {0xFF, 6, 200, 7, 10, 0, 2, 0xFF, 6});
       // The fire delay 0xFD is -3, which starts a turn. The byte after it stands in the op's
       // place, then come direction 2 2, rate 3 and duration 20; 0xFB is the stop of -5.
       addRecord(m, 8, 9, 3, {0xFE, 0x30, 2, 0xFD, 0xFD, 2, 2, 3, 20, 0xFB});
       // Moves take three bytes, so twelve of them fill script bytes 0..35 and the 0xFC is the
       // twelfth's last operand. The move begun at 36 has two of its three bytes.
       std::vector<uint8_t> cut(38, 1);
       cut[35] = 0xFC;
       addRecord(m, 9, 2, 0, cut);
     }},
    {"every tile empty or block 0, the palette chunk's unread length field",
     [](Mission& m) {
       // Every third cell changes: cell index 0 gets block 0, 3 gets 255 (no block), 6 gets block
       // 0 again. Both values have to stay distinct in the map.
       for (int c = 0; c < tcdata::kCells; c += 3) m.tile[c] = static_cast<uint8_t>(c % 2 ? 255 : 0);
       m.paletteLength = 0xDEADBEEF;
     }},
    {"rows of random bytes on hangars that release nothing (the game never reads them)",
     [](Mission& m) {
       // A fixed seed gives the same bytes in each run, so a failure can be repeated. The unsigned
       // product wraps at 32 bits by definition.
       uint32_t seed = 12345;
       for (int k = 0; k < 300; ++k) {
         std::vector<uint8_t> bytes(38);
         for (uint8_t& b : bytes) {
           seed = seed * 134775813u + 1;
           b = static_cast<uint8_t>(seed >> 24);
         }
         // 300 records go to cells 1..300. The kinds run from 0 down to -127, stored as 0, 255,
         // 254 and so on, and the hit points start again at 0 after 255.
         addRecord(m, 1 + k % tcdata::kCells, -(k % 128), k % 256, bytes);
       }
     }},
};

TEST(KitMap, HostileButSoundMissionFilesComeBackByteForByte) {
  const int blocks = blockCount();
  for (const HostileCase& h : kHostile) {
    // The pointer difference is the case's index in the table.
    Mission m = freeMission(1 + static_cast<int>(&h - kHostile) % 10);
    h.change(m);
    // The reference is the changed mission as written by the kit, since no file of the data set
    // holds these values.
    const Bytes file = tcdata::writeMission(m);
    Issues issues;
    tcdata::checkMissionRules(tcdata::readMission(file, "hostile", issues), "hostile", issues);
    // Reading and the rule check share one list. An error from either means the case is not the
    // accepted mission it claims to be, and the round trip would prove nothing.
    ASSERT_FALSE(issues.hasErrors()) << h.what << "\n" << issues.text();
    const std::string tmx = tcdata::missionToTmx(m, blocks, {}, "hostile-blocks.png");
    Issues warnings;
    // A refused map arrives as an exception; caught here, it is reported with its case and the
    // remaining cases still run.
    try {
      EXPECT_EQ(tcdata::writeMission(tcdata::tmxToMission(tmx, "hostile.tmx", blocks, warnings)), file) << h.what;
    } catch (const tcdata::Error& e) {
      ADD_FAILURE() << h.what << ": " << e.what();
    }
  }
}

// ------------------------------------------------------------------ errors

struct BrokenMap {
  const char* what;
  // Edits the exported map text; returns the line the message must name.
  std::function<int(std::string&)> edit;
  const char* message;
};

// The text before the match is untouched, so the line can be counted after the replacement. The
// pattern has to occur at or after the given position.
int replaceFirst(std::string& text, const std::string& from, const std::string& to, size_t after = 0) {
  const size_t at = text.find(from, after);
  EXPECT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  return lineAt(text, at);
}

const BrokenMap kBroken[] = {
    {"a tile not in the tileset",
     [](std::string& t) {
       // The 22 is the length of the searched tag with its newline, so data stands on the first
       // digit of map row 0.
       const size_t data = t.find("<data encoding=\"csv\">\n") + 22;
       // The inner search finds the end of row 0 and the outer one the end of row 1. The first
       // number of row 2 is index 20, hence c21 in the message.
       const size_t row2 = t.find('\n', t.find('\n', data) + 1) + 1;  // cells of row 2
       t.replace(row2, t.find(',', row2) - row2, "999");
       return lineAt(t, row2);
     },
     ": cell 2,0 (c21): tile 999 is not in the tileset 'blocks'"},
    {"a gun outside the map",
     [](std::string& t) {
       const std::string pattern = "name=\"gun\" type=\"gun\" x=\"";
       const size_t gun = t.find(pattern), x = gun + pattern.size();
       // The map is 320 pixels wide, so 400 lies to the right of it.
       t.replace(x, t.find('"', x) - x, "400");
       return lineAt(t, gun);
     },
     ": object 'gun' (id "},
    {"a script that does not parse",
     [](std::string& t) { return replaceFirst(t, "move 40 1 1", "mvoe 40 1 1", t.find("name=\"script\"")); },
     ": script: unknown op 'mvoe'"},
    {"not XML at all after a point",
     [](std::string& t) {
       const size_t at = t.find("<objectgroup");
       // A bare "<" inside a tag is not well-formed XML, so the reader has to stop at this line.
       t.replace(at, 12, "<objectgroup <");
       return lineAt(t, at);
     },
     ": not a readable XML file"},
};

TEST(KitMap, ImportErrorsNameFileLineAndObjectAndLeaveTheOutputAlone) {
  TempDir dir;
  ASSERT_EQ(kitfixture::run(kTcdata + " map export " + mapFile(1) + " " + dir.path()).exitCode, 0);
  const std::string good = textOf(dir.file("mapl1.tmx"));
  const Bytes old = {'o', 'l', 'd'};
  for (const BrokenMap& b : kBroken) {
    std::string text = good;
    const int line = b.edit(text);
    dir.write("broken.tmx", text);
    // The old output is written anew for each case, so damage done by one cannot carry over to the
    // next.
    tcdata::writeFile(dir.file("out"), old);
    const auto r = kitfixture::run(kTcdata + " map import " + dir.file("broken.tmx") + " " + dir.file("out"));
    EXPECT_EQ(r.exitCode, 1) << b.what;
    // The path, the line and the two colons are matched as one piece, so a right line number
    // elsewhere in the output does not count.
    EXPECT_NE(r.output.find(dir.file("broken.tmx") + ":" + std::to_string(line) + ": "), std::string::npos)
        << b.what << " at line " << line << ": " << r.output;
    EXPECT_NE(r.output.find(b.message), std::string::npos) << b.what << ": " << r.output;
    EXPECT_EQ(tcdata::readFile(dir.file("out")), old) << b.what;
  }
  // With no match grep prints 0 but exits with 1, so the output is compared and not the exit code.
  EXPECT_EQ(kitfixture::run("ls " + dir.path() + " | grep -c tcdata-new").output, "0\n");
}

TEST(KitMap, ExportRefusesAMissionFileTheCheckFindsFaultWith) {
  TempDir dir;
  // The command line names only the mission file, so the blocks are put beside it, as they are in
  // the data set.
  tcdata::writeFile(dir.file("blocks.spr"), tcdata::readFile(kDataSet + "/blocks.spr"));
  Mission m = freeMission(1);
  for (int c = 0; c < tcdata::kCells; ++c) {
    // Only cells with both directions and hit points are changed, the guns that stand on a target.
    // A stray kind on another cell may pass the check, as the hostile cases show.
    if (m.shotDirs[c] && m.targetHp[c] > 0) m.shotKind[c] = 9;
  }
  tcdata::writeFile(dir.file("mapl1"), tcdata::writeMission(m));
  const auto r = kitfixture::run(kTcdata + " map export " + dir.file("mapl1") + " " + dir.file("maps"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("shot kind 9 is outside 2..4"), std::string::npos) << r.output;
  EXPECT_FALSE(tcdata::fileExists(dir.file("maps/mapl1.tmx")));
}

TEST(KitMap, BuildTakesAMissionsMapBesideItsTextAndNamesItsErrors) {
  TempDir src, out;
  kitfixture::writeSources(src.path());
  ASSERT_EQ(kitfixture::run(kTcdata + " build " + src.path() + " " + out.path()).exitCode, 0);
  // Kept in memory because the later build replaces the file in OUT.
  const Bytes fromText = tcdata::readFile(out.file("mapl2"));
  // The map, edited as a modder would: one more hit point on the first target (the first object).
  ASSERT_EQ(kitfixture::run(kTcdata + " map export " + out.file("mapl2") + " " + src.file("missions")).exitCode, 0);
  std::string map = textOf(src.file("missions/mapl2.tmx"));
  const std::string pattern = "<property name=\"hp\" type=\"int\" value=\"";
  const size_t value = map.find(pattern) + pattern.size(), end = map.find('"', value);
  // A missing closing quote gives npos, which fails here before the number is cut out.
  ASSERT_LT(end, map.size());
  const int before = std::stoi(map.substr(value, end - value));
  map.replace(value, end - value, std::to_string(before + 1));
  src.write("missions/mapl2.tmx", map);
  const auto built = kitfixture::run(kTcdata + " build " + src.path() + " " + out.path());
  ASSERT_EQ(built.exitCode, 0) << built.output;
  Issues issues;
  Mission expected = tcdata::readMission(fromText, "mapl2", issues);
  // Finds the target the first object stands for: the first cell that is a single target (link 0
  // with hit points) or the main cell of a larger one (linked to its own number, index + 1).
  int main = 0;
  while (main < tcdata::kCells && !(expected.link[main] == 0 && expected.targetHp[main] != 0) &&
         expected.link[main] != main + 1) {
    ++main;
  }
  for (int c = 0; c < tcdata::kCells; ++c) {
    // The hit points of a multi-cell target are repeated in each of its cells, so those linked to
    // the main cell change too. With a single target the link is 0 and just the one cell changes.
    if (c == main || (expected.link[main] != 0 && expected.link[c] == main + 1)) expected.targetHp[c] = static_cast<int8_t>(before + 1);
  }
  const Bytes fromMap = tcdata::readFile(out.file("mapl2"));
  // Shows that the map was used: a build from the unchanged text would give the old bytes.
  EXPECT_NE(fromMap, fromText);
  EXPECT_EQ(fromMap, tcdata::writeMission(expected)) << "the target's hit points, and nothing else, changed";
  // A broken map fails the build with its line, and the set stays as it was.
  src.write("missions/mapl2.tmx", map.substr(0, map.size() / 2));
  const auto failed = kitfixture::run(kTcdata + " build " + src.path() + " " + out.path());
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.output.find(src.file("missions/mapl2.tmx") + ":"), std::string::npos) << failed.output;
  EXPECT_EQ(tcdata::readFile(out.file("mapl2")), fromMap);
}

// ------------------------------------------------------------------ Tiled itself

// The map as the game itself pre-renders it: loadMission of the data set's file, with the data
// set's blocks, read back from display memory (map line L at offset 20000 + 40 L).
std::vector<uint8_t> gamesMapImage(int n) {
  resetWorld1State();
  // The loaders are given bare file names, so the two files must be in the current folder before
  // they are called.
  EnteredTempDir cwd;
  const std::string name = "mapl" + std::to_string(n);
  for (const std::string& file : {std::string("blocks.spr"), name}) {
    tcdata::writeFile(cwd.path() + "/" + file, tcdata::readFile(kDataSet + "/" + file));
  }
  // The fixture's blocks are not the game's to free: the set's are read into a bank of this test's.
  static SpriteBank blocks{};
  EXPECT_TRUE(loadSpriteBank("blocks.spr", blocks));
  blocksBank = blocks;
  loadMission(static_cast<uint8_t>(n));
  std::vector<uint8_t> image(320 * 1024);
  for (int line = 0; line < 1024; ++line) {
    // Each pixel comes back as a colour number, which the caller looks up in the mission's
    // palette.
    for (int x = 0; x < 320; ++x) image[line * 320 + x] = pixelAt(20000, x, line);
  }
  return image;
}

TEST(KitMapTiled, TmxrasterizerDrawsTheGamesOwnMap) {
  if (!installed("tmxrasterizer")) GTEST_SKIP() << "tmxrasterizer (Debian package tiled) is not installed";
  TempDir dir;
  // Mission 10 has cells without a block, which Tiled leaves transparent over the game's colour 0.
  for (int n : {1, 10}) {
    const std::string name = "mapl" + std::to_string(n);
    ASSERT_EQ(kitfixture::run(kTcdata + " map export " + mapFile(n) + " " + dir.path()).exitCode, 0);
    // Just the tile layer is drawn, without the objects over it, and smoothing is off because
    // blended pixels would spoil an exact comparison. The offscreen platform needs no display.
    const auto r = kitfixture::run("QT_QPA_PLATFORM=offscreen tmxrasterizer --show-layer map --no-smoothing " +
                                   dir.file(name + ".tmx") + " " + dir.file(name + ".png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Mission m = freeMission(n);
    // The second argument is the colour given to transparent pixels.
    const tcdata::RgbImage drawn = tcdata::readRgbPng(dir.file(name + ".png"), m.palette[0]);
    ASSERT_EQ(drawn.width, 320);
    ASSERT_EQ(drawn.height, 1024);
    const std::vector<uint8_t> game = gamesMapImage(n);
    // Differences are counted and reported once; the picture has 327,680 pixels.
    int differ = 0;
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 320; ++x) differ += !(drawn.get(x, y) == m.palette[game[y * 320 + x]]);
    }
    EXPECT_EQ(differ, 0) << name << ": pixels where Tiled's picture differs from the game's map";
  }
}

TEST(KitMapTiled, AMapSavedByTiledComesBackByteForByte) {
  if (!installed("tiled")) GTEST_SKIP() << "Tiled (Debian package tiled) is not installed";
  TempDir dir;
  for (int n : {1, 6}) {
    const std::string name = "mapl" + std::to_string(n);
    ASSERT_EQ(kitfixture::run(kTcdata + " map export " + mapFile(n) + " " + dir.path() + " --names " +
                              TCGAME_SOURCE_DIR "/data/sprites/blocks.txt")
                  .exitCode,
              0);
    // Tiled's own reader and writer; under the offscreen platform it now and then dies on exit
    // after writing nothing, so it has three tries.
    kitfixture::RunResult saved{1, ""};
    for (int attempt = 0; attempt < 3 && saved.exitCode != 0; ++attempt) {
      saved = kitfixture::run("QT_QPA_PLATFORM=offscreen tiled --export-map tmx " + dir.file(name + ".tmx") + " " +
                              dir.file(name + "-tiled.tmx"));
    }
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    // Tiled writes the map as the kit wrote it, so a map saved in Tiled differs only where edited.
    EXPECT_EQ(textOf(dir.file(name + "-tiled.tmx")), textOf(dir.file(name + ".tmx"))) << name;
    const auto r = kitfixture::run(kTcdata + " map import " + dir.file(name + "-tiled.tmx") + " " + dir.file(name));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(tcdata::readFile(dir.file(name)), tcdata::readFile(mapFile(n))) << name;
  }
}

}  // namespace
