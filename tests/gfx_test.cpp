// SPDX-License-Identifier: GPL-2.0-or-later
// Sprite banks and the two blitters: the per-pixel rule, clipping at every edge, the register
// resting state, and banks whose tables or records do not fit their data.
#include <gtest/gtest.h>

#include "gfx/display.h"
#include "gfx/sprites.h"
#include "tests/support/case_name.h"
#include "tests/support/gfx_fixture.h"

namespace {

// A busy sprite: mask and colour vary from pixel to pixel, some unmasked pixels carry colour bits.
SpritePixel busyPixel(int c, int r) {
  const int v = (c * 7 + r * 13 + (c * r) % 5) % 23;
  return {v % 3 != 0, static_cast<uint8_t>(v % 16)};
}

// Loads records into a bank through a generated sprite bank file.
void loadBank(const EnteredTempDir& dir, const std::vector<std::vector<uint8_t>>& records, SpriteBank& bank) {
  dir.write("test.spr", makeSpriteBankFile(records));
  ASSERT_TRUE(loadSpriteBank("test.spr", bank));
}

SpriteBank testBank;

class Blitters : public testing::Test {
 protected:
  void SetUp() override { resetGfxMachine(); }
};

// Every blit against the reference over the whole of display memory: the window's pixels follow
// the rule and no byte outside the window changes.
struct BlitCase {
  int x;
  int y;
  uint8_t width;
  uint8_t height;
  uint16_t page;
};

std::ostream& operator<<(std::ostream& os, const BlitCase& c) { return os << "x " << c.x << " y " << c.y << " w " << int{c.width} << " h " << int{c.height} << " page " << c.page; }

class BlitAgainstReference : public testing::TestWithParam<BlitCase> {
 protected:
  void SetUp() override { resetGfxMachine(); }
};

TEST_P(BlitAgainstReference, SpriteAndSilhouetteChangeExactlyTheRulesPixels) {
  const BlitCase& k = GetParam();
  const std::vector<uint8_t> record = makeSpriteRecord(k.height, k.width, busyPixel);
  const Sprite sprite = {record[0], record[1], record.data() + 2};
  for (bool silhouette : {false, true}) {
    SCOPED_TRACE(silhouette ? "drawSilhouette" : "drawSprite");
    fillPlanesWithPattern(static_cast<uint32_t>(k.x * 31 + k.y + silhouette));
    Planes expected = snapshotPlanes();
    shadowColour = 11;
    referenceDraw(expected, k.page, record, k.x, k.y, silhouette, shadowColour);
    drawPage = k.page;
    if (silhouette) {
      drawSilhouette(sprite, static_cast<int16_t>(k.x), static_cast<int16_t>(k.y));
    } else {
      drawSprite(sprite, static_cast<int16_t>(k.x), static_cast<int16_t>(k.y));
    }
    const PlaneDifference d = comparePlanes(snapshotPlanes(), expected);
    EXPECT_EQ(d.count, 0) << "first difference in plane " << d.plane << " at offset " << d.offset;
    std::string why;
    EXPECT_TRUE(registersAtRest(&why)) << why;
  }
}

std::vector<BlitCase> clipCases() {
  std::vector<BlitCase> cases;
  for (int x : {0, 3, 8, 100, 303, 304, 311, 312, 316, 319, 320, -1, -7, -8, -9, -15, -16, -17, -40})
    for (int y : {0, 140, -5, 150, -32, 118, 149, -31})
      cases.push_back({x, y, 2, 32, 0});
  // Every width the blitters take, at an unaligned position hanging over each edge.
  for (uint8_t w = 1; w <= 7; ++w)
    for (int x : {-13, 5, 300}) cases.push_back({x, 10, w, 9, 8000});
  // Drawing moved into the map area, and sprites taller than the window.
  cases.push_back({37, 0, 3, 200, 20000 + 1280 * 5});
  cases.push_back({37, -5, 3, 255, 8000});
  // Widths beyond any record the game uses stay inside the window too.
  cases.push_back({-3, 20, 45, 4, 0});
  cases.push_back({9, 20, 60, 4, 8000});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Clips, BlitAgainstReference, testing::ValuesIn(clipCases()), PrintedCaseName());

// Where a 2-byte sprite lands for the horizontal clip cases, with an independent expectation:
// the colour of screen pixel X is sprite column X - x, for X in [first, last] only.
struct ColumnCase {
  int x;
  int first;  // first screen pixel written, -1 when nothing is visible
  int last;
};

std::ostream& operator<<(std::ostream& os, const ColumnCase& c) { return os << "x " << c.x; }

class ColumnClip : public testing::TestWithParam<ColumnCase> {
 protected:
  void SetUp() override { resetGfxMachine(); }
};

TEST_P(ColumnClip, PixelsLandWhereTheSpriteColumnsFall) {
  const ColumnCase& k = GetParam();
  // Column c has colour c mod 15 + 1, always masked.
  const std::vector<uint8_t> record =
      makeSpriteRecord(4, 2, [](int c, int) { return SpritePixel{true, static_cast<uint8_t>(c % 15 + 1)}; });
  const Sprite sprite = {record[0], record[1], record.data() + 2};
  fillPlanesWithPattern(0);
  for (int line = 0; line < 200; ++line)
    for (int px = 0; px < 320; ++px) setPixelAt(0, px, line, 0);
  drawSprite(sprite, static_cast<int16_t>(k.x), 10);
  for (int px = 0; px < 320; ++px) {
    const bool inside = k.first >= 0 && px >= k.first && px <= k.last;
    const uint8_t want = inside ? static_cast<uint8_t>((px - k.x) % 15 + 1) : 0;
    EXPECT_EQ(pixelAt(0, px, 10), want) << "pixel " << px;
    EXPECT_EQ(pixelAt(0, px, 14), 0) << "pixel " << px << " below the sprite";
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnClip,
                         testing::Values(ColumnCase{0, 0, 15}, ColumnCase{8, 8, 23}, ColumnCase{3, 3, 18},
                                         ColumnCase{312, 312, 319}, ColumnCase{-8, 0, 7},
                                         ColumnCase{-9, 0, 6}, ColumnCase{-16, -1, -1},
                                         ColumnCase{-17, -1, -1}, ColumnCase{320, -1, -1}), PrintedCaseName());

// Which sprite rows reach which window lines for a 32-line sprite.
struct RowCase {
  int y;
  int firstLine;  // -1 when nothing is visible
  int lastLine;
};

std::ostream& operator<<(std::ostream& os, const RowCase& c) { return os << "y " << c.y; }

class RowClip : public testing::TestWithParam<RowCase> {
 protected:
  void SetUp() override { resetGfxMachine(); }
};

TEST_P(RowClip, RowsLandOnTheirLinesAndNothingBelowTheWindow) {
  const RowCase& k = GetParam();
  // Row r has colour r mod 15 + 1 in its first 8 pixels.
  const std::vector<uint8_t> record = makeSpriteRecord(
      32, 1, [](int, int r) { return SpritePixel{true, static_cast<uint8_t>(r % 15 + 1)}; });
  const Sprite sprite = {record[0], record[1], record.data() + 2};
  drawSprite(sprite, 40, static_cast<int16_t>(k.y));
  for (int line = 0; line < 200; ++line) {
    const bool inside = k.firstLine >= 0 && line >= k.firstLine && line <= k.lastLine;
    const uint8_t want = inside ? static_cast<uint8_t>((line - k.y) % 15 + 1) : 0;
    EXPECT_EQ(pixelAt(0, 40, line), want) << "line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RowClip,
                         testing::Values(RowCase{140, 140, 149}, RowCase{-5, 0, 26}, RowCase{150, -1, -1},
                                         RowCase{-32, -1, -1}, RowCase{0, 0, 31}, RowCase{-31, 0, 0}), PrintedCaseName());

// The OR rule: mask 0 adds the colour bits to the background, mask 1 replaces it.
struct OrCase {
  bool mask;
  uint8_t colour;
  uint8_t background;
  uint8_t sprite;       // result of drawSprite
  uint8_t silhouette;   // result of drawSilhouette with shadowColour 0
};

std::ostream& operator<<(std::ostream& os, const OrCase& c) { return os << (c.mask ? "mask " : "no mask ") << "colour " << int{c.colour} << " on " << int{c.background}; }

class OrRule : public testing::TestWithParam<OrCase> {
 protected:
  void SetUp() override { resetGfxMachine(); }
};

TEST_P(OrRule, MaskDecidesBetweenReplaceAndOr) {
  const OrCase& k = GetParam();
  const std::vector<uint8_t> record =
      makeSpriteRecord(1, 1, [&](int, int) { return SpritePixel{k.mask, k.colour}; });
  const Sprite sprite = {record[0], record[1], record.data() + 2};
  for (int px = 0; px < 16; ++px) setPixelAt(0, px, 0, k.background);
  drawSprite(sprite, 3, 0);
  EXPECT_EQ(pixelAt(0, 5, 0), k.sprite);
  EXPECT_EQ(pixelAt(0, 2, 0), k.background);
  for (int px = 0; px < 16; ++px) setPixelAt(0, px, 0, k.background);
  shadowColour = 0;
  drawSilhouette(sprite, 3, 0);
  EXPECT_EQ(pixelAt(0, 5, 0), k.silhouette);
  shadowColour = 7;
}

INSTANTIATE_TEST_SUITE_P(Colours, OrRule,
                         testing::Values(OrCase{false, 0x5, 2, 7, 2}, OrCase{true, 0x5, 2, 5, 0},
                                         OrCase{false, 0x0, 9, 9, 9}, OrCase{true, 0x0, 9, 0, 0},
                                         OrCase{false, 0xF, 0, 15, 0}, OrCase{true, 0xA, 15, 10, 0}), PrintedCaseName());

TEST_F(Blitters, NothingVisibleTouchesNoRegister) {
  const std::vector<uint8_t> record = makeSpriteRecord(32, 2, busyPixel);
  const Sprite sprite = {record[0], record[1], record.data() + 2};
  for (int x : {-16, -17, 320}) {
    for (int y : {150, -32, 10}) {
      vga.setReset = 9;
      vga.bitMask = 0xFF;
      const Planes before = snapshotPlanes();
      drawSprite(sprite, static_cast<int16_t>(x), static_cast<int16_t>(y));
      drawSilhouette(sprite, static_cast<int16_t>(x), static_cast<int16_t>(y));
      EXPECT_EQ(vga.setReset, 9) << x << "," << y;
      EXPECT_EQ(comparePlanes(snapshotPlanes(), before).count, 0);
    }
  }
  drawSprite(sprite, 0, 0);
  EXPECT_EQ(vga.setReset, 0) << "a visible sprite's mask pass sets set/reset 0";
}

// The record stays in the bank's data exactly as the file holds it.
TEST_F(Blitters, BankKeepsTheFileLayoutInMemory) {
  EnteredTempDir dir;
  const std::vector<std::vector<uint8_t>> records = {makeSpriteRecord(3, 2, busyPixel),
                                                     makeSpriteRecord(5, 1, busyPixel)};
  const std::vector<uint8_t> file = makeSpriteBankFile(records);
  loadBank(dir, records, testBank);
  ASSERT_EQ(testBank.count, 2);
  EXPECT_EQ(testBank.offsets[0], 0);
  EXPECT_EQ(testBank.offsets[1], records[0].size());
  ASSERT_EQ(testBank.size, file.size() - 8);
  EXPECT_EQ(std::vector<uint8_t>(testBank.data, testBank.data + testBank.size),
            std::vector<uint8_t>(file.begin() + 8, file.end()));
  Sprite s;
  ASSERT_TRUE(spriteRecord(testBank, 1, s));
  EXPECT_EQ(s.height, 5);
  EXPECT_EQ(s.width, 1);
  EXPECT_EQ(s.planes, testBank.data + records[0].size() + 2);
  EXPECT_FALSE(spriteRecord(testBank, 2, s)) << "the bank holds two sprites";
}

TEST_F(Blitters, BankDrawsThroughTheBlitters) {
  EnteredTempDir dir;
  const std::vector<uint8_t> record = makeSpriteRecord(6, 2, busyPixel);
  loadBank(dir, {makeSpriteRecord(1, 1, busyPixel), record}, testBank);
  fillPlanesWithPattern(5);
  Planes expected = snapshotPlanes();
  referenceDraw(expected, 0, record, 17, 30, false, 0);
  drawSprite(testBank, 1, 17, 30);
  EXPECT_EQ(comparePlanes(snapshotPlanes(), expected).count, 0);
  shadowColour = 6;
  referenceDraw(expected, 0, record, -5, 146, true, 6);
  drawSilhouette(testBank, 1, -5, 146);
  EXPECT_EQ(comparePlanes(snapshotPlanes(), expected).count, 0);
  shadowColour = 7;
}

// A count above 200: the first 200 offsets are kept and the data block is still found after the
// whole offset table.
TEST_F(Blitters, BankWithMoreThan200SpritesKeepsTheFirst200) {
  EnteredTempDir dir;
  std::vector<std::vector<uint8_t>> records;
  for (int k = 0; k < 250; ++k)
    records.push_back(makeSpriteRecord(2, 1, [k](int, int) { return SpritePixel{true, static_cast<uint8_t>(k % 15 + 1)}; }));
  loadBank(dir, records, testBank);
  EXPECT_EQ(testBank.count, kMaxSprites);
  drawSprite(testBank, 199, 0, 0);
  EXPECT_EQ(pixelAt(0, 0, 0), 199 % 15 + 1);
  const Planes before = snapshotPlanes();
  drawSprite(testBank, 200, 0, 0);
  drawSprite(testBank, 249, 0, 0);
  drawSilhouette(testBank, 65535, 0, 0);
  EXPECT_EQ(comparePlanes(snapshotPlanes(), before).count, 0);
}

// Offsets or records that reach past the data block are never drawn.
TEST_F(Blitters, SpritesThatDoNotFitTheirDataAreNotDrawn) {
  EnteredTempDir dir;
  const std::vector<uint8_t> good = makeSpriteRecord(2, 1, busyPixel);
  std::vector<uint8_t> file = makeSpriteBankFile({good, good, good});
  // Sprite 1 starts past the data; sprite 2 claims 40 x 6 bytes a plane in a 12-byte record.
  const uint16_t size = static_cast<uint16_t>(file[2] | file[3] << 8);
  file[6] = static_cast<uint8_t>(size & 0xFF);
  file[7] = static_cast<uint8_t>(size >> 8);
  const size_t third = 10 + 2 * good.size();
  file[third] = 40;
  file[third + 1] = 6;
  dir.write("bad.spr", file);
  ASSERT_TRUE(loadSpriteBank("bad.spr", testBank));
  fillPlanesWithPattern(9);
  const Planes before = snapshotPlanes();
  for (uint16_t k : {1, 2}) {
    drawSprite(testBank, k, 10, 10);
    drawSilhouette(testBank, k, 10, 10);
  }
  EXPECT_EQ(comparePlanes(snapshotPlanes(), before).count, 0);
  drawSprite(testBank, 0, 10, 10);
  EXPECT_GT(comparePlanes(snapshotPlanes(), before).count, 0) << "the good sprite is drawn";
}

// Missing or short tables fail the load; a short data block reads as zeros.
struct BankFileCase {
  const char* name;
  size_t keep;   // bytes of the generated 2-sprite file kept; 0 = no file at all
  bool loads;
};

class BankFiles : public testing::TestWithParam<BankFileCase> {
 protected:
  void SetUp() override { resetGfxMachine(); }
};

TEST_P(BankFiles, LoadSucceedsOnlyWithWholeTables) {
  EnteredTempDir dir;
  const std::vector<uint8_t> file =
      makeSpriteBankFile({makeSpriteRecord(2, 1, busyPixel), makeSpriteRecord(2, 1, busyPixel)});
  if (GetParam().keep > 0) dir.write("x.spr", std::vector<uint8_t>(file.begin(), file.begin() + GetParam().keep));
  EXPECT_EQ(loadSpriteBank("x.spr", testBank), GetParam().loads);
  if (GetParam().loads) {
    EXPECT_EQ(testBank.size, file.size() - 8);
    const size_t got = GetParam().keep - 8;
    for (size_t i = 0; i < testBank.size; ++i)
      EXPECT_EQ(testBank.data[i], i < got ? file[8 + i] : 0) << "data byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, BankFiles,
                         testing::Values(BankFileCase{"missing", 0, false}, BankFileCase{"three bytes", 3, false},
                                         BankFileCase{"half a table", 6, false},
                                         BankFileCase{"tables only", 8, true},
                                         BankFileCase{"short data", 15, true},
                                         BankFileCase{"whole", 32, true}),
                         [](const testing::TestParamInfo<BankFileCase>& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

}  // namespace
