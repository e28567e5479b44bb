// SPDX-License-Identifier: GPL-2.0-or-later
// Font and text: glyph clipping, small text with its shadow, big letters centred with their 8-bit
// left edge, big digits, and loading "vantr.fnt".
#include <gtest/gtest.h>

#include "gfx/display.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "tests/support/case_name.h"
#include "tests/support/gfx_fixture.h"

namespace {

// The byte is the low eight bits of a mix in which both code and row count, so a wrong glyph or a
// shifted row shows up as different pixels. Code 12, row 4 gives 444 + 44 + 129 = 617, XOR 128 =
// 745, which is 0xE9 after the cast.
uint8_t glyphRow(int code, int row) { return static_cast<uint8_t>((code * 37 + row * 11 + 0x81) ^ (row << 5)); }

std::vector<uint8_t> makeFontFile() {
  // 256 glyphs of 8 rows, one byte a row; row r of code c sits at 8 * c + r.
  std::vector<uint8_t> font(2048);
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) font[8 * c + r] = glyphRow(c, r);
  return font;
}

// The glyph of code as a 1-byte-wide record whose mask is the glyph, for the reference model.
std::vector<uint8_t> glyphRecord(int code) {
  // Bit 7 is the leftmost pixel, hence 7 - c. The colour stays 0 because the reference draws this
  // record as a silhouette, where only the mask matters and the colour comes from the caller.
  return makeSpriteRecord(8, 1, [code](int c, int r) {
    return SpritePixel{((glyphRow(code, r) >> (7 - c)) & 1) != 0, 0};
  });
}

// Big letters and digits: sprite k is 12 lines of one byte, all masked, in colour k mod 15 + 1.
uint8_t spriteColour(int k) { return static_cast<uint8_t>(k % 15 + 1); }

// Every test starts from a whole font, a bank of 110 letter and digit sprites and a black page 0.
// The highest sprite the tests expect is 105, the digit 9 at its character code 57 + 48.
class Text : public testing::Test {
 protected:
  void SetUp() override {
    resetGfxMachine();
    dir_.write("vantr.fnt", makeFontFile());
    ASSERT_TRUE(loadFont());
    std::vector<std::vector<uint8_t>> records;
    for (int k = 0; k < 110; ++k)
      records.push_back(makeSpriteRecord(12, 1, [k](int, int) { return SpritePixel{true, spriteColour(k)}; }));
    dir_.write("blocks.spr", makeSpriteBankFile(records));
    ASSERT_TRUE(loadSpriteBank("blocks.spr", blocksBank));
    // Sprite colours run from 1 to 15, so on a page cleared to 0 a shadow in colour 0 leaves no
    // trace and any other pixel belongs to a letter or digit.
    shadowColour = 0;
    for (int line = 0; line < 200; ++line)
      for (int x = 0; x < 320; ++x) setPixelAt(0, x, line, 0);
  }
  EnteredTempDir dir_;
};

TEST_F(Text, LoadFontSetsColourAndHeight) {
  // Wrong values go in first, so the checks below pass only if the load itself sets both fields.
  font.colour = 9;
  font.height = 3;
  ASSERT_TRUE(loadFont());
  EXPECT_EQ(font.colour, 4);
  EXPECT_EQ(font.height, 8);
  const std::vector<uint8_t> file = makeFontFile();
  EXPECT_EQ(std::vector<uint8_t>(font.glyphs, font.glyphs + 2048), file);
}

TEST_F(Text, MissingOrShortFontFails) {
  // 100 bytes cover glyphs 0 to 11 and rows 0 to 3 of glyph 12. Byte 100 is therefore row 4 of
  // glyph 12, still 0xE9 from the load in SetUp.
  dir_.write("vantr.fnt", std::vector<uint8_t>(100, 0xAA));
  EXPECT_FALSE(loadFont());
  EXPECT_EQ(font.glyphs[99], 0xAA) << "the bytes that were there are read";
  EXPECT_EQ(font.glyphs[100], glyphRow(12, 4)) << "the rest stays as it was";
  std::remove((dir_.path() + "/vantr.fnt").c_str());
  EXPECT_FALSE(loadFont());
}

// Every glyph position against the reference over all of display memory.
struct GlyphCase {
  int x;
  int y;
};

std::ostream& operator<<(std::ostream& os, const GlyphCase& c) { return os << "x " << c.x << " y " << c.y; }

class GlyphClip : public Text, public testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphClip, OnlySetGlyphPixelsInsideTheWindowTakeTheColour) {
  const GlyphCase& k = GetParam();
  const int code = 'W';
  fillPlanesWithPattern(static_cast<uint32_t>(k.x * 7 + k.y));
  drawPage = 8000;
  Planes expected = snapshotPlanes();
  // A glyph must behave like a one-byte silhouette: set bits take the colour, clear bits leave the
  // patterned background alone. Comparing all planes also catches writes outside page 8000.
  referenceDraw(expected, 8000, glyphRecord(code), k.x, k.y, true, 13);
  font.colour = 13;
  drawChar(code, static_cast<int16_t>(k.x), static_cast<int16_t>(k.y));
  const PlaneDifference d = comparePlanes(snapshotPlanes(), expected);
  EXPECT_EQ(d.count, 0) << "plane " << d.plane << " offset " << d.offset;
  std::string why;
  EXPECT_TRUE(registersAtRest(&why)) << why;
}

INSTANTIATE_TEST_SUITE_P(Positions, GlyphClip, [] {
  std::vector<GlyphCase> cases;
  // 312 and 142 are the last positions where the whole glyph fits; 320, -8 and 150 show nothing,
  // while -7 leaves a single column or row.
  for (int x : {0, 5, 8, 311, 312, 316, 319, 320, -1, -5, -7, -8, -9})
    for (int y : {0, 146, -3, 142, 150, -8, -7}) cases.push_back({x, y});
  return testing::ValuesIn(cases);
}(), PrintedCaseName());

TEST_F(Text, GlyphRowsAtTheWindowEdges) {
  font.colour = 5;
  drawChar('A', 100, 146);  // rows 0..3 only
  drawChar('B', 200, -3);   // rows 3..7 at lines 0..4
  for (int line = 140; line < 160; ++line)
    for (int c = 0; c < 8; ++c) {
      const int row = line - 146;
      const bool set = row >= 0 && row <= 3 && ((glyphRow('A', row) >> (7 - c)) & 1);
      EXPECT_EQ(pixelAt(0, 100 + c, line), set ? 5 : 0) << "line " << line;
    }
  for (int line = 0; line < 8; ++line)
    for (int c = 0; c < 8; ++c) {
      const int row = line + 3;
      const bool set = row <= 7 && ((glyphRow('B', row) >> (7 - c)) & 1);
      EXPECT_EQ(pixelAt(0, 200 + c, line), set ? 5 : 0) << "line " << line;
    }
}

TEST_F(Text, EmptyTextDrawsNothingButSetsTheColour) {
  const Planes before = snapshotPlanes();
  drawText("", 10, 10, 12);
  EXPECT_EQ(font.colour, 12);
  EXPECT_EQ(comparePlanes(snapshotPlanes(), before).count, 0);
}

TEST_F(Text, TextAtTheRightEdgeShowsFourPixelsAndDoesNotWrap) {
  // Only columns 316 to 319 of the first letter fit; the others would start at 324, 332 and 340.
  // Scanning the full width finds any that come back at the left edge.
  drawText("MMMM", 316, 20, 3);
  for (int line = 0; line < 150; ++line)
    for (int x = 0; x < 320; ++x) {
      const int row = line - 20;
      const bool set = x >= 316 && row >= 0 && row < 8 && ((glyphRow('M', row) >> (7 - (x - 316))) & 1);
      ASSERT_EQ(pixelAt(0, x, line), set ? 3 : 0) << x << "," << line;
    }
}

TEST_F(Text, CharactersFollowEightPixelsApartAsTheirOwnCodes) {
  // The space and the codes 0x01 and 0xFF are drawn from their own font glyphs like any letter;
  // none is skipped or treated as a control code.
  const std::string text = "a \x01\xFF";
  drawText(text, 40, 30, 9);
  for (size_t i = 0; i < text.size(); ++i)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const bool set = (glyphRow(static_cast<uint8_t>(text[i]), r) >> (7 - c)) & 1;
        EXPECT_EQ(pixelAt(0, 40 + 8 * static_cast<int>(i) + c, 30 + r), set ? 9 : 0);
      }
}

TEST_F(Text, ShadowTextDrawsTheDropFirstAndKeepsTheFrontColour) {
  drawShadowText("H", 50, 50, 2, 14);
  EXPECT_EQ(font.colour, 14);
  for (int r = -1; r < 10; ++r)
    for (int c = -1; c < 10; ++c) {
      const auto bit = [](int row, int col) {
        return row >= 0 && row < 8 && col >= 0 && col < 8 && ((glyphRow('H', row) >> (7 - col)) & 1);
      };
      // The shadow is the same glyph one pixel right and down, and the front wins where they
      // overlap. The loops run one pixel beyond both, from -1 to 9, to see that the surroundings
      // stay black.
      const uint8_t want = bit(r, c) ? 14 : bit(r - 1, c - 1) ? 2 : 0;
      EXPECT_EQ(pixelAt(0, 50 + c, 50 + r), want) << c << "," << r;
    }
}

// Big letters: each letter's shadow 3 right and down in shadowColour, then the letter, 16 apart.
TEST_F(Text, GameOverStartsAt88WithAGapForTheSpace) {
  shadowColour = 0;
  // Background 15 makes the shadow in colour 0 visible, and none of the letters in this text has
  // colour 15.
  for (int line = 0; line < 150; ++line)
    for (int x = 0; x < 320; ++x) setPixelAt(0, x, line, 15);
  drawBigText("GAME OVER", 60);
  const std::string text = "GAME OVER";
  for (size_t i = 0; i < text.size(); ++i) {
    // Nine letters of 16 pixels take 144, and (320 - 144) / 2 = 88.
    const int x = 88 + 16 * static_cast<int>(i);
    const uint8_t letter = text[i] == ' ' ? 15 : spriteColour(text[i] + 4);
    EXPECT_EQ(pixelAt(0, x, 60), letter) << "letter " << i;
    EXPECT_EQ(pixelAt(0, x + 7, 71), letter) << "letter " << i;
    EXPECT_EQ(pixelAt(0, x + 8, 60), 15) << "right of letter " << i;
    // The last shadow pixel is 3 beyond the letter's last one at (7, 71), hence (10, 74).
    EXPECT_EQ(pixelAt(0, x + 10, 74), text[i] == ' ' ? 15 : 0) << "shadow of letter " << i;
  }
  EXPECT_EQ(pixelAt(0, 87, 60), 15);
  // The space is letter 4, at 88 + 64 = 152. The shadow of the E before it ends at 146, so the
  // whole cell keeps the background.
  for (int x = 152; x < 168; ++x)
    for (int line = 55; line < 80; ++line) EXPECT_EQ(pixelAt(0, x, line), 15) << x << "," << line;
}

TEST_F(Text, BigTextOfLowerCaseDrawsTheUpperCaseSprites) {
  drawBigText("Az", 10);
  EXPECT_EQ(pixelAt(0, 144, 10), spriteColour('A' + 4));
  // Without the change to upper case, z would ask for sprite 126, which the bank of 110 does not
  // hold.
  EXPECT_EQ(pixelAt(0, 160, 10), spriteColour('Z' + 4));
}

// The left edge is 160 - 8 * letters, kept to eight bits: 20 letters give 0, 21 give -8, which
// becomes 248, and 24 give -32, which becomes 224.
struct EdgeCase {
  std::string text;
  int left;
};

std::ostream& operator<<(std::ostream& os, const EdgeCase& c) { return os << c.text.size() << " letters"; }

class BigTextEdge : public Text, public testing::WithParamInterface<EdgeCase> {};

TEST_P(BigTextEdge, LeftEdgeKeepsEightBits) {
  drawBigText(GetParam().text, 0);
  const int left = GetParam().left;
  EXPECT_EQ(pixelAt(0, left, 0), spriteColour('A' + 4));
  // At left edge 0 there is no pixel to the left to look at.
  if (left > 0) {
    EXPECT_EQ(pixelAt(0, left - 1, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, BigTextEdge,
                         testing::Values(EdgeCase{"A", 152}, EdgeCase{std::string(18, 'A'), 16},
                                         EdgeCase{std::string(20, 'A'), 0},
                                         EdgeCase{std::string(21, 'A'), 248},
                                         EdgeCase{std::string(24, 'A'), 224}), PrintedCaseName());

struct NumberCase {
  uint32_t value;
  std::string digits;
};

std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << "value " << c.value; }

class Numbers : public Text, public testing::WithParamInterface<NumberCase> {};

TEST_P(Numbers, DigitsAreSpritesCodePlus48SixteenApart) {
  const NumberCase& k = GetParam();
  drawNumber(k.value, 8, 40, true);
  // The sprite number is the character code plus 48, so '0' is sprite 96 and '9' is 105. Their
  // colours are 7 to 15 and then 1, all different, so a wrong digit cannot pass.
  for (size_t i = 0; i < k.digits.size(); ++i)
    EXPECT_EQ(pixelAt(0, 8 + 16 * static_cast<int>(i), 40), spriteColour(k.digits[i] + 48)) << "digit " << i;
  EXPECT_EQ(pixelAt(0, 8 + 16 * static_cast<int>(k.digits.size()), 40), 0) << "no further digit";
  EXPECT_EQ(decimalDigits(k.value), static_cast<int>(k.digits.size()));
  // No digit sprite has colour 6, so finding it proves the silhouette was drawn. SetUp puts
  // shadowColour back to 0 for the next test.
  shadowColour = 6;
  drawNumber(k.value, 8, 100, false);
  for (size_t i = 0; i < k.digits.size(); ++i)
    EXPECT_EQ(pixelAt(0, 8 + 16 * static_cast<int>(i), 100), 6) << "silhouette " << i;
}

// Zero still shows one digit, 65535 and 65536 straddle the 16-bit limit, and the largest 32-bit
// value needs ten digits, ending at 8 + 160 = 168.
INSTANTIATE_TEST_SUITE_P(Values, Numbers,
                         testing::Values(NumberCase{0, "0"}, NumberCase{7, "7"}, NumberCase{65535, "65535"},
                                         NumberCase{65536, "65536"}, NumberCase{4294967295u, "4294967295"}), PrintedCaseName());

}  // namespace
