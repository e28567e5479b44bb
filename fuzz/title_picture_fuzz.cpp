// The title picture: the input as "intro.pak", unpacked by unpackTitlePicture into the picture
// buffer, then shown in the 256-colour mode line by line and scanned out.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "gfx/display.h"
#include "gfx/pictures.h"
#include "host/vga.h"

namespace {

uint32_t picture[320 * 200];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  fuzzResetMachine();
  fuzzWriteFile("intro.pak", data, size);
  unpackTitlePicture();
  setVideoMode(0x13);
  for (uint16_t offset = 0; offset < kPictureBufferSize; ++offset) videoWrite(offset, pictureBuffer[offset]);
  vgaScanOut(picture);
  return 0;
}
