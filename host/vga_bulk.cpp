// Bulk display-memory operations.
#include "host/vga_bulk.h"

#include <cstring>

#include "host/vga.h"

void videoCopyThroughLatches(uint16_t source, uint16_t target, uint16_t count) {
  if (count == 0) return;
  const uint32_t sourceEnd = uint32_t{source} + count, targetEnd = uint32_t{target} + count;
  const bool wraps = sourceEnd > 0x10000 || targetEnd > 0x10000;
  const bool overlaps = source < targetEnd && target < sourceEnd;
  const bool latchCopy = vga.mode != 0x13 && (vga.gcMode & 0x03) == 1;
  if (!latchCopy || wraps || overlaps) {
    for (uint16_t i = 0; i < count; ++i) {
      (void)videoRead(static_cast<uint16_t>(source + i));
      videoWrite(static_cast<uint16_t>(target + i), 0);
    }
    return;
  }
  // Each written byte takes the latches the read before it loaded: a plain copy per enabled plane.
  for (int p = 0; p < 4; ++p) {
    if ((vga.mapMask >> p) & 1) std::memcpy(&vga.planes[p][target], &vga.planes[p][source], count);
    vga.latch[p] = vga.planes[p][sourceEnd - 1];
  }
}
