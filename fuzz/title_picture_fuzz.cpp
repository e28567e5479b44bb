// SPDX-License-Identifier: GPL-2.0-or-later
// The title picture: the input as "intro.pak", unpacked by unpackTitlePicture into the picture
// buffer; one input in 16 also shows it in the 256-colour mode line by line and scans it out.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "gfx/display.h"
#include "gfx/pictures.h"
#include "machine/vga.h"
#include "machine/vga_bulk.h"

namespace {

uint32_t picture[320 * 200];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  fuzzWriteFile("intro.pak", data, size);
  unpackTitlePicture();
  if (!fuzzOneIn(data, size, 16)) return 0;
  fuzzResetMachine();
  setVideoMode(0x13);
  videoWriteRun(0, pictureBuffer, kPictureBufferSize);
  vgaScanOut(picture);
  return 0;
}
