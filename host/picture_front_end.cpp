// The picture front-end: scan-out at every retrace.
#include "host/picture_front_end.h"

#include "host/vga.h"

void PictureFrontEnd::retraceStarted(uint64_t) {
  vgaScanOut(scanOut_);
  present_(scanOut_);
}
