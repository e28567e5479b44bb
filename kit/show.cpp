// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/show.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "kit/check.h"
#include "kit/script.h"

namespace tcdata {
namespace {

// 3 x 5 glyphs: five rows of three pixels, '#' set.
const std::map<char, const char*>& tinyGlyphs() {
  // The map is built once, on the first call. Adjacent literals join, so a glyph is one string of
  // 15 characters and the pixel at row r, column c is character r * 3 + c. A new glyph needs all
  // 15, since drawTinyText reads that many without checking the length.
  static const std::map<char, const char*> glyphs = {
      {'0', "###" "#.#" "#.#" "#.#" "###"}, {'1', ".#." "##." ".#." ".#." "###"},
      {'2', "###" "..#" "###" "#.." "###"}, {'3', "###" "..#" ".##" "..#" "###"},
      {'4', "#.#" "#.#" "###" "..#" "..#"}, {'5', "###" "#.." "###" "..#" "###"},
      {'6', "###" "#.." "###" "#.#" "###"}, {'7', "###" "..#" ".#." ".#." ".#."},
      {'8', "###" "#.#" "###" "#.#" "###"}, {'9', "###" "#.#" "###" "..#" "###"},
      {'A', ".#." "#.#" "###" "#.#" "#.#"}, {'B', "##." "#.#" "##." "#.#" "##."},
      {'C', ".##" "#.." "#.." "#.." ".##"}, {'D', "##." "#.#" "#.#" "#.#" "##."},
      {'E', "###" "#.." "##." "#.." "###"}, {'F', "###" "#.." "##." "#.." "#.."},
      {'G', ".##" "#.." "#.#" "#.#" ".##"}, {'H', "#.#" "#.#" "###" "#.#" "#.#"},
      {'I', "###" ".#." ".#." ".#." "###"}, {'J', "..#" "..#" "..#" "#.#" ".#."},
      {'K', "#.#" "#.#" "##." "#.#" "#.#"}, {'L', "#.." "#.." "#.." "#.." "###"},
      {'M', "#.#" "###" "###" "#.#" "#.#"}, {'N', "##." "#.#" "#.#" "#.#" "#.#"},
      {'O', ".#." "#.#" "#.#" "#.#" ".#."}, {'P', "##." "#.#" "##." "#.." "#.."},
      {'Q', ".#." "#.#" "#.#" "##." ".##"}, {'R', "##." "#.#" "##." "#.#" "#.#"},
      {'S', ".##" "#.." ".#." "..#" "##."}, {'T', "###" ".#." ".#." ".#." ".#."},
      {'U', "#.#" "#.#" "#.#" "#.#" "###"}, {'V', "#.#" "#.#" "#.#" "#.#" ".#."},
      {'W', "#.#" "#.#" "###" "###" "#.#"}, {'X', "#.#" "#.#" ".#." "#.#" "#.#"},
      {'Y', "#.#" "#.#" ".#." ".#." ".#."}, {'Z', "###" "..#" ".#." "#.." "###"},
      {':', "..." ".#." "..." ".#." "..."}, {'-', "..." "..." "###" "..." "..."},
      {'+', "..." ".#." "###" ".#." "..."}, {',', "..." "..." "..." ".#." "#.."},
      {'.', "..." "..." "..." "..." ".#."}, {' ', "..." "..." "..." "..." "..."},
  };
  return glyphs;
}

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrid{60, 60, 60};

void fillRect(RgbImage& img, int x, int y, int w, int h, Rgb c) {
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) img.set(x + i, y + j, c);
  }
}

// The border lies inside the w x h rectangle, so the far edges are at x + w - 1 and y + h - 1.
void outline(RgbImage& img, int x, int y, int w, int h, Rgb c) {
  fillRect(img, x, y, w, 1, c);
  fillRect(img, x, y + h - 1, w, 1, c);
  fillRect(img, x, y, 1, h, c);
  fillRect(img, x + w - 1, y, 1, h, c);
}

void drawLine(RgbImage& img, int x0, int y0, int x1, int y1, Rgb c) {
  // Stepping along the longer axis leaves no gaps. When both ends coincide, steps is 0; the tests
  // below then avoid dividing by zero and a single pixel is drawn.
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int s = 0; s <= steps; ++s) {
    img.set(x0 + (steps ? (x1 - x0) * s / steps : 0), y0 + (steps ? (y1 - y0) * s / steps : 0), c);
  }
}

// Draws sprite pixels at (x, y) in the given colours; transparent pixels show a checker pattern.
void drawSpritePixels(RgbImage& img, const Sprite& s, int x, int y, const std::array<Rgb, 16>& colours,
                      bool checker) {
  for (int r = 0; r < s.height; ++r) {
    for (int c = 0; c < s.pixelWidth(); ++c) {
      const size_t i = static_cast<size_t>(r) * s.pixelWidth() + c;
      if (s.mask[i]) {
        img.set(x + c, y + r, colours[s.colour[i]]);
      } else if (checker) {
        // The 2 x 2 checker squares are counted from the sprite's own corner, so the pattern looks
        // the same wherever the sprite is placed.
        img.set(x + c, y + r, ((r / 2 + c / 2) % 2) ? Rgb{48, 48, 64} : Rgb{80, 80, 96});
      }
    }
  }
}

// The game's blit of a block into an image of colour indices (width x height): masked pixels take
// the colour, others OR it in.
void blitBlock(std::vector<uint8_t>& map, int width, int height, const Sprite& s, int x, int y) {
  for (int r = 0; r < s.height; ++r) {
    for (int c = 0; c < s.pixelWidth(); ++c) {
      const int px = x + c, py = y + r;
      // Clipping happens per pixel, so a block may hang over any edge of the map. blockCell relies
      // on this to crop a larger block to 32 x 32.
      if (px < 0 || px >= width || py < 0 || py >= height) continue;
      const size_t i = static_cast<size_t>(r) * s.pixelWidth() + c;
      uint8_t& p = map[static_cast<size_t>(py) * width + px];
      // An unmasked pixel of colour 0 leaves the map as it was, while colour 2 over an existing 5
      // gives 7. The OR works on colour indices, which is why blocks are combined here before any
      // palette is applied.
      p = s.mask[i] ? s.colour[i] : static_cast<uint8_t>(p | s.colour[i]);
    }
  }
}

void paletteStrip(RgbImage& img, int y, const std::array<Rgb, 16>& colours) {
  // Sixteen swatches of 20 pixels make a strip 320 pixels wide.
  for (int c = 0; c < 16; ++c) {
    fillRect(img, c * 20, y, 20, 20, colours[c]);
    drawTinyText(img, c * 20 + 2, y + 2, std::to_string(c), kWhite);
  }
}

}  // namespace

void drawTinyText(RgbImage& img, int x, int y, const std::string& text, Rgb colour, bool backing) {
  // Characters advance by 4 pixels, 3 for the glyph and 1 for the gap. For "12" the box is 9 wide
  // and 7 high, which leaves a one-pixel margin around the 7 x 5 text.
  if (backing) fillRect(img, x - 1, y - 1, 4 * static_cast<int>(text.size()) + 1, 7, kBlack);
  for (size_t k = 0; k < text.size(); ++k) {
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char first.
    const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
    auto it = tinyGlyphs().find(ch);
    // A character without a glyph is left blank but keeps its place, because the position comes
    // from k.
    if (it == tinyGlyphs().end()) continue;
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 3; ++c) {
        if (it->second[r * 3 + c] == '#') img.set(x + 4 * static_cast<int>(k) + c, y + r, colour);
      }
    }
  }
}

// Builds the standard 16-colour text palette from the index bits: 4 is red, 2 green and 1 blue at
// 0xAA, while 8 adds 0x55 to all three. Index 12 (8 + 4) gives FF 55 55. The largest sum is 0xFF,
// so no channel overflows.
std::array<Rgb, 16> defaultColours() {
  std::array<Rgb, 16> c;
  for (int i = 0; i < 16; ++i) {
    const uint8_t lo = (i & 8) ? 0x55 : 0;
    c[i] = {static_cast<uint8_t>(((i & 4) ? 0xAA : 0) + lo), static_cast<uint8_t>(((i & 2) ? 0xAA : 0) + lo),
            static_cast<uint8_t>(((i & 1) ? 0xAA : 0) + lo)};
  }
  // By the bit rule index 6 would be dark yellow (AA AA 00); the standard palette has brown there,
  // with green halved.
  c[6] = {0xAA, 0x55, 0x00};
  return c;
}

// Lays the bank out ten sprites to a row in equal cells, sized by the largest valid sprite, each
// with its number above the pixels. Invalid sprites keep a cell with a red number, so a sprite's
// place still follows from its index.
RgbImage renderSpriteBank(const SpriteBank& bank, const std::array<Rgb, 16>& colours) {
  int cellW = 24, cellH = 8;
  for (const Sprite& s : bank.sprites) {
    if (!s.valid) continue;
    cellW = std::max(cellW, s.pixelWidth() + 4);
    cellH = std::max(cellH, s.height);
  }
  // The extra 10 rows hold the number at the top, the sprite from row 9 on, and the grid line at
  // the bottom.
  cellH += 10;
  const int columns = 10;
  // Rounds up: 25 sprites need 3 rows. An empty bank still gets one row, so the image never has
  // zero height.
  const int rows = std::max<int>(1, (static_cast<int>(bank.sprites.size()) + columns - 1) / columns);
  RgbImage img(columns * cellW, rows * cellH, Rgb{24, 24, 24});
  for (size_t k = 0; k < bank.sprites.size(); ++k) {
    const int x = static_cast<int>(k % columns) * cellW, y = static_cast<int>(k / columns) * cellH;
    outline(img, x, y, cellW, cellH, kGrid);
    const Sprite& s = bank.sprites[k];
    drawTinyText(img, x + 2, y + 2, std::to_string(k), s.valid ? kWhite : Rgb{255, 64, 64});
    if (s.valid) drawSpritePixels(img, s, x + 2, y + 9, colours, true);
  }
  // Twice the size: sprites are small and their pixels should be easy to tell apart.
  RgbImage big(2 * img.width, 2 * img.height);
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) big.set(x, y, img.get(x / 2, y / 2));
  }
  return big;
}

RgbImage renderFont(const Font& font) {
  // A glyph takes 16 x 16 pixels plus a one-pixel gap on each side; the margin leaves room for the
  // hex digits. The row digit followed by the column digit is the character code.
  const int scale = 2, cell = 8 * scale + 2, margin = 12;
  RgbImage img(margin + 16 * cell, margin + 16 * cell, Rgb{24, 24, 24});
  const char* hex = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    drawTinyText(img, margin + i * cell + 6, 3, std::string(1, hex[i]), kWhite, false);
    drawTinyText(img, 3, margin + i * cell + 6, std::string(1, hex[i]), kWhite, false);
  }
  for (int c = 0; c < 256; ++c) {
    const int x0 = margin + (c % 16) * cell + 1, y0 = margin + (c / 16) * cell + 1;
    fillRect(img, x0, y0, 8 * scale, 8 * scale, kBlack);
    for (int r = 0; r < 8; ++r) {
      for (int k = 0; k < 8; ++k) {
        // Each character has 8 consecutive bytes, one per row from the top, and the highest bit is
        // the leftmost pixel.
        if (font.glyphs[8 * c + r] & (0x80 >> k)) fillRect(img, x0 + k * scale, y0 + r * scale, scale, scale, kWhite);
      }
    }
  }
  return img;
}

RgbImage renderPicture(const Picture& pic) {
  // The 20 extra rows below the picture are for the palette strip.
  RgbImage img(kPictureWidth, kPictureHeight + 20);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) img.set(x, y, pic.palette[pic.pixels[y * kPictureWidth + x]]);
  }
  paletteStrip(img, kPictureHeight, pic.palette);
  return img;
}

RgbImage renderTitle(const std::vector<uint8_t>& pixels, const std::array<Rgb, 256>& palette) {
  RgbImage img(kPictureWidth, kPictureHeight);
  // Both limits are needed: surplus pixels would fall outside the picture, and a short buffer must
  // not be read past its end.
  for (size_t i = 0; i < kTitlePixels && i < pixels.size(); ++i) {
    img.set(static_cast<int>(i % kPictureWidth), static_cast<int>(i / kPictureWidth), palette[pixels[i]]);
  }
  return img;
}

RgbImage renderTitlePalette(const std::array<Rgb, 256>& palette) {
  RgbImage img(16 * 20, 16 * 20);
  for (int e = 0; e < 256; ++e) fillRect(img, (e % 16) * 20, (e / 16) * 20, 20, 20, palette[e]);
  return img;
}

// Gives the colour indices of one 32 x 32 map cell as the game would draw the block on an empty
// map. An invalid block gives all zeros.
std::vector<uint8_t> blockCell(const Sprite& block) {
  std::vector<uint8_t> cell(32 * 32, 0);
  if (block.valid) blitBlock(cell, 32, 32, block, 0, 0);
  return cell;
}

// Works in two layers. Blocks are first combined as colour indices, because the blit ORs them,
// then turned into RGB through the mission palette. The markers for targets, guns and hangars are
// drawn on the RGB image afterwards, so they don't depend on the palette. Cells lie 10 to a row,
// 32 pixels each way; blocks may be null.
RgbImage renderMission(const Mission& m, const SpriteBank* blocks) {
  std::vector<uint8_t> map(320 * 1024, 0);
  RgbImage img(320, 1024);
  for (int c = 0; c < kCells; ++c) {
    const int x = 32 * (c % 10), y = 32 * (c / 10);
    const uint8_t t = m.tile[c];
    // 255 marks a cell without a block. The bank may also hold fewer blocks than the number asks
    // for, or an invalid one; such cells stay empty.
    if (t == 255) continue;
    if (blocks && t < blocks->sprites.size() && blocks->sprites[t].valid) blitBlock(map, 320, 1024, blocks->sprites[t], x, y);
  }
  for (int y = 0; y < 1024; ++y) {
    for (int x = 0; x < 320; ++x) img.set(x, y, m.palette[map[y * 320 + x]]);
  }
  if (!blocks) {
    for (int c = 0; c < kCells; ++c) {
      if (m.tile[c] != 255) drawTinyText(img, 32 * (c % 10) + 10, 32 * (c / 10) + 13, std::to_string(m.tile[c]), kWhite);
    }
  }
  const Rgb targetColour{255, 220, 0}, gunColour{255, 60, 60}, hangarColour{0, 230, 255};
  for (int c = 0; c < kCells; ++c) {
    const int x = 32 * (c % 10), y = 32 * (c / 10);
    // A link holds a cell number counted from 1, and 0 means none. This branch is for targets of a
    // single cell; the next one is for a cell that links to itself.
    if (m.targetHp[c] > 0 && m.link[c] == 0) {
      outline(img, x + 1, y + 1, 30, 30, targetColour);
      drawTinyText(img, x + 3, y + 3, std::to_string(m.targetHp[c]), targetColour);
    } else if (m.link[c] == c + 1) {
      // The main cell of a multi-cell target: outline the cells that link to it.
      int right = c % 10, bottom = c / 10;
      // The box starts at the main cell and grows only right and down. If cells 12, 13, 22 and 23
      // all have link 13, main cell 12 (row 1, column 2) gets right 3 and bottom 2, so the outer
      // box is 62 x 62. Its double outline tells it from a single-cell target.
      for (int n = 0; n < kCells; ++n) {
        if (m.link[n] == c + 1) {
          right = std::max(right, n % 10);
          bottom = std::max(bottom, n / 10);
        }
      }
      outline(img, x + 1, y + 1, 32 * (right - c % 10 + 1) - 2, 32 * (bottom - c / 10 + 1) - 2, targetColour);
      outline(img, x + 2, y + 2, 32 * (right - c % 10 + 1) - 4, 32 * (bottom - c / 10 + 1) - 4, targetColour);
      drawTinyText(img, x + 4, y + 4, std::to_string(m.targetHp[c]), targetColour);
    }
    if (m.shotDirs[c] || m.aimed[c]) {
      // Offsets by shot bit, with y growing downwards: bit 0 is up-left, bit 4 straight up, bit 7
      // right. The order has to stay that of kDirectionNames, or the picture would disagree with
      // the names that describeMission prints.
      static const int dx[8] = {-1, 1, -1, 1, 0, 0, -1, 1}, dy[8] = {-1, -1, 1, 1, -1, 1, 0, 0};
      for (int b = 0; b < 8; ++b) {
        if (m.shotDirs[c] & (1 << b)) drawLine(img, x + 16, y + 16, x + 16 + 11 * dx[b], y + 16 + 11 * dy[b], gunColour);
      }
      fillRect(img, x + 15, y + 15, 3, 3, gunColour);
      if (m.aimed[c]) drawTinyText(img, x + 26, y + 3, "A", gunColour);
    }
  }
  for (int c = 1; c <= kCells; ++c) {
    const auto row = cellRow(m, c);
    // The byte is compared as signed, so 128 to 255 count as negative and are skipped too; only 5
    // to 127 mark a hangar. describeMission uses the same test, so picture and text list the same
    // cells. Note that cellRow takes cell numbers from 1, unlike the arrays.
    if (static_cast<int8_t>(row[0]) <= 4) continue;
    const int x = 32 * ((c - 1) % 10), y = 32 * ((c - 1) / 10);
    std::string label = "E";
    label += std::to_string(row[0]) + ":" + std::to_string(row[1]);
    drawTinyText(img, x + 3, y + 25, label, hangarColour);
  }
  for (int r = 0; r < 32; ++r) drawTinyText(img, 311, 32 * r + 1, std::to_string(r), kWhite);
  return img;
}

// Prints the targets, guns and hangars that renderMission draws, with places as row,column counted
// from 0. Guns come before all hangars, and a cell that is both appears in both lists.
void describeMission(const Mission& m, std::ostream& out) {
  int targets = 0;
  for (int c = 0; c < kCells; ++c) targets += m.targetHp[c] > 0;
  out << "targets " << targets << "\n";
  for (int c = 1; c <= kCells; ++c) {
    const int i = c - 1;
    if (m.shotDirs[i] || m.aimed[i]) {
      out << "gun " << i / 10 << "," << i % 10;
      // A gun that only aims has no direction bits, so its line goes without directions, speed and
      // kind.
      if (m.shotDirs[i]) out << " dirs " << directionList(m.shotDirs[i]) << " speed " << int(m.shotSpeed[i])
                             << " kind " << int(m.shotKind[i]);
      if (m.aimed[i]) out << " aimed";
      out << " period " << int(m.spawnPeriod[i]) << "\n";
    }
  }
  for (int c = 1; c <= kCells; ++c) {
    const auto row = cellRow(m, c);
    if (static_cast<int8_t>(row[0]) <= 4) continue;
    out << "hangar " << (c - 1) / 10 << "," << (c - 1) % 10 << " enemy " << int(row[0]) << " hp " << int(row[1])
        << " period " << int(m.spawnPeriod[c - 1]) << "\n";
    // Zero-filled first, so bytes the copy doesn't reach read as 0, the hold op, as listScript
    // expects at the end of a row.
    CellRowBytes full{};
    std::copy(row.begin(), row.end(), full.begin());
    for (const std::string& line : listScript(full)) out << "    " << line << "\n";
  }
}

void describeConfig(const Config& cfg, std::ostream& out) {
  out << "first mission " << int(cfg.firstMission) << "\nlast mission " << int(cfg.lastMission) << "\ncredits "
      << int(cfg.credits) << "\n";
}

// Writes the recording as run lengths, one byte being the keys held in one frame. The bytes 01 01
// 11 become "2 0x01" and "1 0x11", the last being Up with Space.
void describeDemo(const Bytes& demo, std::ostream& out) {
  out << "# demo: " << demo.size() << " frames; COUNT KEYBITS (Up 0x01 Down 0x02 Right 0x04 Left 0x08 Space 0x10 "
         "Enter 0x20 Esc 0x40)\n";
  size_t i = 0;
  while (i < demo.size()) {
    // Starting at 1 counts the frame at i itself and makes sure the outer loop moves on.
    size_t run = 1;
    while (i + run < demo.size() && demo[i + run] == demo[i]) ++run;
    char keys[8];
    std::snprintf(keys, sizeof keys, "0x%02X", demo[i]);
    out << run << " " << keys << "\n";
    i += run;
  }
}

void describeBest(const std::array<uint16_t, 10>& best, std::ostream& out) {
  for (int i = 0; i < 10; ++i) out << "mission " << i + 1 << ": " << best[i] << (best[i] ? "" : " (none)") << "\n";
}

}  // namespace tcdata

namespace tcdata {
namespace {

// The colours for the sprite bank `file`: the first mission's beside it, else defaultColours().
std::array<Rgb, 16> spriteColours(const std::string& file) {
  const std::string map = besideFile(file, "mapl1");
  if (map.empty()) return defaultColours();
  // Problems in the mission file are dropped here, since the caller reports on the sprite bank and
  // only the palette is wanted.
  Issues ignored;
  return readMission(readFile(map), map, ignored).palette;
}

}  // namespace

// Returns an empty string both when the directory has no such data file and when listing it throws
// Error, so callers treat a companion file as optional and fall back.
std::string besideFile(const std::string& path, const std::string& name) {
  try {
    const auto files = listDataFiles(parentOf(path));
    auto it = files.find(name);
    return it == files.end() ? "" : it->second;
  } catch (const Error&) {
    return "";
  }
}

IndexedImage renderIcon(const SpriteBank& bank, int index, const std::array<Rgb, 16>& colours, int size) {
  // The transparent index comes right after the 16 colours. The palette and alpha entries pushed
  // below must therefore both land at position 16.
  constexpr uint8_t kClear = 16;
  IndexedImage icon;
  icon.width = icon.height = size;
  icon.pixels.assign(static_cast<size_t>(size) * size, kClear);
  icon.palette.assign(colours.begin(), colours.end());
  icon.palette.push_back({0, 0, 0});
  icon.alpha.assign(16, 255);
  icon.alpha.push_back(0);
  // A missing or invalid sprite gives a fully transparent icon, not an error; writeIcon tests for
  // this beforehand.
  if (index < 0 || index >= static_cast<int>(bank.sprites.size()) || !bank.sprites[index].valid) return icon;
  const Sprite& s = bank.sprites[index];
  // The box around the opaque pixels starts inside out, so the first such pixel sets all four
  // sides. If there is none, right stays -1 and the icon stays clear.
  int left = s.pixelWidth(), top = s.height, right = -1, bottom = -1;
  for (int r = 0; r < s.height; ++r) {
    for (int c = 0; c < s.pixelWidth(); ++c) {
      if (!s.mask[static_cast<size_t>(r) * s.pixelWidth() + c]) continue;
      left = std::min(left, c), right = std::max(right, c);
      top = std::min(top, r), bottom = std::max(bottom, r);
    }
  }
  if (right < 0) return icon;
  const int w = right - left + 1, h = bottom - top + 1, side = std::max(w, h);
  // Whole factors keep the pixels square; a sprite larger than the icon is sampled instead.
  const double scale = side <= size ? size / side : static_cast<double>(size) / side;
  const int x0 = static_cast<int>((size - w * scale) / 2), y0 = static_cast<int>((size - h * scale) / 2);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // floor matters left of and above the sprite. With x0 = 8 and scale 2, x = 7 gives -0.5,
      // which floor turns into -1 and the test rejects; plain truncation would give 0 and widen
      // the first column.
      const int c = static_cast<int>(std::floor((x - x0) / scale)), r = static_cast<int>(std::floor((y - y0) / scale));
      if (c < 0 || r < 0 || c >= w || r >= h) continue;
      // c and r count from the corner of the opaque box, so left and top lead back to the sprite's
      // own pixels.
      const size_t i = static_cast<size_t>(top + r) * s.pixelWidth() + left + c;
      if (s.mask[i]) icon.pixels[static_cast<size_t>(y) * size + x] = s.colour[i];
    }
  }
  return icon;
}

// Writes sprite 0 of the bank as a square icon and returns the exit status. Any error in the bank
// stops it before a file is written.
int writeIcon(const std::string& ships, int size, const std::string& outPng, std::ostream& err) {
  Issues issues;
  const SpriteBank bank = readSpriteBank(readFile(ships), ships, issues);
  err << issues.text();
  if (issues.hasErrors()) return 1;
  if (bank.sprites.empty() || !bank.sprites[0].valid) {
    err << "tcdata: " << ships << ": no ship (sprite 0) to draw the icon from\n";
    return 1;
  }
  writeIndexedPng(outPng, renderIcon(bank, 0, spriteColours(ships), size));
  return 0;
}

// Picks the reader by the kind that fileKind derives from the name, then writes a PNG for
// graphics, text to out for data, or both for a mission. Messages go to err, so out holds only the
// description. colours, if not null, replaces the file's own palette.
int showFile(const std::string& file, const std::string& outPng, std::ostream& out, std::ostream& err,
             const std::array<Rgb, 16>* colours) {
  const std::string kind = fileKind(file);
  if (kind.empty()) {
    err << "tcdata: " << file << ": unknown kind of data file (by its name)\n";
    return 1;
  }
  // Checked before anything is read or written, so a palette that would have no effect is refused.
  if (colours != nullptr && kind != "spr" && kind != "vzk" && kind != "mapl") {
    err << "tcdata: " << file << ": only sprite banks, 16-colour pictures and missions have other colours to show\n";
    return 1;
  }
  const Bytes data = readFile(file);
  const std::string name = file;
  const std::string png = outPng.empty() ? file + ".png" : outPng;
  Issues issues;
  // Stays empty for the cfg, demo and best kinds, which have only text to show; no PNG is written
  // for them.
  std::optional<RgbImage> image;
  if (kind == "spr") {
    image = renderSpriteBank(readSpriteBank(data, name, issues), colours ? *colours : spriteColours(file));
  } else if (kind == "fnt") {
    image = renderFont(readFont(data, name, issues));
  } else if (kind == "vzk") {
    Picture picture = readPicture(data, name, issues);
    if (colours != nullptr) picture.palette = *colours;
    image = renderPicture(picture);
  } else if (kind == "pak") {
    std::array<Rgb, 256> palette;
    // The grey ramp makes the raw pixel values visible and is kept only when intro.dac isn't
    // found.
    for (int e = 0; e < 256; ++e) palette[e] = {uint8_t(e), uint8_t(e), uint8_t(e)};
    const std::string dac = besideFile(file, "intro.dac");
    if (!dac.empty()) {
      Issues ignored;
      palette = readTitleDac(readFile(dac), dac, ignored);
    } else {
      err << "tcdata: no intro.dac beside " << file << ": shown in grey levels\n";
    }
    image = renderTitle(readTitlePak(data, name, issues), palette);
  } else if (kind == "dac") {
    image = renderTitlePalette(readTitleDac(data, name, issues));
  } else if (kind == "mapl") {
    Mission m = readMission(data, name, issues);
    checkMissionRules(m, name, issues);
    // Replaced after the rules check, so that check sees the mission as the file has it.
    if (colours != nullptr) m.palette = *colours;
    const std::string blocksPath = besideFile(file, "blocks.spr");
    std::optional<SpriteBank> blocks;
    if (!blocksPath.empty()) {
      Issues ignored;
      blocks = readSpriteBank(readFile(blocksPath), blocksPath, ignored);
    } else {
      err << "tcdata: no blocks.spr beside " << file << ": cells show their block numbers\n";
    }
    // A null pointer makes renderMission write block numbers in the cells instead of drawing
    // blocks.
    image = renderMission(m, blocks ? &*blocks : nullptr);
    describeMission(m, out);
  } else if (kind == "cfg") {
    describeConfig(readConfig(data, name, issues), out);
  } else if (kind == "demo") {
    describeDemo(data, out);
  } else if (kind == "best") {
    describeBest(readBest(data, name, issues), out);
  }
  err << issues.text();
  if (image) {
    writeRgbPng(png, *image);
    err << "tcdata: wrote " << png << "\n";
  }
  // Errors collected by a reader don't hold back the image or text; they show in the messages and
  // in the exit status 1.
  return issues.hasErrors() ? 1 : 0;
}

}  // namespace tcdata
