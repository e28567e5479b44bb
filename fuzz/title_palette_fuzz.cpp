// SPDX-License-Identifier: GPL-2.0-or-later
// The title palette: the input as "intro.dac", read by loadTitlePalette into the DAC in the
// 256-colour mode. One input in 16 also scans out a title picture through it; one in 256 runs the
// whole title sequence instead (reveal, wait, a key, both fades read from the converted palette,
// backdrop).
#include <cstddef>
#include <cstdint>

#include "flow/title.h"
#include "fuzz/fuzz_machine.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/pictures.h"
#include "machine/vga.h"
#include "machine/vga_bulk.h"

namespace {

uint32_t picture[320 * 200];
constexpr uint8_t kSpaceMake = 0x39;
bool inMode13 = false;  // the machine is in the 256-colour mode the palette is loaded in

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  fuzzWriteFile("intro.dac", data, size);
  if (fuzzOneIn(data, size, 256)) {
    fuzzResetGame();
    // Space held from the start and through the wait, so the title returns to start a game.
    fuzzPressKeyIn(1, kSpaceMake, 100000);
    titleSequence();
    inMode13 = false;
    return 0;
  }
  if (!inMode13) {
    fuzzResetMachine();
    setVideoMode(0x13);
    inMode13 = true;
  }
  loadTitlePalette();
  if (!fuzzOneIn(data, size, 16)) return 0;
  // Every colour of the palette, in a ramp over the picture.
  static uint8_t ramp[kPictureBufferSize];
  for (uint16_t offset = 0; offset < kPictureBufferSize; ++offset) ramp[offset] = static_cast<uint8_t>(offset);
  videoWriteRun(0, ramp, kPictureBufferSize);
  vgaScanOut(picture);
  return 0;
}
