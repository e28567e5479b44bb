// Placeholder until this area lands: names defined, no behaviour yet.
#include "gfx/text.h"

Font font = {4, 8, {}};
bool loadFont() { return true; }
void drawChar(uint8_t, int16_t, int16_t) {}
void drawText(const std::string&, int16_t, int16_t, uint8_t) {}
void drawShadowText(const std::string&, int16_t, int16_t, uint8_t, uint8_t) {}
void drawBigText(const std::string&, int16_t) {}
void drawNumber(uint32_t, int16_t, int16_t, bool) {}
int decimalDigits(uint32_t value) {
  int digits = 1;
  while (value >= 10) { value /= 10; ++digits; }
  return digits;
}
