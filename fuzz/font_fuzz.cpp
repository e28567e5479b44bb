// SPDX-License-Identifier: GPL-2.0-or-later
// The font: the input as "vantr.fnt", read by loadFont, which takes a file of at least 2048 bytes
// as the glyphs. One input in 16 also draws every character code as small text (plain and with
// its drop shadow) and as single characters at clipped positions.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "gfx/display.h"
#include "gfx/text.h"
#include "machine/vga.h"

namespace {

uint32_t picture[320 * 200];

void drawEveryCharacter(const uint8_t* data, size_t size) {
  fuzzResetMachine();
  setVideoMode(0x0D);
  drawPage = 0;
  std::string all;
  for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
  FuzzStream stream(data, size);
  for (int16_t y : {-7, 0, 60, 145, 149}) {
    const int16_t x = static_cast<int16_t>(static_cast<int>(stream.next() % 340) - 10);
    drawText(all, x, y, static_cast<uint8_t>(stream.next() % 16));
    drawShadowText(all.substr(stream.next() % 256), static_cast<int16_t>(-x), y, 0, 7);
  }
  for (int k = 0; k < 32; ++k) {
    const int16_t x = static_cast<int16_t>(static_cast<int>(stream.next() % 400) - 40);
    const int16_t y = static_cast<int16_t>(static_cast<int>(stream.next() % 200) - 25);
    drawChar(static_cast<uint8_t>(stream.next()), x, y);
  }
  showPage(0);
  vgaScanOut(picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  fuzzWriteFile("vantr.fnt", data, size);
  const bool loaded = loadFont();
  fuzzCheck(loaded == (size >= sizeof font.glyphs), "a font is the file's first 2048 bytes");
  if (!loaded) return 0;
  fuzzCheck(std::memcmp(font.glyphs, data, sizeof font.glyphs) == 0, "the glyphs are the file's first 2048 bytes");
  if (fuzzOneIn(data, size, 16)) drawEveryCharacter(data, size);
  return 0;
}
