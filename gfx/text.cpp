// SPDX-License-Identifier: GPL-2.0-or-later
// Font and text. Glyphs are one byte wide and go through the same clipped set/reset fill as
// silhouettes; big letters and digits are sprites of blocksBank drawn with the two blitters.
#include "gfx/text.h"

#include <algorithm>

#include "dos/system.h"
#include "gfx/display.h"
#include "gfx/sprites.h"

Font font = {4, 8, {}};

namespace {

constexpr int kGlyphBytes = sizeof font.glyphs;
constexpr int kScreenWidth = 320;
constexpr int kBigPitch = 16;
constexpr int kBigShadowOffset = 3;
constexpr int kBigLetterSprite = 4;   // sprite of character code c: c + 4
constexpr int kBigDigitSprite = 48;   // sprite of digit code c: c + 48

uint8_t upperCase(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

bool loadFont() {
  GameFile file = openForReading("vantr.fnt");
  const bool opened = file.open;
  const uint32_t read = readFile(file, font.glyphs, kGlyphBytes);
  closeFile(file);
  font.colour = 4;
  font.height = 8;
  return opened && read == kGlyphBytes;
}

void drawChar(uint8_t code, int16_t x, int16_t y) {
  const int start = static_cast<uint16_t>(code * font.height);
  if (start >= kGlyphBytes) return;
  // The glyph's rows never reach past the font, whatever height holds.
  const int rows = std::min<int>(font.height, kGlyphBytes - start);
  drawMaskFill(font.glyphs + start, static_cast<uint8_t>(rows), 1, x, y, font.colour);
}

// Characters further right than the window are never visible (nothing wraps), so the line ends
// there; positions are worked out in full integers so that a long text cannot wrap round.
void drawText(const std::string& text, int16_t x, int16_t y, uint8_t colour) {
  font.colour = colour;
  for (size_t i = 0; i < text.size(); ++i) {
    const int position = x + 8 * static_cast<int>(i);
    if (position >= kScreenWidth) break;
    drawChar(static_cast<uint8_t>(text[i]), static_cast<int16_t>(position), y);
  }
}

void drawShadowText(const std::string& text, int16_t x, int16_t y, uint8_t dropColour, uint8_t colour) {
  drawText(text, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), dropColour);
  drawText(text, x, y, colour);
}

// The left edge keeps only 8 bits, so more than 20 characters start further right than centred.
void drawBigText(const std::string& text, int16_t y) {
  const uint16_t span = static_cast<uint16_t>(kScreenWidth - kBigPitch * text.size());
  const int left = (span >> 1) & 0xFF;
  for (size_t i = 0; i < text.size(); ++i) {
    const int x = left + kBigPitch * static_cast<int>(i);
    if (x >= kScreenWidth) break;
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == ' ') continue;
    const uint16_t sprite = static_cast<uint16_t>(upperCase(c) + kBigLetterSprite);
    drawSilhouette(blocksBank, sprite, static_cast<int16_t>(x + kBigShadowOffset),
                   static_cast<int16_t>(y + kBigShadowOffset));
    drawSprite(blocksBank, sprite, static_cast<int16_t>(x), y);
  }
}

void drawNumber(uint32_t value, int16_t x, int16_t y, bool solid) {
  const std::string digits = std::to_string(value);
  for (size_t i = 0; i < digits.size(); ++i) {
    const int position = x + kBigPitch * static_cast<int>(i);
    if (position >= kScreenWidth) break;
    const uint16_t sprite = static_cast<uint16_t>(upperCase(static_cast<uint8_t>(digits[i])) + kBigDigitSprite);
    if (solid) {
      drawSprite(blocksBank, sprite, static_cast<int16_t>(position), y);
    } else {
      drawSilhouette(blocksBank, sprite, static_cast<int16_t>(position), y);
    }
  }
}

int decimalDigits(uint32_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}
