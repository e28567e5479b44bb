// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures: the input as a "vzk" picture (BODY packed or raw, as its header says), read by
// loadPicture into display memory at the pages the game draws pictures to, with its palette read
// by loadPalette when it has one (components checked 6-bit); one input in 16 also copies the play
// window from it, shows the page, fades it in and scans it out.
// A picture without "BODY" (or, for the palette, "CMAP") stops the program by design; such
// inputs are not fed to the loader that would stop.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/pictures.h"
#include "machine/vga.h"

namespace {

uint32_t picture[320 * 200];
// The title backdrop's page 1, the final picture's off-screen area, and page 0.
constexpr uint16_t kPages[] = {kPageBytes, kOffscreenOffset, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  if (!fuzzFileHolds(data, size, "BODY")) return 0;
  fuzzResetMachine(size % 2 == 1);
  setVideoMode(0x0D);
  allocateFileBuffer();
  allocatePictureBuffer();
  fuzzWriteFile("intro.vzk", data, size);
  if (fuzzFileHolds(data, size, "CMAP")) {
    loadPalette("intro.vzk");
    for (uint8_t component : targetPalette) fuzzCheck(component < 64, "palette components are 6-bit");
    blackPalette();
  }
  drawPage = kPages[size % 3];
  loadPicture("intro.vzk");
  drawPage = 0;
  if (!fuzzOneIn(data, size, 16)) return 0;
  copyPlayWindow(kPages[size % 3]);
  showPage(0);
  fadeIn();
  vgaScanOut(picture);
  return 0;
}
