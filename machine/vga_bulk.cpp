// SPDX-License-Identifier: GPL-2.0-or-later
// Bulk display-memory operations: the per-byte steps of machine/vga.h in one loop each.
#include "machine/vga_bulk.h"

#include <cstring>

#include "machine/vga.h"

namespace {

constexpr uint8_t kBitMaskIndex = 8;

// How many bytes from offset on lie below the 64 KiB wrap (count at most).
uint32_t bytesBeforeWrap(uint16_t offset, uint32_t count) {
  const uint32_t room = 0x10000u - offset;
  return count < room ? count : room;
}

}  // namespace

void videoCopyThroughLatches(uint16_t source, uint16_t target, uint16_t count) {
  if (count == 0) return;
  const uint32_t sourceEnd = uint32_t{source} + count, targetEnd = uint32_t{target} + count;
  const bool wraps = sourceEnd > 0x10000 || targetEnd > 0x10000;
  const bool overlaps = source < targetEnd && target < sourceEnd;
  const bool latchCopy = vga.mode != 0x13 && (vga.gcMode & 0x03) == 1;
  if (!latchCopy || wraps || overlaps) {
    for (uint16_t i = 0; i < count; ++i) {
      (void)vgaCpuRead(static_cast<uint16_t>(source + i));
      vgaCpuWrite(static_cast<uint16_t>(target + i), 0);
    }
    return;
  }
  // Each written byte takes the latches the read before it loaded: a plain copy per enabled plane.
  vgaMarkWrittenRange(target, count);
  for (int p = 0; p < 4; ++p) {
    if ((vga.mapMask >> p) & 1) std::memcpy(&vga.planes[p][target], &vga.planes[p][source], count);
    vga.latch[p] = vga.planes[p][sourceEnd - 1];
  }
}

void videoWriteRun(uint16_t offset, const uint8_t* values, uint16_t count) {
  // A planar write in mode 0 with no rotation, operation, set/reset or bit mask in the way stores
  // the CPU byte itself on each enabled plane: the run is a copy per plane.
  const VgaWritePath path = vgaWritePath();
  const bool plainStore = vga.mode != 0x13 && path.writeMode == 0 && path.rotate == 0 && path.op == 0 &&
                          (path.enableSetReset & spreadPlaneBits(path.mapMask)) == 0 && vga.bitMask == 0xFF;
  if (!plainStore) {
    for (uint16_t i = 0; i < count; ++i) vgaCpuWrite(static_cast<uint16_t>(offset + i), values[i]);
    return;
  }
  const uint32_t low = bytesBeforeWrap(offset, count);
  vgaMarkWrittenRange(offset, count);
  for (int p = 0; p < 4; ++p) {
    if (((path.mapMask >> p) & 1) == 0) continue;
    std::memcpy(&vga.planes[p][offset], values, low);
    std::memcpy(&vga.planes[p][0], values + low, count - low);
  }
}

void videoFillRun(uint16_t offset, uint8_t value, uint16_t count) {
  if (count == 0) return;
  if (vga.mode == 0x13) {
    for (uint16_t i = 0; i < count; ++i) vgaCpuWrite(static_cast<uint16_t>(offset + i), value);
    return;
  }
  // In the planar modes a write leaves the latches alone, so with the same CPU byte every write
  // of the run stores the same byte in each enabled plane: the first one's, repeated.
  vgaCpuWrite(offset, value);
  const uint32_t low = bytesBeforeWrap(offset, count);
  vgaMarkWrittenRange(offset, count);
  for (int p = 0; p < 4; ++p) {
    if (((vga.mapMask >> p) & 1) == 0) continue;
    const uint8_t stored = vga.planes[p][offset];
    std::memset(&vga.planes[p][offset], stored, low);
    std::memset(&vga.planes[p][0], stored, count - low);
  }
}

namespace {

// One enabled plane's part of a merge block, each byte's latch being the byte itself (plane p's
// new byte depends on plane p's latch alone). Byte i of row r is values[r * stride + i], or
// value; its bit mask masks[r * stride + i], or bitMask.
struct PlaneMerge {
  const uint8_t* values;
  uint8_t value;
  const uint8_t* masks;
  uint8_t bitMask;
  uint16_t stride;
};

// Calls step(the plane's byte, r * stride + i) for each byte of the block in turn. (The block
// is taken by value, so that the plane's stores cannot alias it.)
template <typename Step>
[[gnu::always_inline]] inline void forEachBlockByte(uint8_t* plane, VideoBlock block, uint32_t stride, Step step) {
  const uint32_t rows = block.rows, columns = block.columns;
  for (uint32_t r = 0; r < rows; ++r) {
    const uint16_t start = static_cast<uint16_t>(block.offset + r * block.stride);
    for (uint32_t i = 0; i < columns; ++i) step(plane[static_cast<uint16_t>(start + i)], r * stride + i);
  }
}

// Any write mode, through the one planar write of machine/vga.h.
void mergePlane(uint8_t* plane, const VideoBlock& block, const VgaWritePath& path, int p, const PlaneMerge& m) {
  forEachBlockByte(plane, block, m.stride, [&](uint8_t& byte, uint32_t k) {
    const uint32_t word = vgaPlanarWrite(path, m.values ? m.values[k] : m.value, uint32_t{byte} << (8 * p),
                                         m.masks ? m.masks[k] : m.bitMask);
    byte = static_cast<uint8_t>(word >> (8 * p));
  });
}

// Write mode 0, the one the game draws with, with the operation and where data and bit mask come
// from fixed for the loop: the rotated CPU byte or a constant (the plane's set/reset bits, or the
// one rotated CPU byte), ANDed, ORed or XORed with the latch, through the bit mask. The same
// result as mergePlane, in a loop the compiler can make tight.
template <int kOp, bool kValueData, bool kMasks>
void mergePlaneModeZero(uint8_t* plane, const VideoBlock& block, uint8_t rotate, uint8_t constant,
                        const PlaneMerge& m) {
  const uint8_t* const values = m.values;
  const uint8_t* const masks = m.masks;
  const uint8_t bitMask = m.bitMask;
  const unsigned left = (8u - rotate) & 7u;
  forEachBlockByte(plane, block, m.stride, [=](uint8_t& byte, uint32_t k) {
    const uint8_t old = byte;
    uint8_t data = constant;
    if (kValueData) data = static_cast<uint8_t>((values[k] >> rotate) | (values[k] << left));
    if (kOp == 1) data &= old;
    if (kOp == 2) data |= old;
    if (kOp == 3) data ^= old;
    const uint8_t mask = kMasks ? masks[k] : bitMask;
    byte = static_cast<uint8_t>((data & mask) | (old & ~mask));
  });
}

using PlaneMergeLoop = void (*)(uint8_t*, const VideoBlock&, uint8_t, uint8_t, const PlaneMerge&);
template <int kOp>
constexpr PlaneMergeLoop kModeZeroLoops[4] = {mergePlaneModeZero<kOp, false, false>, mergePlaneModeZero<kOp, false, true>,
                                              mergePlaneModeZero<kOp, true, false>, mergePlaneModeZero<kOp, true, true>};

void mergePlaneAnyMode(uint8_t* plane, const VideoBlock& block, const VgaWritePath& path, int p, const PlaneMerge& m) {
  if (path.writeMode == 1) return;  // a latch copy onto the byte each latch came from
  if (path.writeMode != 0) return mergePlane(plane, block, path, p, m);
  const bool setResetHere = (path.enableSetReset >> (8 * p)) & 1;
  const uint8_t rotatedValue = static_cast<uint8_t>((m.value >> path.rotate) | (m.value << ((8 - path.rotate) & 7)));
  const uint8_t constant = setResetHere ? static_cast<uint8_t>(path.setReset >> (8 * p)) : rotatedValue;
  const int loop = (!setResetHere && m.values != nullptr ? 2 : 0) + (m.masks != nullptr ? 1 : 0);
  switch (path.op) {
    case 0: return kModeZeroLoops<0>[loop](plane, block, path.rotate, constant, m);
    case 1: return kModeZeroLoops<1>[loop](plane, block, path.rotate, constant, m);
    case 2: return kModeZeroLoops<2>[loop](plane, block, path.rotate, constant, m);
    default: return kModeZeroLoops<3>[loop](plane, block, path.rotate, constant, m);
  }
}

// Each byte of a block in turn: bit mask = masks[k] when given; videoRead(at); videoWrite(at,
// values[k] or value), with k = r * stride + i.
void mergeBlock(const VideoBlock& block, const uint8_t* values, uint8_t value, const uint8_t* masks, uint16_t stride) {
  const uint32_t total = uint32_t{block.columns} * block.rows;
  if (total == 0) return;
  if (masks != nullptr) vga.gcIndex = kBitMaskIndex;
  // Each byte is read just before it is written, and a plane's new byte depends on that plane's
  // latch alone: so when no byte of the block comes twice, the block is done one enabled plane at
  // a time, and the latches keep what the last read loaded. Chain-4 reads load no latches.
  const bool eachByteOnce = block.columns <= block.stride && uint32_t{block.rows} * block.stride <= 0x10000;
  if (vga.mode == 0x13 || !eachByteOnce) {
    forEachBlockByte(vga.planes[0], block, stride, [&](uint8_t& byte, uint32_t k) {
      const auto at = static_cast<uint16_t>(&byte - vga.planes[0]);
      if (masks != nullptr) vga.bitMask = masks[k];
      (void)vgaCpuRead(at);
      vgaCpuWrite(at, values != nullptr ? values[k] : value);
    });
    return;
  }
  const VgaWritePath path = vgaWritePath();
  const uint16_t lastRow = static_cast<uint16_t>(block.offset + (block.rows - 1u) * block.stride);
  const uint32_t lastLatches = vgaPlaneWord(static_cast<uint16_t>(lastRow + block.columns - 1u));
  const PlaneMerge merge{values, value, masks, vga.bitMask, stride};
  for (uint32_t r = 0; r < block.rows; ++r)
    vgaMarkWrittenRange(static_cast<uint16_t>(block.offset + r * block.stride), block.columns);
  for (int p = 0; p < 4; ++p)
    if ((path.mapMask >> p) & 1) mergePlaneAnyMode(vga.planes[p], block, path, p, merge);
  for (int p = 0; p < 4; ++p) vga.latch[p] = static_cast<uint8_t>(lastLatches >> (8 * p));
  if (masks != nullptr) vga.bitMask = masks[(block.rows - 1u) * stride + block.columns - 1u];
}

}  // namespace

void videoMergeBlock(const VideoBlock& block, const uint8_t* values, uint16_t valuesStride) {
  mergeBlock(block, values, 0, nullptr, valuesStride);
}

void videoMergeBlockThroughMasks(const VideoBlock& block, const uint8_t* masks, uint16_t masksStride, uint8_t value) {
  mergeBlock(block, nullptr, value, masks, masksStride);
}
