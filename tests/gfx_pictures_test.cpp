// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files and chunk search: findTag, readBigEndian, unpackBits, "vzk" pictures into display
// memory (checked against Netpbm's own ILBM encoder and decoder), "intro.pak", the missing-BODY
// stop, and every buffer bound whatever the files hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/pictures.h"
#include "tests/support/gfx_fixture.h"
#include "tests/support/program_run.h"

namespace {

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) { to.insert(to.end(), more.begin(), more.end()); }

std::vector<uint8_t> bigEndian32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

// A chunk: tag, big-endian length, data (padded to even length as IFF does).
std::vector<uint8_t> chunk(const std::string& tag, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> c = bytesOf(tag);
  append(c, bigEndian32(static_cast<uint32_t>(data.size())));
  append(c, data);
  if (data.size() % 2) c.push_back(0);
  return c;
}

// A minimal "vzk": FORM header, a 20-byte BMHD (compression at file offset 30), then BODY.
std::vector<uint8_t> picture(const std::vector<uint8_t>& body, bool packed) {
  std::vector<uint8_t> bmhd(20, 0);
  bmhd[0] = 0x01; bmhd[1] = 0x40; bmhd[2] = 0x00; bmhd[3] = 0xC8; bmhd[8] = 4;
  bmhd[10] = packed ? 1 : 0;
  std::vector<uint8_t> inner = bytesOf("ILBM");
  append(inner, chunk("BMHD", bmhd));
  append(inner, chunk("BODY", body));
  std::vector<uint8_t> file = bytesOf("FORM");
  append(file, bigEndian32(static_cast<uint32_t>(inner.size())));
  append(file, inner);
  return file;
}

void holdInFileBuffer(const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) std::memcpy(fileBuffer, bytes.data(), bytes.size());
  fileBufferLength = static_cast<uint16_t>(bytes.size());
}

class Pictures : public testing::Test {
 protected:
  void SetUp() override { resetGfxMachine(); }
  EnteredTempDir dir_;
};

struct TagCase {
  const char* name;
  std::string file;
  const char* tag;
  int32_t position;
};

class FindTag : public Pictures, public testing::WithParamInterface<TagCase> {};

TEST_P(FindTag, ReturnsThePositionAfterTheFirstOccurrence) {
  holdInFileBuffer(bytesOf(GetParam().file));
  EXPECT_EQ(findTag(GetParam().tag), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, FindTag,
    testing::Values(TagCase{"AtStart", std::string("CMAP\0\0\0\x30", 8), "CMAP", 4},
                    TagCase{"AfterPartialMatch", std::string("xxCMACMAPzz"), "CMAP", 9},
                    TagCase{"RepeatedFirstLetter", "CCCMAP", "CMAP", 6},
                    TagCase{"Absent", "FORM....ILBMBMHD", "CMAP", -1},
                    TagCase{"PartialAtTheEnd", "abcdCMA", "CMAP", -1},
                    TagCase{"WholeFileIsTheTag", "BODY", "BODY", 4},
                    TagCase{"FirstOccurrenceWinsEvenInsideData", "DATA?BODYxxxxBODY", "BODY", 9},
                    TagCase{"EmptyFile", "", "BODY", -1}),
    [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

TEST_F(Pictures, FindTagSeesOnlyTheCurrentFile) {
  holdInFileBuffer(bytesOf("xxxxxxxxBODY"));
  fileBufferLength = 10;  // a shorter file was read last; what lies beyond it is not the file
  EXPECT_EQ(findTag("BODY"), -1);
}

TEST_F(Pictures, ReadBigEndian) {
  holdInFileBuffer({0x00, 0x00, 0x7D, 0x00, 0xFF, 0x01});
  EXPECT_EQ(readBigEndian(0, 4), 32000u);
  EXPECT_EQ(readBigEndian(4, 2), 0xFF01u);
  EXPECT_EQ(readBigEndian(4, 4), 0xFF010000u) << "bytes past the file read as 0";
  EXPECT_EQ(readBigEndian(-2, 3), 0x000000u);
}

struct UnpackCase {
  const char* name;
  std::vector<uint8_t> source;
  uint16_t result;
  std::vector<uint8_t> output;  // the bytes written (checked up to result, and nothing after)
};

class UnpackBits : public testing::TestWithParam<UnpackCase> {};

TEST_P(UnpackBits, DecodesAsTheControlBytesSay) {
  const UnpackCase& k = GetParam();
  std::vector<uint8_t> out(300, 0xEE);
  EXPECT_EQ(unpackBits(k.source.data(), out.data(), static_cast<uint16_t>(k.source.size()), 300), k.result);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(k.output.size())), k.output);
  for (size_t i = k.output.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UnpackBits,
    testing::Values(UnpackCase{"Literal", {0x02, 0x61, 0x62, 0x63}, 3, {0x61, 0x62, 0x63}},
                    UnpackCase{"RepeatThree", {0xFE, 0x78}, 3, {0x78, 0x78, 0x78}},
                    UnpackCase{"Repeat129", {0x80, 0x78}, 129, std::vector<uint8_t>(129, 0x78)},
                    UnpackCase{"Repeat128", {0x81, 0x01}, 128, std::vector<uint8_t>(128, 0x01)},
                    UnpackCase{"RepeatTwo", {0xFF, 0x09}, 2, {0x09, 0x09}},
                    UnpackCase{"LoneControlByte", {0x02}, 0, {}},
                    UnpackCase{"ShortLiteral", {0x05, 0x61, 0x62}, 0, {}},
                    UnpackCase{"Empty", {}, 0, {}},
                    UnpackCase{"Mixed", {0x00, 0x41, 0xFD, 0x42, 0x01, 0x43, 0x44}, 7,
                               {0x41, 0x42, 0x42, 0x42, 0x42, 0x43, 0x44}},
                    UnpackCase{"GoodRunThenLoneControl", {0xFE, 0x78, 0x03}, 0, {0x78, 0x78, 0x78}}),
    [](const testing::TestParamInfo<UnpackCase>& info) { return std::string(info.param.name); });

TEST(UnpackBitsCapacity, WritesNoMoreThanTheDestinationHolds) {
  const std::vector<uint8_t> source = {0x80, 0x78, 0x80, 0x79};  // 258 bytes of output
  std::vector<uint8_t> out(200, 0xEE);
  EXPECT_EQ(unpackBits(source.data(), out.data(), 4, 150), 150);
  for (int i = 0; i < 129; ++i) EXPECT_EQ(out[i], 0x78);
  for (int i = 129; i < 150; ++i) EXPECT_EQ(out[i], 0x79);
  for (int i = 150; i < 200; ++i) EXPECT_EQ(out[i], 0xEE);
}

// 32000 planar bytes: line, plane and byte all show in the value.
std::vector<uint8_t> planarBody() {
  std::vector<uint8_t> body(32000);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7 + i / 160);
  return body;
}

// ByteRun1 of a byte string, literal runs only (any valid packing will do).
std::vector<uint8_t> packLiterals(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> packed;
  for (size_t i = 0; i < raw.size(); i += 128) {
    const size_t n = std::min<size_t>(128, raw.size() - i);
    packed.push_back(static_cast<uint8_t>(n - 1));
    packed.insert(packed.end(), raw.begin() + static_cast<long>(i), raw.begin() + static_cast<long>(i + n));
  }
  return packed;
}

void expectPictureAt(uint16_t base, const std::vector<uint8_t>& body) {
  for (int line = 0; line < 200; ++line)
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < 40; ++i)
        ASSERT_EQ(vga.planes[p][static_cast<uint16_t>(base + 40 * line + i)], body[160 * line + 40 * p + i])
            << "line " << line << " plane " << p << " byte " << i;
}

TEST_F(Pictures, RawAndPackedPicturesLoadIntoTheirAreaOnly) {
  const std::vector<uint8_t> body = planarBody();
  dir_.write("raw.vzk", picture(body, false));
  dir_.write("packed.vzk", picture(packLiterals(body), true));
  for (const char* name : {"raw.vzk", "packed.vzk"}) {
    SCOPED_TRACE(name);
    fillPlanesWithPattern(3);
    const Planes before = snapshotPlanes();
    drawPage = 16000;
    loadPicture(name);
    expectPictureAt(16000, body);
    const Planes after = snapshotPlanes();
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < 65536; ++i)
        if (i < 16000 || i >= 24000) {
          ASSERT_EQ(after[p * 65536 + i], before[p * 65536 + i]) << p << ":" << i;
        }
    EXPECT_EQ(vga.mapMask, 0x0F) << "all planes enabled again";
    std::string why;
    EXPECT_TRUE(registersAtRest(&why)) << why;
  }
}

// A BODY that unpacks to far more than pictureBuffer: the first 64000 bytes are kept, the rest
// dropped (the sanitizer build checks that nothing is written past the buffer).
TEST_F(Pictures, BodyUnpackingPastPictureBufferIsCut) {
  const std::vector<uint8_t> body = planarBody();
  std::vector<uint8_t> packed = packLiterals(body);
  for (int i = 0; i < 400; ++i) append(packed, {0x80, 0x55});  // 51600 more bytes
  dir_.write("huge.vzk", picture(packed, true));
  loadPicture("huge.vzk");
  expectPictureAt(0, body);
  EXPECT_EQ(pictureBuffer[32000], 0x55);
  EXPECT_EQ(pictureBuffer[kPictureBufferSize - 1], 0x55);
}

// A BODY whose length claims more than the file holds reads only what the file holds; the part
// of the picture it does not reach keeps what pictureBuffer held.
TEST_F(Pictures, BodyLongerThanTheFileReadsOnlyTheFile) {
  std::vector<uint8_t> file = picture(std::vector<uint8_t>(100, 0x11), false);
  const size_t lengthAt = file.size() - 100 - 4;
  file[lengthAt + 2] = 0x7D;  // 32000 + 100 claimed
  file[lengthAt + 3] = 0x64;
  std::memset(pictureBuffer, 0x22, kPictureBufferSize);
  dir_.write("short.vzk", file);
  loadPicture("short.vzk");
  EXPECT_EQ(pictureBuffer[99], 0x11);
  EXPECT_EQ(pictureBuffer[100], 0x22);
  EXPECT_EQ(vga.planes[2][0], 0x11);
  EXPECT_EQ(vga.planes[0][40], 0x22);
}

TEST_F(Pictures, FileLongerThanTheBufferIsCut) {
  std::vector<uint8_t> file(70000, 0x01);
  const std::vector<uint8_t> tag = bytesOf("CMAP");
  std::copy(tag.begin(), tag.end(), file.begin() + 66000);
  dir_.write("long", file);
  EXPECT_TRUE(readFileBuffer("long"));
  EXPECT_EQ(fileBufferLength, kFileBufferSize);
  EXPECT_EQ(findTag("CMAP"), -1) << "the tag lies beyond what was read";
}

TEST_F(Pictures, MissingFileLeavesTheBufferAsItWas) {
  dir_.write("one", bytesOf("xxBODY"));
  ASSERT_TRUE(readFileBuffer("one"));
  EXPECT_FALSE(readFileBuffer("absent"));
  EXPECT_EQ(fileBufferLength, 6);
  EXPECT_EQ(findTag("BODY"), 6);
}

struct PakCase {
  const char* name;
  std::vector<uint8_t> file;
  std::vector<uint8_t> start;  // the first pixels
};

class TitlePicture : public Pictures, public testing::WithParamInterface<PakCase> {};

// Each case is followed by literal 0x09 pixels up to 64000, so a token's length is what counts.
TEST_P(TitlePicture, TokensUnpackToPixels) {
  std::vector<uint8_t> file = GetParam().file;
  std::memset(pictureBuffer, 0x33, kPictureBufferSize);
  for (size_t i = 0; i < 64000 - GetParam().start.size(); ++i) file.push_back(0x09);
  dir_.write("intro.pak", file);
  unpackTitlePicture();
  const std::vector<uint8_t>& start = GetParam().start;
  EXPECT_EQ(std::vector<uint8_t>(pictureBuffer, pictureBuffer + start.size()), start);
  for (size_t i = start.size(); i < kPictureBufferSize; ++i) ASSERT_EQ(pictureBuffer[i], 0x09) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TitlePicture,
    testing::Values(PakCase{"RunThenLiteral", {0xFF, 0x03, 0x07, 0x01}, {7, 7, 7, 1}},
                    PakCase{"EmptyRun", {0xFF, 0x00, 0x07}, {}},
                    PakCase{"PixelFF", {0xFF, 0x01, 0xFF, 0x00}, {0xFF, 0x00}},
                    PakCase{"LongRun", {0xFF, 0xFF, 0x02}, std::vector<uint8_t>(255, 0x02)}),
    [](const testing::TestParamInfo<PakCase>& info) { return std::string(info.param.name); });

TEST_F(Pictures, TitlePictureRunsAreCutAt64000) {
  std::vector<uint8_t> file(63990, 0x04);
  append(file, {0xFF, 0xFF, 0x05, 0x06});
  dir_.write("intro.pak", file);
  unpackTitlePicture();
  EXPECT_EQ(pictureBuffer[63989], 0x04);
  EXPECT_EQ(pictureBuffer[63990], 0x05);
  EXPECT_EQ(pictureBuffer[63999], 0x05);
}

// A file that ends early (also inside a run token) leaves the rest of the picture colour 0.
TEST_F(Pictures, TitlePictureEndingEarlyLeavesColourZero) {
  for (const std::vector<uint8_t>& file :
       {std::vector<uint8_t>{1, 2, 3}, std::vector<uint8_t>{1, 2, 3, 0xFF, 0x05}, std::vector<uint8_t>{}}) {
    std::memset(pictureBuffer, 0x33, kPictureBufferSize);
    dir_.write("intro.pak", file);
    unpackTitlePicture();
    const size_t literals = std::min<size_t>(file.size(), 3);
    for (size_t i = 0; i < literals; ++i) EXPECT_EQ(pictureBuffer[i], file[i]);
    for (size_t i = literals; i < kPictureBufferSize; ++i) ASSERT_EQ(pictureBuffer[i], 0) << i;
  }
}

// The stop for a picture without BODY: "ERROR" on standard output, the file and the chunk named
// on standard error, exit code 1 (a damaged data file is a failure).
TEST_F(Pictures, PictureWithoutBodyStops) {
  dir_.write("nobody.vzk", chunk("CMAP", std::vector<uint8_t>(48, 0)));
  const std::string out = dir_.path() + "/stdout.txt";
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::abort();
        loadPicture("nobody.vzk");
      },
      testing::ExitedWithCode(1), "nobody\\.vzk.*BODY");
  EXPECT_EQ(readLines(out), std::vector<std::string>{"ERROR"});
}

// The same stop in the real program: on the EGA path the title loads "intro.vzk" first.
TEST(PictureStop, ProgramEndsWithErrorAndCodeOne) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  writeBytes(dir + "/intro.vzk", chunk("CMAP", std::vector<uint8_t>(48, 0)));
  const ProgramResult r = runProgram(
      TCGAME_BINARY, {},
      {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "none"}, {"TCGAME_BUILTIN", "off"}, {"TCGAME_ADAPTER", "ega"}},
      dir);
  EXPECT_EQ(r.exitCode, 1);
  std::vector<std::string> lines;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR"), lines.end()) << r.out;
  EXPECT_NE(r.err.find("\"intro.vzk\" has no \"BODY\" chunk"), std::string::npos) << r.err;
}

// Independent oracle: Netpbm's ppmtoilbm writes a 16-colour 320x200 picture, and ilbmtoppm
// decodes it. Every pixel that loadPicture puts into display memory, looked up in the picture's
// own colour map, must be the colour ilbmtoppm decoded.
struct Netpbm {
  const char* name;
  const char* option;
  uint8_t compression;
};

class NetpbmPicture : public Pictures, public testing::WithParamInterface<Netpbm> {};

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Walks the IFF chunks (independently of findTag) to the colour map.
std::vector<uint8_t> colourMap(const std::vector<uint8_t>& ilbm) {
  size_t at = 12;
  while (at + 8 <= ilbm.size()) {
    const std::string tag(ilbm.begin() + static_cast<long>(at), ilbm.begin() + static_cast<long>(at + 4));
    const uint32_t length = static_cast<uint32_t>(ilbm[at + 4] << 24 | ilbm[at + 5] << 16 | ilbm[at + 6] << 8 | ilbm[at + 7]);
    if (tag == "CMAP")
      return std::vector<uint8_t>(ilbm.begin() + static_cast<long>(at + 8), ilbm.begin() + static_cast<long>(at + 8 + length));
    at += 8 + length + (length & 1);
  }
  return {};
}

// Pixels of a binary PPM (P6, maxval 255) after its header.
std::vector<uint8_t> ppmPixels(const std::vector<uint8_t>& ppm, int& width, int& height) {
  std::string header;
  size_t at = 0;
  int fields = 0;
  std::vector<int> values;
  while (fields < 4 && at < ppm.size()) {
    while (at < ppm.size() && std::isspace(ppm[at])) ++at;
    if (ppm[at] == '#') {
      while (at < ppm.size() && ppm[at] != '\n') ++at;
      continue;
    }
    std::string field;
    while (at < ppm.size() && !std::isspace(ppm[at])) field += static_cast<char>(ppm[at++]);
    if (fields > 0) values.push_back(std::atoi(field.c_str()));
    ++fields;
  }
  ++at;  // the single whitespace after maxval
  width = values[0];
  height = values[1];
  return std::vector<uint8_t>(ppm.begin() + static_cast<long>(at), ppm.end());
}

TEST_P(NetpbmPicture, LoadsExactlyWhatTheDecoderSees) {
  if (!haveProgram("ppmtoilbm") || !haveProgram("ilbmtoppm")) GTEST_SKIP() << "Netpbm is not installed";
  // 16 colours in areas, stripes and single pixels, so that runs and literals both occur.
  const uint8_t palette[16][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},    {0, 0, 255},
                                  {255, 255, 0}, {0, 255, 255}, {255, 0, 255},  {255, 255, 255},
                                  {128, 0, 0},   {0, 128, 0},   {0, 0, 128},    {128, 128, 0},
                                  {0, 128, 128}, {128, 0, 128}, {64, 64, 64},   {192, 160, 32}};
  std::string ppm = "P6\n320 200\n255\n";
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int c = (x / 40 + (y / 25) * 3) % 16;
      if (y % 17 == 3) c = (x / 3) % 16;
      if ((x * 7 + y * 13) % 101 == 0) c = (x + y) % 16;
      for (int k = 0; k < 3; ++k) ppm += static_cast<char>(palette[c][k]);
    }
  dir_.write("source.ppm", bytesOf(ppm));
  const std::string command = "cd '" + dir_.path() + "' && ppmtoilbm -fixplanes 4 " + GetParam().option +
                              " source.ppm > picture.vzk 2>/dev/null && ilbmtoppm picture.vzk > decoded.ppm 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<uint8_t> ilbm = readFileBytes(dir_.path() + "/picture.vzk");
  ASSERT_GT(ilbm.size(), 30u);
  ASSERT_EQ(ilbm[30], GetParam().compression) << "the encoder wrote the expected kind of BODY";
  const std::vector<uint8_t> map = colourMap(ilbm);
  ASSERT_GE(map.size(), 48u);
  int width = 0, height = 0;
  const std::vector<uint8_t> decoded = ppmPixels(readFileBytes(dir_.path() + "/decoded.ppm"), width, height);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 200);
  ASSERT_EQ(decoded.size(), 320u * 200u * 3u);

  drawPage = 8000;
  loadPicture("picture.vzk");
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t index = pixelAt(8000, x, y);
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(map[3 * index + k], decoded[3 * (320 * y + x) + k]) << "pixel " << x << "," << y;
    }

  // The same picture on the screen: its palette faded in, page 1 shown, and what the display
  // scans out at the next retrace has the decoder's colours at the DAC's 6 bits.
  loadPalette("picture.vzk");
  blackPalette();
  fadeIn();
  showPage(8000);
  waitRetrace();
  std::vector<uint32_t> screen(320 * 200);
  vgaScanOut(screen.data());
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint32_t rgb = screen[320 * y + x];
      const uint8_t shown[3] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                static_cast<uint8_t>(rgb)};
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(shown[k] >> 2, decoded[3 * (320 * y + x) + k] >> 2) << "scanned-out pixel " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Encoders, NetpbmPicture,
                         testing::Values(Netpbm{"Compressed", "-compress", 1}, Netpbm{"Raw", "-nocompress", 0}),
                         [](const testing::TestParamInfo<Netpbm>& info) { return std::string(info.param.name); });

}  // namespace
