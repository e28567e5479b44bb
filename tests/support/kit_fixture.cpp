// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/kit_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kitfixture {

using namespace tcdata;

// A fixed pattern with values 0..18, of which 16..18 become transparent. Pixel (3, 1) gives 15 + 3
// + 2 = 20, so colour 1; pixel (2, 2) gives 16, so -1. c and r must not be negative, or the
// remainder could be too.
int patternPixel(int c, int r) {
  const int v = (c * 5 + r * 3 + (c ^ r)) % 19;
  return v >= 16 ? -1 : v;
}

// Calls f row by row, for 8 pixels per byte of width, and appends one mask and one colour entry
// for each, so both lists stay the same length. A transparent pixel gets mask 0 and colour 0.
Sprite makeSprite(int widthBytes, int height, const std::function<int(int, int)>& f) {
  Sprite s;
  s.widthBytes = widthBytes;
  s.height = height;
  s.valid = true;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < 8 * widthBytes; ++c) {
      const int v = f(c, r);
      s.mask.push_back(v >= 0 ? 1 : 0);
      s.colour.push_back(static_cast<uint8_t>(v >= 0 ? v : 0));
    }
  }
  return s;
}

// Builds a mission holding one of each kind of object. The arrays are indexed from 0 while cell
// numbers start at 1, so row 28, column 4 is index 284 and cell 285. writeSources describes the
// same objects as text.
Mission soundMission(int n) {
  Mission m;
  for (int c = 0; c < kCells; ++c) m.tile[c] = static_cast<uint8_t>((c + n) % 10);
  m.tile[5] = 255;
  // At k = 15 this is 240, 15 and 120 + n, so the last component fits a byte for the mission
  // numbers used here.
  for (int k = 0; k < 16; ++k) m.palette[k] = {uint8_t(16 * k), uint8_t(255 - 16 * k), uint8_t(8 * k + n)};
  // A one-cell target with a gun at row 28, column 4 (cell 285).
  m.targetHp[284] = 3;
  // Both directions, up and down, as in the "dirs down,up" line of writeSources.
  m.shotDirs[284] = 0x30;
  m.shotSpeed[284] = 2;
  m.shotKind[284] = 3;
  m.aimed[284] = 1;
  m.spawnPeriod[284] = 4;
  // A 2 x 2 target with its main cell at row 20, column 2 (cell 203).
  for (int c : {202, 203, 212, 213}) {
    m.targetHp[c] = 9;
    // The link holds a cell number, not an index: all four entries, the main cell's own included,
    // name 203.
    m.link[c] = 203;
  }
  // A hangar at cell 151 with a script: move, a turn, fire, jump back.
  CellRecord r;
  r.cell = 151;
  // The numbers in the inline comments are byte positions. The final 0xFF, 5 jumps to position 5,
  // where the turn begins, so the opening move runs once and the turn and fire repeat.
  const uint8_t row[] = {7, 2, /*2*/ 20, 0, 2, /*5*/ 0xFD, 2, 2, 3, 30, /*10*/ 0xFE, 0x30, 2, 5, /*14*/ 0xFF, 5};
  std::copy(std::begin(row), std::end(row), r.row.begin());
  m.records.push_back(r);
  return m;
}

FileSet soundDataSet() {
  FileSet files;
  SpriteBank blocks;
  for (int k = 0; k < 108; ++k) {
    // Sprites 0..9 and 106 are 32 x 32, 69..105 are 16 x 16, and the rest are 8 x 8.
    const bool tile = k < 10 || k == 106;
    const bool letter = k >= 69 && k <= 105;
    blocks.sprites.push_back(tile ? makeSprite(4, 32, patternPixel)
                                  : letter ? makeSprite(2, 16, patternPixel) : makeSprite(1, 8, patternPixel));
  }
  files["blocks.spr"] = writeSpriteBank(blocks);
  SpriteBank ships;
  for (int k = 0; k < 105; ++k) ships.sprites.push_back(makeSprite(2, 16, patternPixel));
  // Replaces the last ship rather than adding one, so the count stays 105. It is two pixels wide
  // and two high in colour 7, with the other six columns transparent.
  ships.sprites.back() = makeSprite(1, 2, [](int c, int) { return c < 2 ? 7 : -1; });
  files["ships.spr"] = writeSpriteBank(ships);
  Font font;
  for (size_t i = 0; i < kFontSize; ++i) font.glyphs[i] = static_cast<uint8_t>(i * 37);
  files["vantr.fnt"] = writeFont(font);
  Picture pic;
  // Bands of 10 lines crossed with columns of 40 pixels: pixel (85, 25) gets 2 + 2 = 4.
  for (size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = static_cast<uint8_t>((i / 320 / 10 + i % 320 / 40) % 16);
  for (int k = 0; k < 16; ++k) pic.palette[k] = {uint8_t(17 * k), uint8_t(k), uint8_t(255 - k)};
  for (const char* name : {"intro.vzk", "back.vzk", "final.vzk"}) files[name] = writePicture(pic);
  std::vector<uint8_t> title(kTitlePixels);
  // Each line is filled with its own line number, so a shifted line would show.
  for (size_t i = 0; i < title.size(); ++i) title[i] = static_cast<uint8_t>(i / 320);
  files["intro.pak"] = writeTitlePak(title);
  std::array<Rgb, 256> dac{};
  for (int e = 0; e < 256; ++e) dac[e] = {uint8_t(e), uint8_t(e / 2), uint8_t(255 - e)};
  files["intro.dac"] = writeTitleDac(dac);
  for (int n = 1; n <= 10; ++n) files["mapl" + std::to_string(n)] = writeMission(soundMission(n));
  files["cfg"] = writeConfig({1, 10, 3});
  files["demo"] = {1, 1, 1, 0x11, 0x11, 4, 4, 0};
  return files;
}

void writeFileSet(const FileSet& files, const std::string& dir) {
  for (const auto& [name, data] : files) writeFile(dir + "/" + name, data);
}

namespace {

// An indexed sheet of sprites laid out in a row, with its list; pixel index 16 is transparent.
void writeSheet(const std::string& dir, const std::string& name, const std::vector<std::pair<int, int>>& sizes,
                const std::function<std::string(int)>& label) {
  // Sprites stand side by side, so the widths add up while the height is that of the tallest.
  int width = 0, height = 1;
  for (auto [w, h] : sizes) {
    width += w;
    height = std::max(height, h);
  }
  IndexedImage img;
  img.width = width;
  img.height = height;
  // Starting from the transparent index leaves the space below shorter sprites transparent.
  img.pixels.assign(static_cast<size_t>(width) * height, 16);
  for (int i = 0; i < 17; ++i) img.palette.push_back({uint8_t(15 * i), uint8_t(15 * i), uint8_t(15 * i)});
  img.alpha.assign(17, 255);
  img.alpha[16] = 0;
  std::string txt = "# " + name + " sheet made by the kit's tests\n";
  int x = 0;
  for (size_t k = 0; k < sizes.size(); ++k) {
    auto [w, h] = sizes[k];
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        // Shifting the pattern by the sprite's number makes neighbours differ, so a cut at the
        // wrong place can be noticed.
        const int v = patternPixel(c + static_cast<int>(k), r);
        img.pixels[static_cast<size_t>(r) * width + x + c] = static_cast<uint8_t>(v < 0 ? 16 : v);
      }
    }
    // Number, x, y, width, height and name: the second block gives "1 32 0 32 32  # ground1".
    txt += std::to_string(k) + " " + std::to_string(x) + " 0 " + std::to_string(w) + " " + std::to_string(h) +
           "  # " + label(static_cast<int>(k)) + "\n";
    x += w;
  }
  std::filesystem::create_directories(dir + "/sprites");
  writeIndexedPng(dir + "/sprites/" + name + ".png", img);
  std::ofstream(dir + "/sprites/" + name + ".txt") << txt;
}

// The pixel rule reaches 24 + 9 = 33 at most, so a 200-colour picture has a long palette but uses
// only indices 0..33. More than 256 colours would not fit the byte-sized pixels.
void writePicturePng(const std::string& path, int colours, uint8_t seed) {
  IndexedImage img;
  img.width = 320;
  img.height = 200;
  for (int i = 0; i < colours; ++i) img.palette.push_back({uint8_t(i * 7 + seed), uint8_t(i * 3), uint8_t(255 - i)});
  img.pixels.resize(64000);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>((i / 320 / 8 + i % 320 / 32) % colours);
  writeIndexedPng(path, img);
}

// A sprite name: PREFIX followed by K.
std::string numbered(const char* prefix, int k) {
  std::string name = prefix;
  name += std::to_string(k);
  return name;
}

}  // namespace

void writeSources(const std::string& dir) {
  std::vector<std::pair<int, int>> blocks, ships;
  // Unlike soundDataSet, every block that is not a tile is 16 x 16 here.
  for (int k = 0; k < 108; ++k) blocks.push_back(k < 10 || k == 106 ? std::pair{32, 32} : std::pair{16, 16});
  for (int k = 0; k < 105; ++k) ships.push_back({16, 16});
  // The labels ground0..ground9 are the names that the mission maps below refer to.
  writeSheet(dir, "blocks", blocks, [](int k) { return numbered(k < 10 ? "ground" : "b", k); });
  writeSheet(dir, "ships", ships, [](int k) { return numbered("s", k); });
  std::filesystem::create_directories(dir + "/font");
  std::filesystem::create_directories(dir + "/pictures");
  std::filesystem::create_directories(dir + "/missions");
  std::filesystem::create_directories(dir + "/palettes");
  IndexedImage font;
  font.width = font.height = 128;
  font.palette = {{0, 0, 0}, {255, 255, 255}};
  font.pixels.resize(128 * 128);
  // Integer division makes runs of three pixels: i = 0..2 gives 0, and i = 3..5 gives 1.
  for (size_t i = 0; i < font.pixels.size(); ++i) font.pixels[i] = (i * 7 / 3) % 2;
  writeIndexedPng(dir + "/font/vantr.png", font);
  writePicturePng(dir + "/pictures/back.png", 16, 1);
  writePicturePng(dir + "/pictures/final.png", 16, 2);
  writePicturePng(dir + "/pictures/intro16.png", 16, 3);
  writePicturePng(dir + "/pictures/intro.png", 200, 4);
  std::string palette;
  for (int i = 0; i < 16; ++i) palette += std::to_string(i) + " " + std::to_string(i * 16) + " 40 80\n";
  std::ofstream(dir + "/palettes/test.txt") << palette;
  for (int n = 1; n <= 10; ++n) {
    std::string m = "# mission " + std::to_string(n) + "\npalette test\ncolour 3 FF8020\nmap\n";
    for (int r = 0; r < 32; ++r) {
      m += std::to_string(r) + ":";
      // For mission 1, row 0 runs from ground1 to ground9 and ends with ground0.
      for (int c = 0; c < 10; ++c) m += " ground" + std::to_string((r + c + n) % 10);
      m += "\n";
    }
    m += "end\n"
         "target 28,4 hp 3\n"
         "gun 28,4 dirs down,up speed 2 kind 3 aimed period 4\n"
         "target 20,2 hp 9 size 2x2\n"
         "hangar 15,0 enemy 7 hp 2 period 4 script swoop\n"
         "script swoop\n  move 20 0 2\nagain:\n  turn cw 2 2 rate 3 for 30\n  fire up,down speed 2 delay 5\n"
         "  jump again\nend\n";
    std::ofstream(dir + "/missions/mapl" + std::to_string(n) + ".txt") << m;
  }
  std::ofstream(dir + "/cfg.txt") << "1 10 3\n";
  std::ofstream(dir + "/demo.txt") << "# demo\n3 0x01\n2 17\n1 0\n";
}

// The parentheses make the redirection cover the whole command line, even one with several
// commands. The exit code is -1 when the shell cannot be started or does not end normally.
RunResult run(const std::string& commandLine) {
  RunResult result{-1, ""};
  FILE* p = popen(("( " + commandLine + " ) 2>&1").c_str(), "r");
  if (!p) return result;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) result.output.append(buf, n);
  // Called after the output has been read to its end, so a program that writes a lot does not
  // stall on a full pipe.
  const int status = pclose(p);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kitfixture
