// SPDX-License-Identifier: GPL-2.0-or-later
// Font and text: the 8x8 font of "vantr.fnt", small text with and without its drop shadow, big
// letters (blocksBank sprite code + 4) centred across the screen, and big digits (code + 48).
#pragma once
#include <cstdint>
#include <string>

struct Font {
  uint8_t colour;
  uint8_t height;
  uint8_t glyphs[2048];
};

extern Font font;

// Reads "vantr.fnt"; false when the file is missing or shorter than 2048 bytes.
bool loadFont();
void drawChar(uint8_t code, int16_t x, int16_t y);
void drawText(const std::string& text, int16_t x, int16_t y, uint8_t colour);
void drawShadowText(const std::string& text, int16_t x, int16_t y, uint8_t dropColour, uint8_t colour);
void drawBigText(const std::string& text, int16_t y);
void drawNumber(uint32_t value, int16_t x, int16_t y, bool solid);
// Decimal digits of a value ("0" for zero): the width a caller centres by.
int decimalDigits(uint32_t value);
