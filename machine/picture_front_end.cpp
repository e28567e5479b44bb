// SPDX-License-Identifier: GPL-2.0-or-later
// The picture front-end: scan-out at every retrace.
#include "machine/picture_front_end.h"

#include "machine/vga.h"

void PictureFrontEnd::retraceStarted(uint64_t) {
  vgaScanOut(scanOut_);
  present_(scanOut_);
}
