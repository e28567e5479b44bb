// SPDX-License-Identifier: GPL-2.0-or-later
// Bulk display-memory operations whose effect is exactly that of the byte-by-byte CPU accesses
// they replace, for the game's hottest loops. Offsets wrap at 64 KiB as the CPU's do; a run's
// registers are the ones set before it (the bit-mask runs set the bit mask as they go).
#pragma once
#include <cstdint>

// The same as, for i = 0 .. count - 1: videoRead(source + i); videoWrite(target + i, 0) (offsets
// wrapping at 64 KiB), that is a latch copy in write mode 1 or whatever the registers say.
void videoCopyThroughLatches(uint16_t source, uint16_t target, uint16_t count);
// for i: videoWrite(offset + i, values[i]).
void videoWriteRun(uint16_t offset, const uint8_t* values, uint16_t count);
// for i: videoWrite(offset + i, value).
void videoFillRun(uint16_t offset, uint8_t value, uint16_t count);
// A block of display bytes: rows runs of columns bytes, run r from offset + r * stride on
// (offsets wrapping at 64 KiB), visited row by row, each left to right.
struct VideoBlock {
  uint16_t offset;
  uint16_t columns;
  uint16_t rows;
  uint16_t stride;
};
// For each byte of the block in turn, byte i of row r at `at`: videoRead(at);
// videoWrite(at, values[r * valuesStride + i]).
void videoMergeBlock(const VideoBlock& block, const uint8_t* values, uint16_t valuesStride);
// For each byte of the block in turn: graphics controller bit mask (index 8) =
// masks[r * masksStride + i]; videoRead(at); videoWrite(at, value). The index register is left
// at 8, as those port writes leave it.
void videoMergeBlockThroughMasks(const VideoBlock& block, const uint8_t* masks, uint16_t masksStride, uint8_t value);
