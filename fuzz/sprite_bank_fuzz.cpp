// SPDX-License-Identifier: GPL-2.0-or-later
// Sprite banks: the input as a bank file, read by loadSpriteBank into the block bank; every
// sprite record it gives must lie within the bank's data. One input in 16 also draws every sprite
// with both blitters at positions inside, across and beyond every edge of the play window on both
// pages, and the big letters and digits the bank holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "gfx/display.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "machine/vga.h"

namespace {

uint32_t picture[320 * 200];

constexpr int16_t kPositions[][2] = {{0, 0},      {150, 70},   {-7, -3},    {313, 145},   {-300, 10},
                                     {319, 149},  {5, -200},   {317, 149},  {-32768, 0},  {32767, 32767},
                                     {160, -32768}, {-1, 148}, {300, -1}};

void drawEverySprite(const uint8_t* data, size_t size) {
  fuzzResetMachine();
  setVideoMode(0x0D);
  FuzzStream stream(data, size);
  for (uint16_t page : {static_cast<uint16_t>(0), kPageBytes}) {
    drawPage = page;
    // One index past the bank's end and the table's end too: those must draw nothing.
    for (uint32_t index = 0; index <= blocksBank.count + 1u; ++index) {
      const auto& at = kPositions[stream.next() % (sizeof kPositions / sizeof kPositions[0])];
      const int16_t x = static_cast<int16_t>(at[0] + static_cast<int16_t>(stream.next() % 17) - 8);
      const int16_t y = static_cast<int16_t>(at[1] + static_cast<int16_t>(stream.next() % 17) - 8);
      shadowColour = static_cast<uint8_t>(stream.next() % 16);
      drawSilhouette(blocksBank, static_cast<uint16_t>(index), x, y);
      drawSprite(blocksBank, static_cast<uint16_t>(index), x, y);
    }
  }
  std::string all;
  for (int code = 1; code < 256; ++code) all.push_back(static_cast<char>(code));
  drawBigText(all, static_cast<int16_t>(static_cast<int>(stream.next() % 180) - 15));
  drawBigText("GAME OVER", 60);
  drawNumber(stream.next(), static_cast<int16_t>(static_cast<int>(stream.next() % 340) - 10), 55, true);
  drawNumber(4294967295u, -20, 140, false);
  showPage(0);
  vgaScanOut(picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  fuzzWriteFile("fuzz.spr", data, size);
  if (!loadSpriteBank("fuzz.spr", blocksBank)) return 0;
  fuzzCheck(blocksBank.count <= kMaxSprites, "a bank keeps at most kMaxSprites sprites");
  for (uint32_t index = 0; index <= blocksBank.count + 1u; ++index) {
    Sprite sprite;
    if (!spriteRecord(blocksBank, static_cast<uint16_t>(index), sprite)) continue;
    fuzzCheck(index < blocksBank.count, "only the bank's own sprites have records");
    const size_t end = static_cast<size_t>(sprite.planes - blocksBank.data) + 5u * sprite.height * sprite.width;
    fuzzCheck(end <= blocksBank.size, "a sprite's mask and four planes lie within the bank's data");
  }
  if (fuzzOneIn(data, size, 16)) drawEverySprite(data, size);
  return 0;
}
