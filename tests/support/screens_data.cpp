// SPDX-License-Identifier: GPL-2.0-or-later
// A small, complete data set for the screens' tests.
#include "tests/support/screens_data.h"

#include <cstring>

#include "kit/formats.h"
#include "tests/support/program_run.h"

namespace {

// Builds the screens' data files in memory from simple formulas, so a test can work out the
// expected colour of a pixel without stored pictures. One sixteen-colour palette, made by
// fixtureColour, goes into both the pictures and the missions, while the 256-colour title has its
// own palette. writeScreensDataSet puts everything into one directory together with the start-up
// fixture.
void put32be(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Writes exactly four characters and no terminator, so tag must have at least four.
void putTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The 8-bit palette bytes of the fixture colours (6-bit components times 4).
std::vector<uint8_t> paletteBytes() {
  std::vector<uint8_t> bytes;
  for (int k = 0; k < 16; ++k) {
    uint8_t rgb[3];
    fixtureColour(k, rgb);
    // Times 4 turns 0, 21, 42 and 63 into 0, 84, 168 and 252, all within a byte.
    for (uint8_t c : rgb) bytes.push_back(static_cast<uint8_t>(c * 4));
  }
  return bytes;
}

// Tiles of 20 x 25 pixels, a different grid from the backdrop's so the two pictures can be told
// apart.
uint8_t titleColour(int x, int line) { return static_cast<uint8_t>((x / 20 + line / 25) % 16); }

}  // namespace

// Tiles of 40 x 10 pixels: pixel (100, 57) has colour 2 + 5 = 7. The ten lines of a band are
// alike, and the bands repeat after 160 lines.
uint8_t backdropColour(int x, int line) { return static_cast<uint8_t>((x / 40 + line / 10) % 16); }

void fixtureColour(int k, uint8_t rgb6[3]) {
  static const uint8_t levels[4] = {0, 21, 42, 63};
  // Sixteen distinct colours, colour 0 black.
  rgb6[0] = levels[k & 3];
  // Red takes the low two bits of k and green the high two, which alone makes the sixteen colours
  // differ; blue only adds variety. Colour 5 is (21, 21, 42).
  rgb6[1] = levels[(k >> 2) & 3];
  rgb6[2] = levels[(k & 1) ? 3 - ((k >> 2) & 3) : ((k >> 1) & 1) * 2];
}

// A packed 16-colour picture, written by the data kit's picture writer.
std::vector<uint8_t> fixturePicture(uint8_t (*colourAt)(int x, int line)) {
  // colourAt is called once for each pixel and should return 0..15, the range of the palette.
  tcdata::Picture picture;
  for (int line = 0; line < 200; ++line)
    for (int x = 0; x < 320; ++x) picture.pixels[320 * line + x] = colourAt(x, line);
  const std::vector<uint8_t> palette = paletteBytes();
  for (int k = 0; k < 16; ++k) picture.palette[k] = {palette[3 * k], palette[3 * k + 1], palette[3 * k + 2]};
  picture.hasPalette = true;
  return tcdata::writePicture(picture, true);
}

// Cells are numbered from 1, so cell 1 is byte 640 and cell 320 is byte 959; a number outside
// 1..320 would overwrite another part of the file. With no cells listed the mission has no
// targets.
std::vector<uint8_t> fixtureMission(const std::vector<int>& targetCells, int8_t hp) {
  std::vector<uint8_t> file(2936, 0);
  std::memset(file.data(), 255, 320);  // no blocks: the map is colour 0
  for (int i = 0; i < 320; ++i) file[1920 + i] = 2;  // shot kinds 2
  for (int cell : targetCells) file[640 + cell - 1] = static_cast<uint8_t>(hp);
  std::memcpy(&file[2880], "CMAP", 4);
  // The low byte of the chunk's big-endian length; the three bytes before it stay 0. Tag, length
  // and 48 palette bytes end exactly at 2880 + 8 + 48 = 2936.
  file[2887] = 48;
  const std::vector<uint8_t> palette = paletteBytes();
  std::memcpy(&file[2888], palette.data(), 48);
  return file;
}

std::vector<uint8_t> fixtureTitlePak() {
  std::vector<uint8_t> pak;
  for (int line = 0; line < 200; ++line) {
    // Each line one run of its colour (never 0xFF), as the format's run token.
    pak.push_back(0xFF);
    // A run's length is one byte, so the 320 pixels of a line need two runs of 160. The colours go
    // from 16 to 215, one for each line.
    pak.push_back(160);
    pak.push_back(static_cast<uint8_t>(line % 200 + 16));
    pak.push_back(0xFF);
    pak.push_back(160);
    pak.push_back(static_cast<uint8_t>(line % 200 + 16));
  }
  return pak;
}

std::vector<uint8_t> fixtureTitleDac() {
  std::vector<uint8_t> file;
  putTag(file, "FORM");
  // The size counts what follows it: the type tag (4), the CMAP header (8) and 256 * 3 palette
  // bytes, 780 in all.
  put32be(file, 4 + 8 + 768);
  putTag(file, "ILBM");
  putTag(file, "CMAP");
  put32be(file, 768);
  // Red rises, green falls and blue steps by 7 modulo 256, so no two entries are equal: entry 40
  // is (40, 215, 24).
  for (int e = 0; e < 256; ++e) {
    file.push_back(static_cast<uint8_t>(e));
    file.push_back(static_cast<uint8_t>(255 - e));
    file.push_back(static_cast<uint8_t>((e * 7) & 0xFF));
  }
  return file;
}

// All ten mission files are written whatever range "cfg" names, so a test may choose other
// missions without adding files.
void writeScreensDataSet(const std::string& dir, uint8_t firstMission, uint8_t lastMission, uint8_t credits) {
  writeStartupFixture(dir);
  writeBytes(dir + "/intro.pak", fixtureTitlePak());
  writeBytes(dir + "/intro.dac", fixtureTitleDac());
  writeBytes(dir + "/intro.vzk", fixturePicture(titleColour));
  writeBytes(dir + "/back.vzk", fixturePicture(backdropColour));
  writeBytes(dir + "/final.vzk", fixturePicture(titleColour));
  for (int m = 1; m <= 10; ++m) writeBytes(dir + "/mapl" + std::to_string(m), fixtureMission());
  writeBytes(dir + "/cfg", {firstMission, lastMission, credits});
}
