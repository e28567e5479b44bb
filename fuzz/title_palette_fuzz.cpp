// The title palette: the input as "intro.dac", read by loadTitlePalette into the DAC in the
// 256-colour mode over a title picture, then scanned out. One input in four runs the whole title
// sequence instead (reveal, wait, a key, both fades read from the converted palette, backdrop).
#include <cstddef>
#include <cstdint>

#include "flow/title.h"
#include "fuzz/fuzz_machine.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/pictures.h"
#include "host/vga.h"

namespace {

uint32_t picture[320 * 200];
constexpr uint8_t kSpaceMake = 0x39;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  fuzzWriteFile("intro.dac", data, size);
  if (size % 4 == 3) {
    fuzzResetGame();
    // Space held from the start and through the wait, so the title returns to start a game.
    fuzzPressKeyIn(1, kSpaceMake, 100000);
    titleSequence();
    return 0;
  }
  fuzzResetMachine();
  setVideoMode(0x13);
  for (uint16_t offset = 0; offset < kPictureBufferSize; ++offset) videoWrite(offset, static_cast<uint8_t>(offset));
  loadTitlePalette();
  vgaScanOut(picture);
  return 0;
}
