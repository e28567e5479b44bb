// SPDX-License-Identifier: GPL-2.0-or-later
// The data kit: every writer's output reads back the same, Netpbm agrees on the picture format,
// malformed files give messages and never crash, the script rules, the mission text compiler, and
// `tcdata check`, `build`, `show` and `embed` run as a program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "gfx/display.h"
#include "gfx/sprites.h"
#include "kit/build.h"
#include "kit/check.h"
#include "kit/script.h"
#include "kit/show.h"
#include "kit/text.h"
#include "tests/support/gfx_fixture.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/program_run.h"

namespace {

using kitfixture::FileSet;
using kitfixture::TempDir;
using tcdata::Bytes;
using tcdata::Issues;

// Both texts must be in the same issue, so the right message about the wrong place does not count.
// Warnings are passed over.
bool mentions(const Issues& issues, const std::string& where, const std::string& what) {
  for (const tcdata::Issue& i : issues.list()) {
    if (!i.warning && i.where.find(where) != std::string::npos && i.what.find(what) != std::string::npos) return true;
  }
  return false;
}

// ------------------------------------------------------------------ round trips

TEST(KitRoundTrip, SpriteBankGivesBackEveryPixelAndMaskBit) {
  // Widths of 1 to 7 bytes with heights of 8 to 38 rows. A width of 7 is more than the check
  // allows for a ship heading, yet the file format has to carry it.
  tcdata::SpriteBank bank;
  for (int w = 1; w <= 7; ++w) bank.sprites.push_back(kitfixture::makeSprite(w, 3 + 5 * w, kitfixture::patternPixel));
  // Colour bits where the mask is 0 are part of the record (the blitter ORs them in).
  bank.sprites[2].colour[0] = 5;
  bank.sprites[2].mask[0] = 0;
  Issues issues;
  const tcdata::SpriteBank back = tcdata::readSpriteBank(tcdata::writeSpriteBank(bank), "t.spr", issues);
  EXPECT_FALSE(issues.hasErrors()) << issues.text();
  // The sizes must agree before the loop below may index both banks.
  ASSERT_EQ(back.sprites.size(), bank.sprites.size());
  for (size_t k = 0; k < bank.sprites.size(); ++k) {
    EXPECT_EQ(back.sprites[k].widthBytes, bank.sprites[k].widthBytes);
    EXPECT_EQ(back.sprites[k].height, bank.sprites[k].height);
    EXPECT_EQ(back.sprites[k].mask, bank.sprites[k].mask) << "sprite " << k;
    EXPECT_EQ(back.sprites[k].colour, bank.sprites[k].colour) << "sprite " << k;
  }
}

TEST(KitRoundTrip, SpriteBankLayoutIsCountSizeOffsetsRecords) {
  tcdata::SpriteBank bank;
  // In these pixel functions -1 stands for a clear pixel, with neither mask nor colour bits. The
  // first sprite has one pixel of colour 9 in its top left corner, the second is solid colour 1.
  bank.sprites.push_back(kitfixture::makeSprite(1, 2, [](int c, int r) { return c == 0 && r == 0 ? 9 : -1; }));
  bank.sprites.push_back(kitfixture::makeSprite(2, 1, [](int, int) { return 1; }));
  const Bytes file = tcdata::writeSpriteBank(bank);
  // Words are low byte first: 2 sprites, 24 bytes of records, offsets 0 and 12. A record is
  // height, width in bytes, the mask, then four colour planes: 2 + 2 + 4 x 2 = 12 bytes for either
  // sprite. Colour 9 is binary 1001, so its bit appears in the first and last plane.
  const Bytes expected = {2, 0, 24, 0, 0, 0, 12, 0,
                          2, 1, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00,  // 9 = planes 0 and 3
                          1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(file, expected);
}

// Fonts are compared as bytes, the rest by their decoded fields. One issue list runs through the
// whole test except for the pictures, where an error is expected.
TEST(KitRoundTrip, FontPicturesTitleMissionAndSmallFiles) {
  const FileSet set = kitfixture::soundDataSet();
  Issues issues;
  const tcdata::Font font = tcdata::readFont(set.at("vantr.fnt"), "f", issues);
  EXPECT_EQ(tcdata::writeFont(font), set.at("vantr.fnt"));

  tcdata::Picture pic;
  for (size_t i = 0; i < pic.pixels.size(); ++i) {
    // The left 64 columns change from pixel to pixel, the rest are flat blocks 24 wide and 6 high,
    // so the packer has to produce both literal and repeated stretches.
    pic.pixels[i] = static_cast<uint8_t>(i % 320 < 64 ? (i * i + i / 7) % 16 : (i / 320 / 6 + i % 320 / 24) % 16);
  }
  for (int k = 0; k < 16; ++k) pic.palette[k] = {uint8_t(k * 16), uint8_t(3 * k), uint8_t(k)};
  for (bool compress : {true, false}) {
    // A fresh list for each pass: the raw picture's expected error must not reach the shared list,
    // which has to be clean at the end.
    Issues pictureIssues;
    const tcdata::Picture back = tcdata::readPicture(tcdata::writePicture(pic, compress), "p", pictureIssues);
    EXPECT_EQ(back.pixels, pic.pixels) << (compress ? "packed" : "raw");
    EXPECT_EQ(back.palette, pic.palette);
    // A raw picture is larger than the game's file buffer; that is its only fault.
    ASSERT_EQ(pictureIssues.errorCount(), compress ? 0u : 1u) << pictureIssues.text();
    if (!compress) {
      EXPECT_TRUE(mentions(pictureIssues, "p", "at most 32000"));
    }
  }

  std::vector<uint8_t> title(tcdata::kTitlePixels);
  // Stretches of 600 pixels of 0xFF, then 397 small values. 0xFF also introduces a run in the
  // packed file, so it cannot be stored as a plain pixel; and with one byte for the count, 600
  // takes several runs, such as 255 + 255 + 90.
  for (size_t i = 0; i < title.size(); ++i) title[i] = i % 997 < 600 ? 0xFF : static_cast<uint8_t>(i % 7);
  EXPECT_EQ(tcdata::readTitlePak(tcdata::writeTitlePak(title), "pak", issues), title);
  std::array<tcdata::Rgb, 256> dac{};
  // The casts keep the low byte, so entry 100 has blue 300 - 256 = 44. All eight bits of a
  // component have to survive.
  for (int e = 0; e < 256; ++e) dac[e] = {uint8_t(e), uint8_t(255 - e), uint8_t(e * 3)};
  EXPECT_EQ(tcdata::readTitleDac(tcdata::writeTitleDac(dac), "dac", issues), dac);

  tcdata::Mission m = kitfixture::soundMission(4);
  // A second record with the same row but for the last cell, 320, tests the upper end of the cell
  // range and that records are kept apart.
  m.records.push_back(m.records[0]);
  m.records.back().cell = 320;
  const Bytes file = tcdata::writeMission(m);
  // 2936 bytes come before the records, and each record is a two-byte cell number with its row of
  // 40.
  EXPECT_EQ(file.size(), 2936u + 2 * 42);
  // findTag gives the position just after the tag: CMAP itself is at 2880. Four length bytes and
  // 16 x 3 colour bytes then lead to 2936.
  EXPECT_EQ(tcdata::findTag(file, "CMAP"), 2884);
  const tcdata::Mission back = tcdata::readMission(file, "m", issues);
  EXPECT_EQ(back.tile, m.tile);
  EXPECT_EQ(back.shotDirs, m.shotDirs);
  EXPECT_EQ(back.targetHp, m.targetHp);
  EXPECT_EQ(back.spawnPeriod, m.spawnPeriod);
  EXPECT_EQ(back.shotSpeed, m.shotSpeed);
  EXPECT_EQ(back.aimed, m.aimed);
  EXPECT_EQ(back.shotKind, m.shotKind);
  EXPECT_EQ(back.link, m.link);
  EXPECT_EQ(back.palette, m.palette);
  ASSERT_EQ(back.records.size(), 2u);
  EXPECT_EQ(back.records[1].cell, 320);
  EXPECT_EQ(back.records[1].row, m.records[0].row);

  // 200 credits would come back negative if the byte were read as signed.
  const tcdata::Config cfg = tcdata::readConfig(tcdata::writeConfig({2, 9, 200}), "cfg", issues);
  EXPECT_EQ(cfg.firstMission, 2);
  EXPECT_EQ(cfg.lastMission, 9);
  EXPECT_EQ(cfg.credits, 200);
  // Includes 0 and 65535, the two ends of a 16-bit time.
  const std::array<uint16_t, 10> best = {1, 2, 300, 65535, 0, 7, 8, 9, 10, 11};
  EXPECT_EQ(tcdata::readBest(tcdata::writeBest(best), "best", issues), best);
  EXPECT_FALSE(issues.hasErrors()) << issues.text();
}

TEST(KitRoundTrip, SpriteFromABuiltBankDrawnByTheGamesBlitterShowsTheSourcePixels) {
  resetGfxMachine();
  tcdata::SpriteBank bank;
  bank.sprites.push_back(kitfixture::makeSprite(3, 20, kitfixture::patternPixel));
  // The game's sprite below points into these bytes, so the file has to live as long as it is
  // drawn. With one sprite the header is 6 bytes: height at 6, width at 7, mask and planes from 8.
  Bytes file = tcdata::writeSpriteBank(bank);
  ::Sprite sprite{file[4 + 2], file[4 + 3], file.data() + 4 + 2 + 2};
  drawPage = 0;
  // Over colour 0 alone, a blitter that forgot to clear the pixels under the mask would still
  // pass. Colour 6 has planes 1 and 2 set, so leftover bits would show.
  for (uint8_t background : {0, 6}) {
    // A ground of 40 x 30 pixels is enough: the sprite covers columns 5..28 and rows 3..22.
    for (int x = 0; x < 40; ++x) {
      for (int y = 0; y < 30; ++y) {
        for (int p = 0; p < 4; ++p) {
          // A screen row is 40 bytes per plane with the leftmost pixel in the top bit: x 13, y 2
          // is byte 81, bit 0x04.
          uint8_t& b = vga.planes[p][y * 40 + x / 8];
          b = static_cast<uint8_t>((background >> p) & 1 ? b | (0x80 >> (x % 8)) : b & ~(0x80 >> (x % 8)));
        }
      }
    }
    // Column 5 is not a multiple of 8, so each sprite byte is split over two screen bytes.
    drawSprite(sprite, 5, 3);
    const tcdata::Sprite& s = bank.sprites[0];
    for (int r = 0; r < s.height; ++r) {
      for (int c = 0; c < s.pixelWidth(); ++c) {
        const size_t i = static_cast<size_t>(r) * s.pixelWidth() + c;
        const uint8_t expected = s.mask[i] ? s.colour[i] : background;
        ASSERT_EQ(pixelAt(0, 5 + c, 3 + r), expected) << "pixel " << c << "," << r << " over " << int(background);
      }
    }
  }
}

// ------------------------------------------------------------------ the picture format against Netpbm

std::vector<tcdata::Rgb> readPpm(const std::string& path, int& w, int& h) {
  // Reads the binary PPM that Netpbm writes. The size comes back through w and h, and a wrong
  // header fails the expectations while reading goes on.
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> w >> h >> maxval;
  // The header ends with one whitespace byte that the number reading leaves behind; unless it is
  // dropped, every colour is shifted by one byte.
  in.get();
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(maxval, 255);
  std::vector<tcdata::Rgb> px(static_cast<size_t>(w) * h);
  // The samples go straight into the vector, which relies on an Rgb being exactly three bytes in
  // the order red, green, blue.
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size() * 3));
  return px;
}

// Wide bars in the top 50 rows and a busy pattern below, so that packed rows have both long runs
// and literals. The 16 reds are all different (5, 21, up to 245), so a wrong colour number cannot
// pass as the right colour.
tcdata::Picture netpbmTestPicture() {
  tcdata::Picture pic;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      pic.pixels[y * 320 + x] = static_cast<uint8_t>(y < 50 ? (x / 20) % 16 : (x * 3 + y * 5 + (x ^ y)) % 16);
    }
  }
  for (int k = 0; k < 16; ++k) pic.palette[k] = {uint8_t(k * 16 + 5), uint8_t(240 - k * 8), uint8_t((k * 77) % 256)};
  return pic;
}

// A decoder that shares no code with the kit reads the kit's picture, which catches a mistake its
// writer and reader make alike.
TEST(KitNetpbm, IlbmtoppmDecodesTheKitsPictureToTheSourceImage) {
  TempDir dir;
  const tcdata::Picture pic = netpbmTestPicture();
  for (bool compress : {true, false}) {
    tcdata::writeFile(dir.file("p.vzk"), tcdata::writePicture(pic, compress));
    const auto r = kitfixture::run("ilbmtoppm " + dir.file("p.vzk") + " > " + dir.file("p.ppm"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int w = 0, h = 0;
    const auto px = readPpm(dir.file("p.ppm"), w, h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    for (size_t i = 0; i < px.size(); ++i) {
      ASSERT_EQ(px[i], pic.palette[pic.pixels[i]]) << "pixel " << i % 320 << "," << i / 320;
    }
  }
}

// show --ega: every pixel in the colour the EGA path gives its number (the title's palette
// registers), whatever the picture's own palette; a file with no colour numbers is refused.
TEST(KitProgram, ShowEgaDrawsEachColourNumberInTheEgaPathsColour) {
  const std::array<uint32_t, 16> ega = {0x000000, 0x000000, 0x555555, 0xFF5555, 0x555555, 0x5555FF, 0x00AAAA, 0xFFFFFF,
                                        0x55FFFF, 0x0000AA, 0x000000, 0x000000, 0x555555, 0xAA0000, 0xFFFF55, 0xAA0000};
  TempDir dir;
  const tcdata::Picture pic = netpbmTestPicture();
  // The picture's own palette is in the file and differs from the EGA colours, so output drawn
  // with it would fail.
  tcdata::writeFile(dir.file("p.vzk"), tcdata::writePicture(pic));
  auto r = kitfixture::run(std::string(TCDATA_BINARY) + " show " + dir.file("p.vzk") + " --ega -o " + dir.file("e.png"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_EQ(kitfixture::run("pngtopnm " + dir.file("e.png") + " > " + dir.file("e.ppm")).exitCode, 0);
  int w = 0, h = 0;
  const auto px = readPpm(dir.file("e.ppm"), w, h);
  // Just the width has to match, since the palette drawn below adds rows; row-by-row indexing
  // still finds the picture's pixels at the start.
  ASSERT_EQ(w, 320);
  ASSERT_GE(px.size(), pic.pixels.size());  // the picture, then its palette below it
  for (size_t i = 0; i < pic.pixels.size(); ++i) {
    // The table holds colours as 0xRRGGBB: number 3 gives 0xFF5555, which is red 255, green 85,
    // blue 85. Several numbers share a colour, so the comparison goes from number to colour and
    // not back.
    const uint32_t c = ega[pic.pixels[i]];
    ASSERT_EQ(px[i], (tcdata::Rgb{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)})) << "pixel " << i % 320 << "," << i / 320;
  }
  tcdata::writeFile(dir.file("cfg"), {1, 10, 3});
  r = kitfixture::run(std::string(TCDATA_BINARY) + " show " + dir.file("cfg") + " --ega");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("only sprite banks, 16-colour pictures and missions"), std::string::npos) << r.output;
}

TEST(KitNetpbm, PicturesWrittenByPpmtoilbmReadCorrectly) {
  TempDir dir;
  const tcdata::Picture pic = netpbmTestPicture();
  {
    // The inner block closes the stream, and so writes out its buffer, before ppmtoilbm opens the
    // file.
    std::ofstream out(dir.file("p.ppm"), std::ios::binary);
    out << "P6\n320 200\n255\n";
    for (uint8_t c : pic.pixels) out.write(reinterpret_cast<const char*>(&pic.palette[c]), 3);
  }
  for (const char* option : {"-compress", "-nocompress"}) {
    SCOPED_TRACE(option);
    // Four planes are asked for because the game's pictures have 16 colours.
    const auto r = kitfixture::run(std::string("ppmtoilbm -fixplanes 4 ") + option + " " + dir.file("p.ppm") + " > " +
                                   dir.file("n.vzk"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Issues issues;
    const Bytes file = tcdata::readFile(dir.file("n.vzk"));
    // The compression byte of the picture header: 12 bytes of FORM and ILBM, 8 of the BMHD tag and
    // length, then byte 10 of the header, 30 in all. It confirms that each option gave the form it
    // names.
    EXPECT_EQ(file[30], std::string(option) == "-compress" ? 1 : 0);
    const tcdata::Picture back = tcdata::readPicture(file, "n.vzk", issues);
    for (const tcdata::Issue& i : issues.list()) {
      // Netpbm's uncompressed file is larger than the game's file buffer; nothing else may be wrong.
      EXPECT_NE(i.what.find("at most 32000"), std::string::npos) << i.where << ": " << i.what;
    }
    ASSERT_TRUE(back.hasPalette);
    // Colours are compared, not colour numbers: ppmtoilbm builds its own palette and may number
    // the colours in another order.
    for (size_t i = 0; i < back.pixels.size(); ++i) {
      ASSERT_EQ(back.palette[back.pixels[i]], pic.palette[pic.pixels[i]]) << "pixel " << i % 320 << "," << i / 320;
    }
  }
}

// ------------------------------------------------------------------ the game's decoders, to the byte

struct UnpackCase {
  // An input, the number of bytes it unpacks to and those bytes. An empty result means the input
  // ended in the middle of an op; the output is then not compared.
  std::vector<uint8_t> in;
  std::optional<size_t> result;
  std::vector<uint8_t> out;
};

TEST(KitDecoders, UnpackBitsFollowsTheGamesRules) {
  // A control byte n below 0x80 copies n + 1 bytes: 0x02 copies three. From 0x80 up it repeats the
  // next byte 257 - n times: 0xFE gives 3, 0x81 gives 128, and 0x80 gives 129, where usual
  // PackBits does nothing. 0x05 promises six bytes, so one or three bytes of input are too short;
  // no input at all is a valid empty result.
  const std::vector<UnpackCase> cases = {
      {{0x02, 0x61, 0x62, 0x63}, 3, {0x61, 0x62, 0x63}},
      {{0xFE, 0x78}, 3, {0x78, 0x78, 0x78}},
      {{0x80, 0x78}, 129, std::vector<uint8_t>(129, 0x78)},
      {{0x81, 0x01, 0x00, 0x09}, 129, [] { auto v = std::vector<uint8_t>(128, 1); v.push_back(9); return v; }()},
      {{0x05}, std::nullopt, {}},
      {{0x05, 0x61, 0x62}, std::nullopt, {}},
      {{}, 0, {}},
  };
  for (const UnpackCase& k : cases) {
    Bytes out;
    EXPECT_EQ(tcdata::unpackBits(k.in.data(), k.in.size(), out, 64000, nullptr), k.result);
    if (k.result) {
      EXPECT_EQ(out, k.out);
    }
  }
}

// The three rows are one long run, no repeats at all, and runs of three with a single byte left at
// the end.
TEST(KitDecoders, PackedRowsNeverUseTheNoOpControlByte) {
  uint8_t row[40];
  for (int fill = 0; fill < 3; ++fill) {
    for (int i = 0; i < 40; ++i) row[i] = fill == 0 ? 0 : fill == 1 ? static_cast<uint8_t>(i) : static_cast<uint8_t>(i / 3);
    const Bytes packed = tcdata::packBitsRow(row, 40);
    Bytes out;
    // The length gives a 0x80 away: the game's rules turn it into 129 bytes, so a row that used it
    // as padding would not unpack to 40.
    ASSERT_EQ(tcdata::unpackBits(packed.data(), packed.size(), out, 64000, nullptr), 40u);
    EXPECT_EQ(out, Bytes(row, row + 40));
  }
}

TEST(KitDecoders, TitleTokensAndTagSearch) {
  Issues issues;
  // 0xFF, count, value is a run and any other byte is one pixel: three 7s, a single 1, then a run
  // of length 0 that adds nothing.
  Bytes pak = {0xFF, 0x03, 0x07, 0x01, 0xFF, 0x00, 0x07};
  pak.insert(pak.end(), {0xFF, 0xFF, 0x02});
  // 250 runs of 255, with the 255 twos and the four pixels before them, make 64,009 pixels, enough
  // to fill the 320 x 200 title; with fewer the data would be reported as short.
  for (int i = 0; i < 250; ++i) pak.insert(pak.end(), {0xFF, 0xFF, 0x05});
  const auto px = tcdata::readTitlePak(pak, "pak", issues);
  EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 5), (std::vector<uint8_t>{7, 7, 7, 1, 2}));
  EXPECT_FALSE(issues.hasErrors()) << issues.text();
  // The tag begins inside a failed match: after "CMA" the next C must be tried as a new start.
  // CMAP is at 5, so the position after it is 9; a tag that is absent gives -1.
  const std::string s = "xxCMACMAPyy";
  EXPECT_EQ(tcdata::findTag(Bytes(s.begin(), s.end()), "CMAP"), 9);
  EXPECT_EQ(tcdata::findTag(Bytes(s.begin(), s.end()), "BODY"), -1);
}

// ------------------------------------------------------------------ malformed files

TEST(KitPaths, FolderAndLastPartOfAPath) {
  // Slashes at the end are dropped before the split, so "out//" is "out" in the current folder. A
  // bare name has "." as its parent, and the root is its own parent with an empty last part.
  struct Case {
    const char* path;
    const char* parent;
    const char* last;
  };
  for (const Case& c : {Case{"mapl1", ".", "mapl1"}, Case{"/mapl1", "/", "mapl1"}, Case{"data/mapl1", "data", "mapl1"},
                        Case{"a/b/out/", "a/b", "out"}, Case{"/", "/", ""}, Case{"out//", ".", "out"}}) {
    EXPECT_EQ(tcdata::parentOf(c.path), c.parent) << c.path;
    EXPECT_EQ(tcdata::lastPartOf(c.path), c.last) << c.path;
  }
}

TEST(KitMalformed, EveryTruncationOfEveryFileIsReportedWithoutACrash) {
  const FileSet set = kitfixture::soundDataSet();
  for (const auto& [name, full] : set) {
    if (name == "demo") continue;  // any length is a valid demo
    const std::string kind = tcdata::fileKind(name);
    // Files above 3000 bytes are cut at every 97th length to keep the test short, smaller ones at
    // every length from 0. The full length is left out, as that file is sound.
    for (size_t len = 0; len < full.size(); len += (full.size() > 3000 ? 97 : 1)) {
      // A mission file cut at the end of a cell record is a sound file with fewer records.
      if (kind == "mapl" && len >= tcdata::kMissionHeaderSize && (len - tcdata::kMissionHeaderSize) % 42 == 0) continue;
      const Bytes cut(full.begin(), full.begin() + len);
      Issues issues;
      // The file's name decides which reader runs. A kind with no reader here would leave the list
      // empty and fail the assertion, so it cannot go unnoticed.
      if (kind == "spr") tcdata::readSpriteBank(cut, name, issues);
      if (kind == "fnt") tcdata::readFont(cut, name, issues);
      if (kind == "vzk") tcdata::readPicture(cut, name, issues);
      if (kind == "pak") tcdata::readTitlePak(cut, name, issues);
      if (kind == "dac") tcdata::readTitleDac(cut, name, issues);
      if (kind == "mapl") tcdata::readMission(cut, name, issues);
      if (kind == "cfg") tcdata::readConfig(cut, name, issues);
      ASSERT_TRUE(issues.hasErrors()) << name << " cut to " << len << " bytes: " << issues.text();
    }
  }
}

// One sound file, the change that spoils it, and two texts that must both be in one error: the
// place and the fault.
struct MalformedCase {
  const char* file;
  std::function<void(Bytes&)> spoil;
  const char* where;
  const char* what;
};

TEST(KitMalformed, CountsOffsetsAndLengthsOutOfRangeAreNamed) {
  // Bank offsets start at byte 4, two bytes each, so sprite 7's is at 18. With 105 sprites the
  // records start at 214 and take 162 bytes each: sprite 3 is at 700, its width at 701. Count
  // 0x012C is 300. In a mission the first record's cell is at 2936, where 0x0190 is 400; with its
  // one record the file ends at 2978. BODY's length is high byte first, so changing its first byte
  // gives more than 16 bits.
  const std::vector<MalformedCase> cases = {
      {"ships.spr", [](Bytes& b) { b[0] = 0x2C, b[1] = 0x01; }, "offset 0", "exceeds 200"},
      {"ships.spr", [](Bytes& b) { b[2] = 0xFF, b[3] = 0xFF; }, "offset 2", "holds only"},
      {"ships.spr", [](Bytes& b) { b[4 + 2 * 7] = 0xF0, b[5 + 2 * 7] = 0xFF; }, "sprite 7", "outside the data block"},
      {"ships.spr", [](Bytes& b) { b[4 + 2 * 105 + 162 * 3 + 1] = 9; }, "sprite 3", "out of range"},
      {"ships.spr", [](Bytes& b) { b[4 + 2 * 105 + 162 * 104] = 200; }, "sprite 104", "runs past"},
      {"back.vzk", [](Bytes& b) { b[tcdata::findTag(b, "BODY")] = 0x7F; }, "back.vzk", "exceeds 16 bits"},
      {"back.vzk", [](Bytes& b) { b[tcdata::findTag(b, "BODY") + 2] = 0x7F; }, "back.vzk", "past the end"},
      {"back.vzk", [](Bytes& b) { std::memcpy(&b[tcdata::findTag(b, "BODY") - 4], "BODx", 4); }, "back.vzk", "no BODY"},
      {"back.vzk", [](Bytes& b) { b[tcdata::findTag(b, "BODY") + 4] = 0x30; }, "back.vzk", "unpacks to"},
      {"intro.pak", [](Bytes& b) { b.resize(b.size() - 2); }, "intro.pak", "cut off"},
      {"intro.dac", [](Bytes& b) { b[2] = 'X'; }, "intro.dac", "no CMAP"},
      {"mapl3", [](Bytes& b) { b[2936] = 0, b[2937] = 0; }, "offset 2936", "outside 1..320"},
      {"mapl3", [](Bytes& b) { b[2936] = 0x90, b[2937] = 0x01; }, "offset 2936", "outside 1..320"},
      {"mapl3", [](Bytes& b) { std::memcpy(&b[100], "CMAP", 4); }, "offset 100", "before offset 2880"},
      {"mapl3", [](Bytes& b) { b.push_back(1); }, "offset 2978", "inside a cell record"},
      {"mapl3", [](Bytes& b) { b.resize(32004, 0); }, "mapl3", "at most 32000"},
      {"cfg", [](Bytes& b) { b[0] = 11; }, "offset 0", "outside 1..10"},
      {"vantr.fnt", [](Bytes& b) { b.pop_back(); }, "vantr.fnt", "needs 2048"},
  };
  const FileSet set = kitfixture::soundDataSet();
  for (const MalformedCase& k : cases) {
    SCOPED_TRACE(std::string(k.file) + ": " + k.what);
    // A copy, so the set stays sound for the cases that follow.
    Bytes b = set.at(k.file);
    k.spoil(b);
    Issues issues;
    const std::string kind = tcdata::fileKind(k.file);
    if (kind == "spr") tcdata::readSpriteBank(b, k.file, issues);
    if (kind == "vzk") tcdata::readPicture(b, k.file, issues);
    if (kind == "pak") tcdata::readTitlePak(b, k.file, issues);
    if (kind == "dac") tcdata::readTitleDac(b, k.file, issues);
    if (kind == "mapl") tcdata::readMission(b, k.file, issues);
    if (kind == "cfg") tcdata::readConfig(b, k.file, issues);
    if (kind == "fnt") tcdata::readFont(b, k.file, issues);
    EXPECT_TRUE(mentions(issues, k.where, k.what)) << issues.text();
  }
}

// The name selects the reader, so each kind gets data that is too short or senseless for it. Exit
// code 1 with the path in the output shows an orderly refusal; a crash would end with another
// code.
TEST(KitMalformed, ShowOfGarbageGivesAMessageAndNoCrash) {
  TempDir dir;
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"x.spr", {0xFF, 0xFF, 0x10}}, {"x.vzk", {'F', 'O', 'R', 'M'}}, {"mapl2", Bytes(100, 0xFF)},
      {"intro.pak", {0xFF}},         {"cfg", {}},                      {"x.png.spr", Bytes(5000, 0x81)}};
  for (const auto& [name, data] : files) {
    tcdata::writeFile(dir.file(name), data);
    const auto r = kitfixture::run(std::string(TCDATA_BINARY) + " show " + dir.file(name) + " -o " + dir.file("o.png"));
    EXPECT_EQ(r.exitCode, 1) << name << ": " << r.output;
    EXPECT_NE(r.output.find(dir.file(name)), std::string::npos) << r.output;
  }
}

// ------------------------------------------------------------------ scripts

tcdata::CellRowBytes row(std::initializer_list<int> script) {
  tcdata::CellRowBytes r{};
  r[0] = 7;
  r[1] = 1;
  int p = 2;
  for (int b : script) r[p++] = static_cast<uint8_t>(b);
  return r;
}

struct ScriptCase {
  const char* name;
  tcdata::CellRowBytes row;
  const char* problem;  // nullptr: sound
};

TEST(KitScripts, AnalysisFollowsEveryOpTheGameCanRead) {
  tcdata::CellRowBytes endMove{};
  endMove[0] = 7;
  endMove[2] = 0xFF;  // jump to 38
  endMove[3] = 38;
  endMove[38] = 5;  // a move at 38 takes bytes 38..40 and then reads at 41
  // A turn takes five bytes, but from 37 the row has three left.
  tcdata::CellRowBytes cutTurn{};
  cutTurn[0] = 7;
  cutTurn[2] = 0xFF;
  cutTurn[3] = 37;
  cutTurn[37] = 0xFD;
  // An endless loop is sound if it contains a move; a ring of jumps alone never gives the game a
  // frame to show: 5 to 9 and back to 5. A fire delay of -3 or a turn duration of -4 starts
  // another turn whose operands begin one byte later, so its rate is the 0 after 0, 1, 1. Delay
  // 0x90 and op 0x80 end the reading, so the bad bytes behind them do no harm.
  const std::vector<ScriptCase> cases = {
      {"move, hold", row({3, 0, 2, 1, 0, 0, 0}), nullptr},
      {"loop with a move", row({5, 1, 1, 0xFF, 2}), nullptr},
      {"jump to itself", row({0xFF, 2}), "loop for ever"},
      {"two jumps in a ring", row({1, 0, 0, 0xFF, 9, 0, 0, 0xFF, 5}), "loop for ever"},
      {"jump into the kind byte", row({0xFF, 0}), "enemy kind"},
      {"jump outside the row", row({0xFF, 60}), "outside the row"},
      {"turn rate 0", row({0xFD, 1, 1, 0, 10}), "turn rate 0"},
      {"turn started by a fire delay of -3", row({0xFE, 0, 1, 0xFD, 0, 1, 1, 0, 9}), "turn rate 0"},
      {"cw turn whose duration -4 starts a ccw turn", row({0xFD, 1, 1, 2, 0xFC, 0, 1, 1, 0, 5}), "turn rate 0"},
      {"negative fire delay stops the reading", row({0xFE, 0, 1, 0x90, 0xFD, 1, 1, 0, 5}), nullptr},
      {"stop", row({0x80, 0xFF, 2}), nullptr},
      {"move at the end of the row", endMove, "past the end of its row"},
      {"turn cut by the end of the row", cutTurn, "runs past the end"},
  };
  for (const ScriptCase& k : cases) {
    // A sound script must give no problem at all; for the others one matching problem is enough,
    // and any further ones are allowed.
    const auto problems = tcdata::analyseScript(k.row);
    if (!k.problem) {
      EXPECT_TRUE(problems.empty()) << k.name << ": " << (problems.empty() ? "" : problems[0].what);
      continue;
    }
    bool found = false;
    std::string all;
    for (const auto& p : problems) {
      found = found || p.what.find(k.problem) != std::string::npos;
      all += std::to_string(p.position) + ": " + p.what + "; ";
    }
    EXPECT_TRUE(found) << k.name << ": " << all;
  }
}

// Goes the way of a script in a file: split into words with their line numbers, then compiled. The
// name s.txt appears only in error messages. The result is the 38 bytes after kind and hit points.
std::array<uint8_t, 38> compile(const std::string& text) {
  std::vector<tcdata::ScriptLine> lines;
  for (const tcdata::TextLine& l : tcdata::splitLines(text)) lines.push_back({l.number, l.words});
  return tcdata::compileScript(lines, "s.txt");
}

TEST(KitScripts, EveryOpCompilesToItsBytes) {
  // The first move takes row bytes 2..4, so the label is position 5 and the last jump becomes 0xFF
  // 5. Negative numbers are stored as bytes, -3 as 0xFD, which here is an operand and no turn.
  const auto b = compile(
      "move 20 -1 2\nloop:\nturn cw 2 -3 rate 4 for 30\nturn ccw 1 1 rate 2 forever\nfire up,right speed 3 delay 5\n"
      "fire aimed delay 0\nhold\nstop\njump loop\n");
  // "forever" is the duration 0x80, and "up,right" is 0x90, one bit for each direction. An aimed
  // shot has direction byte 0. Hold and stop are single bytes, 0 and 0x80. Together the ops take
  // 25 bytes.
  const std::vector<uint8_t> expected = {20, 0xFF, 2, 0xFD, 2, 0xFD, 4, 30, 0xFC, 1, 1, 2, 0x80, 0xFE, 0x90, 3, 5,
                                         0xFE, 0, 0, 0, 0, 0x80, 0xFF, 5};
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + expected.size()), expected);
  // The 13 bytes left over are 0, which is hold.
  EXPECT_TRUE(std::all_of(b.begin() + expected.size(), b.end(), [](uint8_t v) { return v == 0; }));
}

TEST(KitScripts, ErrorsNameTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"move 0 1 1\n", "s.txt:1: frames must be 1..127"},
      {"hold\nturn cw 1 1 rate 0 for 3\n", "s.txt:2: rate must be 1..127"},
      {"hold\n\njump nowhere\n", "s.txt:3: no label 'nowhere'"},
      {"fire sideways speed 1 delay 1\n", "s.txt:1: unknown direction"},
      {"spin\n", "s.txt:1: unknown op 'spin'"},
      {std::string(13, ' ') + "move 1 1 1\nmove 1 1 1\nmove 1 1 1\nmove 1 1 1\nmove 1 1 1\nmove 1 1 1\n"
                              "move 1 1 1\nmove 1 1 1\nmove 1 1 1\nmove 1 1 1\nmove 1 1 1\nmove 1 1 1\nmove 1 1 1\n",
       "s.txt:13: the script is longer than the 38 bytes"},
  };
  for (const auto& [text, message] : cases) {
    try {
      compile(text);
      // Reached only if nothing was thrown: a script accepted by mistake must not pass unnoticed.
      ADD_FAILURE() << "no error for: " << text;
    } catch (const tcdata::Error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// ------------------------------------------------------------------ mission sources

std::string grid(const std::string& tile = "g") {
  // A full map of 32 rows of 10 tiles with one gap, "--" at row 3, column 3 (index 33). With "map"
  // and "end" it is 34 lines, which the line numbers in the error cases rely on.
  std::string m = "map\n";
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 10; ++c) m += (c ? " " : "") + (r == 3 && c == 3 ? std::string("--") : tile);
    m += "\n";
  }
  return m + "end\n";
}

std::string palette() {
  std::string p;
  // Sixteen lines, each colour with its own number as red, so a shifted entry can be seen.
  for (int i = 0; i < 16; ++i) p += "colour " + std::to_string(i) + " " + std::to_string(i) + " 0 0\n";
  return p;
}

// The compiler reads a file, so the text is written out first as mapl1.txt, the name the error
// messages then carry. One tile name is known, g for block 4, and blocks 0..49 exist.
tcdata::Mission compileText(const TempDir& dir, const std::string& text) {
  dir.write("mapl1.txt", text);
  tcdata::MissionContext context;
  context.tileNames["g"] = {4};
  context.blockCount = 50;
  return tcdata::compileMission(dir.file("mapl1.txt"), context);
}

TEST(KitMissionText, StatementsFillTheCellArrays) {
  TempDir dir;
  // Cells are written as row,column or as c and a number from 1: 1,8 is index 18 and c3 is index
  // 2. Gun and hangar in c3 share one period field, given by the gun alone. Script s is defined
  // after the hangar that uses it, so names must be looked up once the whole text is read.
  const tcdata::Mission m = compileText(dir, palette() + "tile w 7\n" + grid() +
      "target 1,8 hp 20 size 2x3\n"
      "target c3 hp 5\n"
      "target 10,0 hp 4 cells 10,1 11,1 12,2\n"
      "gun c3 dirs up,down-right speed 3 kind 4 period 6\n"
      "gun 12,2 aimed\n"
      "hangar c3 enemy 22 hp 200 script s\n"
      "hangar 30,9 enemy 5 hp 1 period 9\n"
      "script s\n move 1 2 3\nend\n");
  EXPECT_EQ(m.tile[0], 4);
  EXPECT_EQ(m.tile[33], 255);
  EXPECT_EQ(m.palette[5], (tcdata::Rgb{5, 0, 0}));
  // Two columns and three rows from 1,8. Each cell has the full hit points and links to cell 19,
  // the number of index 18.
  for (int c : {18, 19, 28, 29, 38, 39}) {
    EXPECT_EQ(m.targetHp[c], 20) << c;
    EXPECT_EQ(m.link[c], 19) << c;
  }
  EXPECT_EQ(m.targetHp[2], 5);
  // A single-cell target has no link, not even to itself.
  EXPECT_EQ(m.link[2], 0);
  for (int c : {100, 101, 111, 122}) EXPECT_EQ(m.link[c], 101) << c;
  // Cell 11,0 lies within the same rows and columns but is not listed, so it stays outside the
  // target.
  EXPECT_EQ(m.link[110], 0);
  // Up is 0x10 and down-right 0x08; the directions of a gun are ORed together.
  EXPECT_EQ(m.shotDirs[2], 0x18);
  EXPECT_EQ(m.shotSpeed[2], 3);
  EXPECT_EQ(m.shotKind[2], 4);
  EXPECT_EQ(m.spawnPeriod[2], 6);
  // An aimed gun needs no directions: the flag alone makes it a gun.
  EXPECT_EQ(m.aimed[122], 1);
  EXPECT_EQ(m.shotDirs[122], 0);
  EXPECT_EQ(m.spawnPeriod[309], 9);
  ASSERT_EQ(m.records.size(), 2u);
  // cellRow takes the cell number from 1, so this is c3, index 2 in the arrays above.
  const auto row3 = tcdata::cellRow(m, 3);
  EXPECT_EQ(row3[0], 22);
  EXPECT_EQ(row3[1], 200);
  EXPECT_EQ(row3[2], 1);
  EXPECT_EQ(row3[3], 2);
  EXPECT_EQ(row3[4], 3);
  EXPECT_EQ(tcdata::cellRow(m, 310)[0], 5);
  Issues issues;
  // What compiles from text must also pass the rules that the check applies to finished files.
  tcdata::checkMissionRules(m, "mapl1", issues);
  EXPECT_FALSE(issues.hasErrors()) << issues.text();
}

TEST(KitMissionText, ErrorsNameFileAndLine) {
  const std::string head = palette() + grid();  // lines 1..50
  // Cells are named both ways in the messages: 5,5 is 5 x 10 + 5 + 1, c56. The 2x2 target at 4,4
  // reaches 5,5 and meets the one already there. In the last case position 4 is the first tile,
  // right after "map" and its newline. A missing colour has no line of its own, so that message
  // names just the file.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {palette() + "map\nfoo\n", "mapl1.txt:18: a map row has 10 tiles"},
      {palette() + "map\ng g g g g g g g g zz\n", "mapl1.txt:18: unknown tile 'zz'"},
      {palette() + "map\n3: g g g g g g g g g g\n", "mapl1.txt:18: row label 3: on map row 0"},
      {head + "target 5,9 hp 3 size 2x1\n", "mapl1.txt:51: the target crosses the right edge"},
      {head + "target 5,5 hp 3 cells 4,5\n", "mapl1.txt:51: cell 4,5 (c46) is not among"},
      {head + "target 5,5 hp 128\n", "mapl1.txt:51: hit points must be 1..127"},
      {head + "target 5,5 hp 3\ntarget 4,4 hp 3 size 2x2\n", "mapl1.txt:52: cell 5,5 (c56) already belongs"},
      {head + "gun 5,5 dirs up\n", "mapl1.txt:51: the gun in cell 5,5 (c56) is not on a target"},
      {head + "target 5,5 hp 3\ngun 5,5 dirs up kind 5\n", "mapl1.txt:52: shot kind must be 2..4"},
      {head + "target 5,5 hp 3\ngun 5,5 speed 2\n", "mapl1.txt:52: a gun needs"},
      {head + "hangar 5,5 enemy 4 hp 1\n", "mapl1.txt:51: enemy kind must be 5..22"},
      {head + "hangar 5,5 enemy 5 hp 1 script none\n", "mapl1.txt:51: no script 'none'"},
      {head + "target 5,5 hp 3\ngun 5,5 dirs up period 2\nhangar 5,5 enemy 5 hp 1 period 3\n",
       "mapl1.txt:53: the hangar and the gun in cell 5,5 (c56) give different periods"},
      {head + "hangar 5,5 enemy 5 hp 1 script s\nscript s\nl:\njump l\nend\n", "mapl1.txt:52: script 's', byte 2"},
      {head + "frobnicate\n", "mapl1.txt:51: unknown statement"},
      {"colour 1 123456\n" + grid(), "mapl1.txt: colour 0 is not given"},
      {palette() + grid().replace(4, 1, "77"), "mapl1.txt:18: block 77 in cell 0,0 (c1): blocks.spr holds 50"},
  };
  for (const auto& [text, message] : cases) {
    // A new folder for each case, so no text from an earlier one is left.
    TempDir dir;
    try {
      compileText(dir, text);
      ADD_FAILURE() << "no error, expected: " << message;
    } catch (const tcdata::Error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// ------------------------------------------------------------------ check

struct CheckCase {
  // rule describes the case in the trace; where and what must both be in one error of the check.
  const char* rule;
  std::function<void(FileSet&)> spoil;
  const char* where;
  const char* what;
};

// Decodes the mission, lets f change it and encodes it again, so a case can bend a field without
// knowing its place in the file. The input is sound, so the read issues are not looked at.
void spoilMission(FileSet& set, int n, const std::function<void(tcdata::Mission&)>& f) {
  Issues ignored;
  tcdata::Mission m = tcdata::readMission(set.at("mapl" + std::to_string(n)), "m", ignored);
  f(m);
  set["mapl" + std::to_string(n)] = tcdata::writeMission(m);
}

// The same for a sprite bank. Encoding it again also renews the count and the offsets, so removing
// sprites gives a well-formed but shorter bank.
void spoilBank(FileSet& set, const std::string& name, const std::function<void(tcdata::SpriteBank&)>& f) {
  Issues ignored;
  tcdata::SpriteBank b = tcdata::readSpriteBank(set.at(name), name, ignored);
  f(b);
  set[name] = tcdata::writeSpriteBank(b);
}

// The starting point of the rule cases: as this set has no errors, an error found there comes from
// the change made to it.
TEST(KitCheck, ASoundSetPasses) {
  TempDir dir;
  kitfixture::writeFileSet(kitfixture::soundDataSet(), dir.path());
  const Issues issues = tcdata::checkDataSet(dir.path());
  EXPECT_FALSE(issues.hasErrors()) << issues.text();
}

TEST(KitCheck, EachRuleFindsItsViolation) {
  using tcdata::Mission;
  using tcdata::SpriteBank;
  // Seven bytes wide, one more than the sprite blitter's limit of 6 named in the messages.
  auto wide = [] { return kitfixture::makeSprite(7, 4, kitfixture::patternPixel); };
  // Messages count cells from 1, so a change at index 284 is reported as cell 285. Row byte 15 of
  // mission 7 is a jump's operand: 41 is beyond the last position 39, and 14 is the jump itself.
  // Row byte 8 of mission 8 is a turn's rate. Clearing the link at 202 leaves the other cells
  // pointing at a main cell that does not link to itself. Banks cut to 90 or 100 sprites lose the
  // last letters or digits.
  const std::vector<CheckCase> cases = {
      {"a mission file is missing", [](FileSet& s) { s.erase("mapl7"); }, "mapl7", "missing"},
      {"file fits the file buffer", [](FileSet& s) { s["intro.pak"].resize(32001, 0); }, "intro.pak", "at most 32000"},
      {"CMAP not before 2880", [](FileSet& s) { std::memcpy(&s["mapl2"][5], "CMAP", 4); }, "mapl2", "before offset 2880"},
      {"shot kinds 2..4", [](FileSet& s) { spoilMission(s, 3, [](Mission& m) { m.shotKind[284] = 5; }); },
       "mapl3: cell 285", "shot kind 5"},
      {"enemy kinds 5..22", [](FileSet& s) { spoilMission(s, 4, [](Mission& m) { m.records[0].row[0] = 23; }); },
       "mapl4: cell 151", "enemy kind 23"},
      {"multi-cell cells are right of and below the main cell",
       [](FileSet& s) { spoilMission(s, 5, [](Mission& m) { m.link[232] = 203, m.targetHp[232] = 9; }); },
       "mapl5: cell 233", "not the top-left"},
      {"multi-cell target does not cross the right edge",
       [](FileSet& s) { spoilMission(s, 5, [](Mission& m) { m.link[9] = 10, m.targetHp[9] = 2, m.link[10] = 10, m.targetHp[10] = 2; }); },
       "mapl5: cell 11", "crosses the right edge"},
      {"every cell of a multi-cell target has hit points",
       [](FileSet& s) { spoilMission(s, 6, [](Mission& m) { m.targetHp[213] = 0; }); }, "mapl6: cell 214", "no hit points"},
      {"the main cell links to itself",
       [](FileSet& s) { spoilMission(s, 6, [](Mission& m) { m.link[202] = 0; }); }, "mapl6: cell 204", "does not link to itself"},
      {"scripts stay in their row",
       [](FileSet& s) { spoilMission(s, 7, [](Mission& m) { m.records[0].row[15] = 41; }); }, "mapl7: cell 151", "outside the row"},
      {"jump chains read another op",
       [](FileSet& s) { spoilMission(s, 7, [](Mission& m) { m.records[0].row[15] = 14; }); }, "mapl7: cell 151", "loop for ever"},
      {"turn rates are not 0",
       [](FileSet& s) { spoilMission(s, 8, [](Mission& m) { m.records[0].row[8] = 0; }); }, "mapl8: cell 151", "turn rate 0"},
      {"tiles used by the maps are in blocks.spr",
       [](FileSet& s) { spoilMission(s, 9, [](Mission& m) { m.tile[77] = 150; }); }, "mapl9: cell 78", "block 150"},
      {"the wreck block is drawable",
       [=](FileSet& s) { spoilBank(s, "blocks.spr", [=](SpriteBank& b) { b.sprites[106] = wide(); }); },
       "blocks.spr: sprite 106", "the wreck block"},
      {"big letters present",
       [](FileSet& s) { spoilBank(s, "blocks.spr", [](SpriteBank& b) { b.sprites.resize(90); }); },
       "blocks.spr: sprite 94", "big letter 'Z'"},
      {"digits present", [](FileSet& s) { spoilBank(s, "blocks.spr", [](SpriteBank& b) { b.sprites.resize(100); }); },
       "blocks.spr: sprite 105", "big digit '9'"},
      {"ship headings drawn with the sprite blitter",
       [=](FileSet& s) { spoilBank(s, "ships.spr", [=](SpriteBank& b) { b.sprites[6] = wide(); }); },
       "ships.spr: sprite 6", "1..6 bytes"},
      {"object sprites of the kind table present",
       [](FileSet& s) { spoilBank(s, "ships.spr", [](SpriteBank& b) { b.sprites.resize(90); }); },
       "ships.spr: sprite 91", "missing"},
      {"a sprite height of 0", [](FileSet& s) { s["ships.spr"][4 + 2 * 105 + 162 * 39] = 0; }, "ships.spr: sprite 39", "height 0"},
      {"the final picture has a palette",
       [](FileSet& s) { std::memcpy(&s["final.vzk"][tcdata::findTag(s["final.vzk"], "CMAP") - 4], "CMAQ", 4); },
       "final.vzk", "no CMAP"},
      {"a picture unpacks to 32000 bytes",
       [](FileSet& s) { s["back.vzk"][tcdata::findTag(s["back.vzk"], "BODY") + 4] = 0x10; }, "back.vzk", "unpacks to"},
      {"cfg missions 1..10", [](FileSet& s) { s["cfg"][1] = 0; }, "cfg", "outside 1..10"},
      {"best is 20 bytes", [](FileSet& s) { s["best"] = Bytes(19, 0); }, "best", "not 20"},
      {"the title palette holds 256 colours", [](FileSet& s) { s["intro.dac"].resize(700); }, "intro.dac", "shorter than 256"},
  };
  for (const CheckCase& k : cases) {
    SCOPED_TRACE(k.rule);
    // Each case starts from a new sound set, so the faults do not add up.
    FileSet set = kitfixture::soundDataSet();
    k.spoil(set);
    TempDir dir;
    kitfixture::writeFileSet(set, dir.path());
    const Issues issues = tcdata::checkDataSet(dir.path());
    // One change may break several rules; the test asks for the expected error and lets others
    // stand beside it.
    EXPECT_TRUE(mentions(issues, k.where, k.what)) << issues.text();
  }
}

TEST(KitCheck, FileNamesMatchWithoutRegardToCase) {
  TempDir dir;
  FileSet set = kitfixture::soundDataSet();
  set["BLOCKS.SPR"] = set.at("blocks.spr");
  // The lower-case name has to go, or the check would find that file and the test would show
  // nothing.
  set.erase("blocks.spr");
  kitfixture::writeFileSet(set, dir.path());
  EXPECT_FALSE(tcdata::checkDataSet(dir.path()).hasErrors());
}

// ------------------------------------------------------------------ the program

TEST(KitProgram, BuildCompilesSourcesIntoASetThatChecksSound) {
  TempDir src, out;
  kitfixture::writeSources(src.path());
  const auto built = kitfixture::run(std::string(TCDATA_BINARY) + " build " + src.path() + " " + out.path());
  ASSERT_EQ(built.exitCode, 0) << built.output;
  // The program checks its own output in a second run, from the files on disk.
  const auto checked = kitfixture::run(std::string(TCDATA_BINARY) + " check " + out.path());
  EXPECT_EQ(checked.exitCode, 0) << checked.output;
  // The compiled mission matches its text.
  Issues issues;
  const tcdata::Mission m = tcdata::readMission(tcdata::readFile(out.file("mapl2")), "mapl2", issues);
  // These values are those of the sources that writeSources lays down, so the two have to be
  // changed together.
  EXPECT_EQ(m.tile[0], 2);
  EXPECT_EQ(m.palette[3], (tcdata::Rgb{0xFF, 0x80, 0x20}));
  EXPECT_EQ(m.palette[4], (tcdata::Rgb{64, 40, 80}));
  EXPECT_EQ(m.shotDirs[284], 0x30);
  EXPECT_EQ(tcdata::cellRow(m, 151)[0], 7);
  EXPECT_EQ(tcdata::readFile(out.file("demo")), (Bytes{1, 1, 1, 0x11, 0x11, 0}));
  EXPECT_EQ(tcdata::readFile(out.file("cfg")), (Bytes{1, 10, 3}));
  // A sprite reads back as its rectangle of the sheet.
  const tcdata::IndexedImage sheet = tcdata::readIndexedPng(src.file("sprites/ships.png"));
  const tcdata::SpriteBank ships = tcdata::readSpriteBank(tcdata::readFile(out.file("ships.spr")), "ships", issues);
  ASSERT_EQ(ships.sprites.size(), 105u);
  // Sprites are 16 pixels wide on the sheet, so sprite 3 begins at column 48 of the first row.
  const tcdata::Sprite& s = ships.sprites[3];
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const uint8_t v = sheet.at(48 + c, r);
      // Sheet value 16 marks a clear pixel: no mask and colour 0. Values 0..15 are drawn, so
      // colour 0 is a drawn colour and must have its mask set.
      EXPECT_EQ(s.mask[r * 16 + c], v == 16 ? 0 : 1);
      EXPECT_EQ(s.colour[r * 16 + c], v == 16 ? 0 : v);
    }
  }
  // The built picture is the source image.
  const tcdata::IndexedImage back = tcdata::readIndexedPng(src.file("pictures/back.png"));
  const tcdata::Picture pic = tcdata::readPicture(tcdata::readFile(out.file("back.vzk")), "back.vzk", issues);
  EXPECT_EQ(pic.pixels, back.pixels);
  EXPECT_FALSE(issues.hasErrors()) << issues.text();
}

// Every file of a folder and its bytes.
std::map<std::string, Bytes> folderContents(const std::string& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files[e.path().filename()] = tcdata::readFile(e.path());
  return files;
}

// The kit never destroys what it cannot rebuild: with the source folder missing, a source
// missing or a source broken, the build fails and OUT (a complete set, plus the player's "best")
// stays byte for byte as it was, with nothing left beside it.
TEST(KitProgram, AFailedBuildLeavesTheDataSetAsItWas) {
  TempDir src, parent;
  kitfixture::writeSources(src.path());
  const std::string out = parent.file("set");
  const std::string tcdata = std::string(TCDATA_BINARY) + " build ";
  ASSERT_EQ(kitfixture::run(tcdata + src.path() + " " + out).exitCode, 0);
  tcdata::writeFile(out + "/best", {1, 2, 3});
  const auto before = folderContents(out);
  // Twenty built files and "best". The count makes sure that the comparison below covers a
  // complete set.
  ASSERT_EQ(before.size(), 21u);
  // Each case has its own way of breaking the sources and its own folder to pass to the build; the
  // missing folder is simply a path that was never made.
  struct Case {
    const char* name;
    std::function<void()> breakSources;
    std::string source;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"missing folder", [] {}, src.file("no-such-folder"), "does not exist"},
      {"missing source", [&] { std::filesystem::remove(src.file("missions/mapl4.txt")); }, src.path(),
       "mapl4.txt is absent"},
      {"broken source", [&] { src.write("missions/mapl5.txt", "palette test\nmap\nend\n"); }, src.path(),
       "mapl5.txt:3: the map has 0 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores what the case before removed or spoiled, so that each build fails for its own
    // reason.
    kitfixture::writeSources(src.path());
    c.breakSources();
    const auto r = kitfixture::run(tcdata + c.source + " " + out);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("left as it is"), std::string::npos) << r.output;
    EXPECT_EQ(folderContents(out), before);
    // The parent should hold the set and nothing else. The whole folder is counted, so a leftover
    // of any name is noticed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(parent.path()), {}), 1) << "no build folder left";
  }
}

// --allow-missing: the files of an absent source are left out (an old one in OUT stays as it
// was); the rest is built, and the player's files in OUT stay.
TEST(KitProgram, BuildWithAllowMissingLeavesOutTheAbsentSources) {
  TempDir src, out;
  kitfixture::writeSources(src.path());
  ASSERT_EQ(kitfixture::run(std::string(TCDATA_BINARY) + " build " + src.path() + " " + out.path()).exitCode, 0);
  // Written after the first build, so the three bytes at the end can only be the player's, not a
  // built file's.
  tcdata::writeFile(out.file("best"), {1, 2, 3});
  std::filesystem::remove(src.file("missions/mapl4.txt"));
  const auto r =
      kitfixture::run(std::string(TCDATA_BINARY) + " build --allow-missing " + src.path() + " " + out.path());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("mapl4: skipped"), std::string::npos) << r.output;
  EXPECT_TRUE(tcdata::fileExists(out.file("mapl4"))) << "the old mission stays";
  EXPECT_TRUE(tcdata::fileExists(out.file("mapl3")));
  EXPECT_EQ(tcdata::readFile(out.file("best")), (Bytes{1, 2, 3}));
}

// Inputs that are not regular files are refused at once with a message, by the game and the kit,
// instead of being read as empty or waited on for ever (a FIFO without a writer).
TEST(KitProgram, ADirectoryOrAFifoAsInputIsRefused) {
  TempDir dir;
  // Gives the game the files it starts with, so that the bad input is what it stops at.
  writeStartupFixture(dir.path());
  mkdir(dir.file("folder.spr").c_str(), 0755);
  ASSERT_EQ(mkfifo(dir.file("fifo.spr").c_str(), 0644), 0);
  for (const char* input : {"folder.spr", "fifo.spr"}) {
    SCOPED_TRACE(input);
    const auto shown = kitfixture::run(std::string(TCDATA_BINARY) + " show " + dir.file(input));
    EXPECT_EQ(shown.exitCode, 1) << shown.output;
    EXPECT_NE(shown.output.find("not a regular file"), std::string::npos) << shown.output;
    // The same path goes to the game as its key file. Without video and sound it can run on any
    // machine, and the stop value ends a run that wrongly accepts the input.
    const ProgramResult game = runProgram(
        TCGAME_BINARY, {},
        {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_KEYS", dir.file(input)}, {"TCGAME_STOP_AT", "5"}},
        dir.path());
    EXPECT_EQ(game.exitCode, 1) << game.err;
    EXPECT_NE(game.err.find("TCGAME_KEYS: cannot use"), std::string::npos) << game.err;
    EXPECT_NE(game.err.find("not a regular file"), std::string::npos) << game.err;
  }
}

TEST(KitProgram, ShowRendersEveryKindOfFile) {
  TempDir dir;
  FileSet set = kitfixture::soundDataSet();
  set["best"] = tcdata::writeBest({5, 0, 0, 0, 0, 0, 0, 0, 0, 77});
  kitfixture::writeFileSet(set, dir.path());
  // A size of 0 means that only a width above 100 is asked for. A picture is 200 rows with 20 more
  // for its palette; a mission is 10 x 32 tiles of 32 pixels, so 320 x 1024.
  const std::vector<std::pair<std::string, std::pair<int, int>>> images = {
      {"blocks.spr", {0, 0}}, {"vantr.fnt", {0, 0}}, {"back.vzk", {320, 220}}, {"intro.pak", {320, 200}},
      {"intro.dac", {320, 320}}, {"mapl1", {320, 1024}}};
  for (const auto& [name, size] : images) {
    const auto r = kitfixture::run(std::string(TCDATA_BINARY) + " show " + dir.file(name) + " -o " + dir.file("o.png"));
    ASSERT_EQ(r.exitCode, 0) << name << ": " << r.output;
    // Just the width and the height are filled in; the pixels are not compared here. A conversion
    // error is recorded inside the lambda.
    const tcdata::IndexedImage img = [&] {
      // Read back as a plain image through Netpbm's own decoder.
      const auto conv = kitfixture::run("pngtopnm " + dir.file("o.png") + " > " + dir.file("o.ppm"));
      EXPECT_EQ(conv.exitCode, 0) << conv.output;
      int w = 0, h = 0;
      readPpm(dir.file("o.ppm"), w, h);
      tcdata::IndexedImage i;
      i.width = w;
      i.height = h;
      return i;
    }();
    if (size.first) {
      EXPECT_EQ(img.width, size.first) << name;
      EXPECT_EQ(img.height, size.second) << name;
    } else {
      EXPECT_GT(img.width, 100) << name;
    }
  }
  auto r = kitfixture::run(std::string(TCDATA_BINARY) + " show " + dir.file("best"));
  EXPECT_NE(r.output.find("mission 10: 77"), std::string::npos) << r.output;
  r = kitfixture::run(std::string(TCDATA_BINARY) + " show " + dir.file("demo"));
  // A demo is listed as runs, the count before the key byte, so equal neighbours are joined.
  EXPECT_NE(r.output.find("3 0x01\n2 0x11\n2 0x04\n1 0x00\n"), std::string::npos) << r.output;
  r = kitfixture::run(std::string(TCDATA_BINARY) + " show " + dir.file("mapl1") + " -o " + dir.file("m.png"));
  // Showing a mission also prints its text statements, so one run gives both the picture and the
  // source form.
  EXPECT_NE(r.output.find("hangar 15,0 enemy 7 hp 2"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("turn cw 2 2 rate 3 for 30"), std::string::npos) << r.output;
}

TEST(KitProgram, ShowOfADemoIsTheDemoSource) {
  TempDir dir;
  // Three zeros, a single 1, a pair and a last single byte test runs of several lengths, one of
  // them at the very end.
  const Bytes demo = {0, 0, 0, 1, 0x41, 0x41, 0x11};
  tcdata::writeFile(dir.file("demo"), demo);
  auto r = kitfixture::run(std::string(TCDATA_BINARY) + " show " + dir.file("demo"));
  ASSERT_EQ(r.exitCode, 0);
  // The first line of the output is a heading and is cut off; the rest must be a source that
  // compiles back to the same bytes.
  dir.write("demo.txt", r.output.substr(r.output.find('\n') + 1));
  EXPECT_EQ(tcdata::compileDemo(dir.file("demo.txt")), demo);
}

TEST(KitProgram, EmbedWritesEveryFile) {
  TempDir dir, out;
  tcdata::writeFile(dir.file("cfg"), {1, 10, 3});
  tcdata::writeFile(dir.file("empty"), {});
  const auto r = kitfixture::run(std::string(TCDATA_BINARY) + " embed " + dir.path() + " " + out.file("d.cpp"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Bytes cpp = tcdata::readFile(out.file("d.cpp"));
  const std::string text(cpp.begin(), cpp.end());
  // The files are numbered by name, cfg before empty. The empty file still gets an entry, with
  // size 0, so the count is 2.
  EXPECT_NE(text.find("{\"cfg\", kFile0, 3u}"), std::string::npos) << text;
  EXPECT_NE(text.find("{\"empty\", kFile1, 0u}"), std::string::npos) << text;
  EXPECT_NE(text.find("\n1,10,3,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("*count = 2;"), std::string::npos) << text;
}

// ------------------------------------------------------------------ the desktop icon

// Drawn pixels at columns 2..9, rows 1..4 of a 16 x 6 sprite: an 8 x 4 ship.
int iconPixel(int c, int r) { return c >= 2 && c <= 9 && r >= 1 && r <= 4 ? (c + 3 * r) % 16 : -1; }

TEST(KitIcon, TheShipIsCroppedScaledByAWholeFactorAndCentredOnATransparentGround) {
  tcdata::SpriteBank bank;
  bank.sprites.push_back(kitfixture::makeSprite(2, 6, iconPixel));
  const std::array<tcdata::Rgb, 16> colours = tcdata::defaultColours();
  // The edge of the icon, the whole factor expected, and the place of the ship's top left corner.
  // For 50 pixels the factor is 50 / 8 = 6, the ship is 48 x 24, and half of what is left gives 1
  // and 13.
  struct Case {
    int size, scale, x0, y0;
  };
  for (const Case& k : {Case{8, 1, 0, 2}, Case{32, 4, 0, 8}, Case{50, 6, 1, 13}}) {
    const tcdata::IndexedImage icon = tcdata::renderIcon(bank, 0, colours, k.size);
    ASSERT_EQ(icon.width, k.size);
    ASSERT_EQ(icon.height, k.size);
    // The sprite's 16 colours and one more entry, number 16, for the transparent ground; a ship
    // pixel of colour 0 stays visible that way.
    ASSERT_EQ(icon.palette.size(), 17u);
    EXPECT_EQ(icon.alpha.at(16), 0);
    for (int y = 0; y < k.size; ++y) {
      for (int x = 0; x < k.size; ++x) {
        const int c = x - k.x0, r = y - k.y0;
        const bool inside = c >= 0 && r >= 0 && c < 8 * k.scale && r < 4 * k.scale;
        // Dividing by the factor leads back to the ship's pixel, and adding 2 and 1 undoes the
        // cropping. So each source pixel must fill a whole square of the icon.
        const int expected = inside ? iconPixel(2 + c / k.scale, 1 + r / k.scale) : 16;
        ASSERT_EQ(icon.at(x, y), expected) << "size " << k.size << " at " << x << "," << y;
      }
    }
  }
  // Smaller than the ship: sampled, every pixel one of the ship's or the ground.
  const tcdata::IndexedImage small = tcdata::renderIcon(bank, 0, colours, 4);
  // At size 4 the 8 x 4 ship shrinks to 4 x 2 with one empty row above it: row 1 starts with the
  // ship's first pixel, colour (2 + 3) % 16 = 5, and row 0 is ground.
  EXPECT_EQ(small.at(0, 1), iconPixel(2, 1));
  EXPECT_EQ(small.at(0, 0), 16);
}

TEST(KitProgram, IconDrawsTheShipInTheFirstMissionsColours) {
  TempDir dir;
  kitfixture::writeFileSet(kitfixture::soundDataSet(), dir.path());
  // The command names just the ship bank; the colours have to come from the first mission in the
  // same folder.
  const std::string icon = std::string(TCDATA_BINARY) + " icon " + dir.file("ships.spr") + " ";
  const auto r = kitfixture::run(icon + "48 " + dir.file("icon.png"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const tcdata::IndexedImage png = tcdata::readIndexedPng(dir.file("icon.png"));
  EXPECT_EQ(png.width, 48);
  EXPECT_EQ(png.height, 48);
  const tcdata::Mission first = kitfixture::soundMission(1);
  // Checked before the palette is indexed below.
  ASSERT_GE(png.palette.size(), 17u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(png.palette[i], first.palette[i]) << "colour " << i;
  EXPECT_EQ(png.alpha.at(16), 0);
  // Zero, too large, trailing letters, negative and empty. The quotes keep the empty size as an
  // argument of its own. Exit code 2 stands for a wrong command line.
  for (const char* size : {"0", "1025", "12x", "-4", ""}) {
    EXPECT_EQ(kitfixture::run(icon + "'" + size + "' " + dir.file("o.png")).exitCode, 2) << size;
  }
  // The output path is missing, which is a wrong command line too.
  EXPECT_EQ(kitfixture::run(icon + "16").exitCode, 2);
  // Here the command line is right and the file is not there, so the exit code is 1.
  EXPECT_EQ(kitfixture::run(std::string(TCDATA_BINARY) + " icon " + dir.file("none.spr") + " 16 " + dir.file("o.png"))
                .exitCode,
            1);
}

TEST(KitProgram, HelpAndBadCommandLines) {
  // Asking for help is a success. No command or an unknown one gives 2, and a proper command that
  // fails on its folder gives 1, so scripts can tell the two apart.
  EXPECT_EQ(kitfixture::run(std::string(TCDATA_BINARY) + " --help").exitCode, 0);
  EXPECT_EQ(kitfixture::run(std::string(TCDATA_BINARY)).exitCode, 2);
  EXPECT_EQ(kitfixture::run(std::string(TCDATA_BINARY) + " frob").exitCode, 2);
  EXPECT_EQ(kitfixture::run(std::string(TCDATA_BINARY) + " check /nonexistent/dir").exitCode, 1);
}

}  // namespace
