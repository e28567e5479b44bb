// SPDX-License-Identifier: GPL-2.0-or-later
// Sprite banks and the two blitters over the planar display memory. Both blitters clip a sprite
// to the 320x150 play window at drawPage and work a byte (8 pixels) at a time: the mask goes in
// with set/reset through the bit mask, the colour planes are ORed in one plane at a time.
#include "gfx/sprites.h"

#include <algorithm>
#include <vector>

#include "dos/system.h"
#include "gfx/display.h"
#include "machine/console.h"
#include "machine/vga.h"
#include "machine/vga_bulk.h"

SpriteBank blocksBank;
SpriteBank shipsBank;
uint8_t shadowColour = 7;

namespace {

constexpr int kWindowColumns = 40;

// Graphics controller indexes.
constexpr uint8_t kSetReset = 0;
constexpr uint8_t kEnableSetReset = 1;
constexpr uint8_t kFunctionSelect = 3;
constexpr uint8_t kGraphicsMode = 5;
constexpr uint8_t kColourDontCare = 7;
constexpr uint8_t kBitMask = 8;

uint16_t littleEndian(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// The visible part of a sprite at (x, y): source rows firstRow.. (rows of them) drawn from window
// line `line` on, and display columns firstColumn..lastColumn of each line. Rows are cut at both
// window edges and columns at both sides of the line's 40 bytes, whatever the height and width.
struct Clip {
  int firstRow;
  int rows;
  int line;
  int firstColumn;
  int lastColumn;
  int x;
};

bool clipToWindow(uint8_t height, uint8_t width, int16_t x, int16_t y, Clip& clip) {
  if (height == 0 || width == 0) return false;
  const int top = std::max(0, -static_cast<int>(y));
  const int bottom = std::min(static_cast<int>(height), kPlayWindowLines - y);
  if (bottom - top <= 0) return false;
  clip.firstRow = top;
  clip.rows = bottom - top;
  clip.line = y + top;
  clip.x = x;
  // Unclipped, right clip and left clip alike: the columns from the one holding the first pixel
  // inside the window to the one holding the sprite's last pixel, cut at column 39. (A zero
  // byte beyond the last pixel would change nothing, so it is not written.)
  clip.firstColumn = std::max(0, x >> 3);
  clip.lastColumn = std::min(kWindowColumns - 1, (x + 8 * width - 1) >> 3);
  return clip.firstColumn <= clip.lastColumn;
}

// Display byte `column` of one sprite row shifted to x: the 8 row bits that fall into it, from
// the source bytes on either side of it (bytes outside the row count as 0).
uint8_t shiftedByte(const uint8_t* row, int width, int x, int column) {
  const int bit = 8 * column - x;  // row bit that lands on the column's leftmost pixel
  const int k = bit >> 3;
  const int r = bit & 7;
  const unsigned left = (k >= 0 && k < width) ? row[k] : 0;
  const unsigned right = (k + 1 >= 0 && k + 1 < width) ? row[k + 1] : 0;
  return static_cast<uint8_t>(((left << r) | (right >> (8 - r))) & 0xFF);
}

// One plane's visible bytes shifted into place, row r's from bytes + r * stride, and the block of
// display memory they go to.
struct VisibleBytes {
  VideoBlock block;
  const uint8_t* bytes;
  uint16_t stride;
};

// Room for one plane's shifted bytes: at most the whole play window.
uint8_t shiftedBytes[kPlayWindowLines * kWindowColumns];

VisibleBytes visibleBytes(const uint8_t* plane, uint8_t width, const Clip& clip) {
  const int columns = clip.lastColumn - clip.firstColumn + 1;
  const int rows = clip.rows, x = clip.x, firstColumn = clip.firstColumn;
  const uint16_t start = static_cast<uint16_t>(drawPage + kLineBytes * clip.line + firstColumn);
  const VideoBlock block{start, static_cast<uint16_t>(columns), static_cast<uint16_t>(rows), kLineBytes};
  const uint8_t* firstRow = plane + clip.firstRow * width;
  // On a byte boundary every visible display byte is a row byte as it stands (the clip ends at the
  // sprite's last byte): the rows are used in place.
  if ((x & 7) == 0) return {block, firstRow + (firstColumn - (x >> 3)), width};
  for (int r = 0; r < rows; ++r) {
    uint8_t* out = shiftedBytes + r * columns;
    for (int i = 0; i < columns; ++i) out[i] = shiftedByte(firstRow + r * width, width, x, firstColumn + i);
  }
  return {block, shiftedBytes, static_cast<uint16_t>(columns)};
}

// Set/reset through the bit mask: for each byte the mask byte goes into the bit mask, a read
// loads the latches, and the write puts the set/reset colour into every plane where the mask
// byte has a 1 and the latched pixels elsewhere.
void fillThroughMask(const uint8_t* mask, uint8_t width, const Clip& clip, uint8_t colour) {
  setGraphicsRegister(kSetReset, colour);
  setGraphicsRegister(kEnableSetReset, 0x0F);
  const VisibleBytes visible = visibleBytes(mask, width, clip);
  videoMergeBlockThroughMasks(visible.block, visible.bytes, visible.stride, 0);
}

}  // namespace

bool loadSpriteBank(const std::string& fileName, SpriteBank& bank) {
  GameFile file = openForReading(fileName);
  if (!file.open) return false;
  uint8_t header[4];
  if (readFile(file, header, sizeof header) < sizeof header) return false;
  const uint16_t count = littleEndian(header);
  const uint16_t size = littleEndian(header + 2);
  std::vector<uint8_t> table(2u * count);
  if (readFile(file, table.data(), static_cast<uint32_t>(table.size())) < table.size()) return false;
  // The offset table has room for kMaxSprites; further entries are read past (so the data block
  // is found where the file format puts it) and those sprites are not available.
  const uint16_t kept = std::min<uint16_t>(count, kMaxSprites);
  if (count > kMaxSprites)
    printErrorLine("tcgame: \"" + fileName + "\" holds " + std::to_string(count) + " sprites; only the first " +
                  std::to_string(kMaxSprites) + " are used");
  bank.count = kept;
  for (int k = 0; k < kept; ++k) bank.offsets[k] = littleEndian(&table[2 * k]);
  delete[] bank.data;
  bank.data = new uint8_t[size]();  // a short data block leaves the rest zero
  bank.size = size;
  readFile(file, bank.data, size);
  closeFile(file);
  return true;
}

bool spriteRecord(const SpriteBank& bank, uint16_t index, Sprite& sprite) {
  if (index >= bank.count || index > kMaxSprites || bank.data == nullptr) return false;
  const uint32_t start = bank.offsets[index];
  if (start + 2 > bank.size) return false;
  const uint8_t height = bank.data[start];
  const uint8_t width = bank.data[start + 1];
  if (start + 2 + 5u * height * width > bank.size) return false;
  sprite = {height, width, bank.data + start + 2};
  return true;
}

void drawSprite(const Sprite& sprite, int16_t x, int16_t y) {
  Clip clip;
  if (!clipToWindow(sprite.height, sprite.width, x, y, clip)) return;
  const int planeBytes = sprite.height * sprite.width;
  // Mask pass: every pixel under the mask becomes colour 0.
  fillThroughMask(sprite.planes, sprite.width, clip, 0);
  // Colour passes: read mode 1 with no colour cared about only loads the latches; OR adds each
  // colour plane's bits to what the mask pass left.
  setGraphicsRegister(kEnableSetReset, 0x00);
  setGraphicsRegister(kFunctionSelect, 0x10);
  setGraphicsRegister(kGraphicsMode, 0x08);
  setGraphicsRegister(kColourDontCare, 0x00);
  setGraphicsRegister(kBitMask, 0xFF);
  for (int p = 0; p < 4; ++p) {
    setMapMask(static_cast<uint8_t>(1 << p));
    const VisibleBytes visible = visibleBytes(sprite.planes + (p + 1) * planeBytes, sprite.width, clip);
    videoMergeBlock(visible.block, visible.bytes, visible.stride);
  }
  setGraphicsRegister(kFunctionSelect, 0x00);
  setGraphicsRegister(kGraphicsMode, 0x00);
  setGraphicsRegister(kColourDontCare, 0x0F);
  setMapMask(0x0F);
}

void drawSprite(const SpriteBank& bank, uint16_t index, int16_t x, int16_t y) {
  Sprite sprite;
  if (spriteRecord(bank, index, sprite)) drawSprite(sprite, x, y);
}

void drawMaskFill(const uint8_t* mask, uint8_t height, uint8_t width, int16_t x, int16_t y, uint8_t colour) {
  Clip clip;
  if (!clipToWindow(height, width, x, y, clip)) return;
  fillThroughMask(mask, width, clip, colour);
  setGraphicsRegister(kBitMask, 0xFF);
  setGraphicsRegister(kEnableSetReset, 0x00);
}

void drawSilhouette(const Sprite& sprite, int16_t x, int16_t y) {
  drawMaskFill(sprite.planes, sprite.height, sprite.width, x, y, shadowColour);
}

void drawSilhouette(const SpriteBank& bank, uint16_t index, int16_t x, int16_t y) {
  Sprite sprite;
  if (spriteRecord(bank, index, sprite)) drawSilhouette(sprite, x, y);
}

void drawShadow(const SpriteBank& bank, uint16_t index, int16_t x, int16_t y) {
  shadowColour = 0;
  drawSilhouette(bank, index, static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 3));
}
